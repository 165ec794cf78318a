// The fixture of the rack plug-in tests: the plug-in object over the real console model linked
// with the virtual console, and client services that open the plug-in's own windows as the
// host does (created, bound, hidden) and move them into their places.
#pragma once

#include "AddOnWindowTest.h"
#include "RackAddOn.h"

#include <QPointer>

namespace zt4r::test {

class RackServices : public PlacingServices {
public:
    explicit RackServices(RackAddOn* addOn)
        : m_addOn(addOn)
    {
    }
    IMemAPI* model = nullptr;
    // Opens of the plug-in's own kinds that still succeed; -1: every one.
    int opensLeft = -1;
    // The rack module windows asked for: their kinds, and the window handed out.
    QList<int> rackModuleKinds;
    QPointer<QWidget> rackModuleWindow;

    LONG UI_openEditor(
        const QUuid& id, int kind, QWidget** out, const QRect* geometry, bool show) override;

private:
    RackAddOn* m_addOn;
};

class RackTest : public AddOnWindowTest {
protected:
    RackTest();
    ~RackTest() override;

    // A window of the kind as the host opens it: created and bound.
    QWidget* open(int kind);
    template <class T> static T* child(QWidget* window, const char* name)
    {
        T* widget = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    RackAddOn* m_addOn;
    RackServices m_services;
};

// Saves the widget as build/screenshots/rack_<state>_<scale>.png and checks that it has the
// size given and is not blank.
void shoot(QWidget& widget, const QString& state, QSize size);

} // namespace zt4r::test
