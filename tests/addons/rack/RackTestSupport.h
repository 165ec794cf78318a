// The fixture of the rack plug-in tests: the plug-in object over the real console model linked
// with the virtual console, and client services that open the plug-in's own windows as the
// host does (created, bound, hidden) and move them into their places.
#pragma once

#include "ConsoleTestSupport.h"
#include "RackAddOn.h"

#include <QPointer>

namespace zt4r::test {

class RackServices : public RecordingServices {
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
    LONG UI_reparentEditor(QWidget* window, QWidget* parent, const QPoint& at, bool show) override;

private:
    RackAddOn* m_addOn;
};

class RackTest : public LinkedConsole {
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
    // A value the console sends, once the model holds it.
    void consoleSets(int element, int parameter, int channel, int value);
    void setFrame(bool is48);
    // The address "element/parameter" resolves to in the model.
    std::pair<short, short> resolve(const char* name) const;
    int modelValue(short element, short parameter, short channel) const
    {
        return api()->MAPI_getValue(element, parameter, channel, 0, nullptr);
    }

    RackAddOn* m_addOn;
    RackServices m_services;
    QList<QPointer<QWidget>> m_windows;
};

// Saves the widget as build/screenshots/rack_<state>_<scale>.png and checks that it has the
// size given and is not blank.
void shoot(QWidget& widget, const QString& state, QSize size);

} // namespace zt4r::test
