// The fixture of the GEQ plug-in tests: the plug-in object over the real console model linked
// with the virtual console, and client services that open the plug-in's own windows as the
// host does (created, bound, handed out hidden; the link dialog not run).
#pragma once

#include "AddOnWindowTest.h"
#include "GEQAddOn.h"
#include "GEQIEditorExtensions.h"

#include <QPointer>

namespace zt4r::test {

class GEQServices : public RecordingServices {
public:
    explicit GEQServices(GEQAddOn* addOn)
        : m_addOn(addOn)
    {
    }
    IMemAPI* model = nullptr;
    // Runs on every link dialog the editor is handed, before its modal run.
    std::function<void(QWidget*)> onDialog;

    LONG UI_openEditor(
        const QUuid& id, int kind, QWidget** out, const QRect* geometry, bool show) override;

private:
    GEQAddOn* m_addOn;
};

class GEQTest : public AddOnWindowTest {
protected:
    GEQTest();
    ~GEQTest() override;

    // An editor of the kind as the host opens it: created and bound.
    GEQIEditorExtensions* editor(int kind);
    // The editor's rebinding after its last rack change has run.
    void waitForRebinding(GEQIEditorExtensions* window, int rebindings);
    int gain(int rack, int band) const { return modelValue(126, short(8 + band), short(rack)); }

    GEQAddOn* m_addOn;
    GEQServices m_services;
};

// Saves the widget as build/screenshots/geq_<state>_<scale>.png and checks that it has the
// size given and is not blank.
void shoot(QWidget& widget, const QString& state, QSize size);

} // namespace zt4r::test
