// The common ground of the tests that open a plug-in's windows over the linked console: values
// the console sends, the frame, addresses by name, the windows opened, and services that place
// them as the host does.
#pragma once

#include "ConsoleTestSupport.h"

#include <QList>
#include <QPointer>

#include <utility>

namespace zt4r::test {

// Recording services that move a window into its place as the host does: reparented, moved,
// shown or hidden.
class PlacingServices : public RecordingServices {
public:
    LONG UI_reparentEditor(QWidget* window, QWidget* parent, const QPoint& at, bool show) override;
};

class AddOnWindowTest : public LinkedConsole {
protected:
    ~AddOnWindowTest() override;

    // A value the console sends, after its answers to what the editor sent before, once the
    // model holds it and the window had time to show it.
    void consoleSets(int element, int parameter, int channel, int value);
    void setFrame(bool is48);
    // The address "element/parameter" resolves to in the model.
    std::pair<short, short> resolve(const char* name) const;
    int modelValue(short element, short parameter, short channel) const
    {
        return api()->MAPI_getValue(element, parameter, channel, 0, nullptr);
    }
    // Deletes the windows still open; a fixture calls it before it releases its plug-in.
    void deleteWindows();

    QList<QPointer<QWidget>> m_windows;
};

} // namespace zt4r::test
