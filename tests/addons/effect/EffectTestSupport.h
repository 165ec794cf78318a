// The fixture of the effect editor tests: the plug-in object over the real console model
// linked with the virtual console, client services that open its windows as the host does,
// and a tap clock the test sets.
#pragma once

#include "AddOnWindowTest.h"
#include "EFFECTIEditorExtensions.h"
#include "EffectAddOn.h"
#include "EffectScreenshot.h"

#include <QPointer>

namespace zt4r::test {

// Each restart() gives the next interval; -1 before the first.
class TestTapClock final : public ITapClock {
public:
    explicit TestTapClock(qint64* next)
        : m_next(next)
    {
    }
    qint64 restart() override { return *m_next; }

private:
    qint64* m_next;
};

class EffectServices : public PlacingServices {
public:
    explicit EffectServices(EFFECTAddOn* addOn)
        : m_addOn(addOn)
    {
    }
    IMemAPI* model = nullptr;
    LONG UI_openEditor(
        const QUuid& id, int kind, QWidget** out, const QRect* geometry, bool show) override;

private:
    EFFECTAddOn* m_addOn;
};

class EffectTest : public AddOnWindowTest {
protected:
    EffectTest();
    ~EffectTest() override;

    // A window of the kind as the host opens it: created, bound, told its kind, shown; the
    // first rebinding has run.
    EFFECTIEditorExtensions* open(int kind, bool show = true);
    template <class T> static T* child(QWidget* window, const QString& name)
    {
        T* widget = window->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // Waits until the window's rebindings reach count and no other is pending.
    void waitForRebindings(EFFECT* window, int count);
    // Recalls the effect library's entry of a type row into the unit, as the console does.
    void loadType(EFFECT* window, int unit, int row);
    // The effect library entry (1-based) whose preset runs the type row.
    int libraryEntryOf(int row) const;

    EFFECTAddOn* m_addOn;
    EffectServices m_services;
};

inline void shoot(QWidget& widget, const QString& state, QSize size)
{
    shootEffect(widget, state, size);
}

} // namespace zt4r::test
