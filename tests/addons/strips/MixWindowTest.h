// The fixture of the MIX window tests: the window as the plug-in makes it, over the real
// console model linked with the virtual console, and helpers over its strips.
#pragma once

#include "LinkedWindowTest.h"
#include "MixerAddOn.h"
#include "MixerIEditorExtensions.h"

#include <QPointer>

namespace zt4r::test {

class MixWindowTest : public LinkedWindowTest {
protected:
    MixWindowTest();
    ~MixWindowTest() override;

    void bind();
    void showWindow();
    MixerIEditorExtensions& window() const { return *m_window; }
    MixerChannelStrip* strip(int i) const { return m_window->mixStrips().value(i); }

    MixerAddOn* m_addOn;
    QPointer<MixerIEditorExtensions> m_window;
};

// Saves the window as build/screenshots/mix_<state>_<1x|2x>.png, after checking that it is the
// whole window and not blank.
inline void shoot(QWidget& window, const QString& state)
{
    shootAs(window, QStringLiteral("mix"), state);
}

} // namespace zt4r::test
