// The common ground of the strip window tests: the real console model linked with the virtual
// console, addresses by name, the changes the console received and the screenshots.
#pragma once

#include "ConsoleTestSupport.h"

#include <QString>
#include <QStringList>

#include <vector>

class CLabelDisplay;
class CMemProxyWidget;
class CNameEditor;
class CValueControl;
class IGenericEditorPluginInterface;
class QWidget;
class TNameObserver;

namespace zt4r::test {

class LinkedWindowTest : public LinkedConsole {
protected:
    // The model with its MIDI proxy and services; the scene is marked edited already, so that
    // an edit sends its own change alone.
    LinkedWindowTest();

    // The element and parameter of "element/parameter" at a channel.
    Address resolve(const char* name, int channel) const;
    int modelValue(const Address& a) const;
    // A value the console sends, once the model holds it and the window has followed.
    void consoleSets(const Address& a, int value);
    void setFrame(bool is48);
    static Address boundTo(CMemProxyWidget* proxy);
    // Every control with an address that is not bound, as "name address".
    static QStringList unboundControls(QWidget& window);
    // A click (a key for a fader) on a shown control sends one change of expected to the
    // console, and the console's change back moves the control again.
    void expectOneEditAndTheConsolesChange(QWidget* control, const Address& expected);
    // A level typed into display with Enter moves fader; Esc leaves both as they were.
    static void expectTypedLevel(CLabelDisplay* display, CValueControl* fader);
    // The name editor takes eight characters, writes them with Enter and restores on Esc.
    static void expectNameEditing(CNameEditor* editor, TNameObserver* observer);

    RecordingServices m_services;
};

// The one window kind of an overview strip plug-in.
struct OverviewKind {
    const char* classId;
    const char* caption;
    const char* shortcut;
    int menuOrder;
    int controlIndex;
};
// The plug-in offers the kind as its only one, under "&Windows[/]Overview", answers E_FAIL and
// no window for kind 2, and no extensions for a widget that is not its window.
void expectOverviewKind(IGenericEditorPluginInterface& addOn, const OverviewKind& kind);

// Saves the window as build/screenshots/<prefix>_<state>_<1x|2x>.png, after checking that it
// is the whole window and not blank.
void shootAs(QWidget& window, const QString& prefix, const QString& state);

} // namespace zt4r::test
