// The fixture of the MIX window tests: the window as the plug-in makes it, over the real
// console model linked with the virtual console, and helpers over its strips.
#pragma once

#include "ConsoleTestSupport.h"
#include "MixerAddOn.h"
#include "MixerIEditorExtensions.h"

#include <QPointer>

#include <vector>

class CMemProxyWidget;

namespace zt4r::test {

struct Address {
    short element;
    short parameter;
    short channel;
    bool operator==(const Address&) const = default;
};

class MixWindowTest : public LinkedConsole {
protected:
    MixWindowTest();
    ~MixWindowTest() override;

    void bind();
    void showWindow();
    MixerIEditorExtensions& window() const { return *m_window; }
    MixerChannelStrip* strip(int i) const { return m_window->mixStrips().value(i); }
    // The element and parameter of "element/parameter" at a channel.
    Address resolve(const char* name, int channel) const;
    // The parameter changes the console received since the last clear.
    std::vector<Address> changesReceived() const;
    // Waits until the console holds count changes, then a little longer for a stray one.
    std::vector<Address> awaitChanges(size_t count);
    int modelValue(const Address& a) const;
    // A value the console sends, once the model holds it and the window has followed.
    void consoleSets(const Address& a, int value);
    static Address boundTo(CMemProxyWidget* proxy);

    RecordingServices m_services;
    MixerAddOn* m_addOn;
    QPointer<MixerIEditorExtensions> m_window;
};

// Saves the window as build/screenshots/mix_<state>_<1x|2x>.png, after checking that it is the
// whole window and not blank.
void shoot(QWidget& window, const QString& state);

} // namespace zt4r::test
