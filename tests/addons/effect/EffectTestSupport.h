// The fixture of the effect editor tests: the plug-in object over the real console model
// linked with the virtual console, client services that open its windows as the host does,
// and a tap clock the test sets.
#pragma once

#include "ConsoleTestSupport.h"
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

class EffectServices : public RecordingServices {
public:
    explicit EffectServices(EFFECTAddOn* addOn)
        : m_addOn(addOn)
    {
    }
    IMemAPI* model = nullptr;
    LONG UI_openEditor(
        const QUuid& id, int kind, QWidget** out, const QRect* geometry, bool show) override;
    LONG UI_reparentEditor(QWidget* window, QWidget* parent, const QPoint& at, bool show) override;

private:
    EFFECTAddOn* m_addOn;
};

class EffectTest : public LinkedConsole {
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
    void consoleSets(int element, int parameter, int channel, int value);
    // Recalls the effect library's entry of a type row into the unit, as the console does.
    void loadType(EFFECT* window, int unit, int row);
    void setFrame(bool is48);
    std::pair<short, short> resolve(const char* name) const;
    int modelValue(short element, short parameter, short channel) const
    {
        return api()->MAPI_getValue(element, parameter, channel, 0, nullptr);
    }
    // The effect library entry (1-based) whose preset runs the type row.
    int libraryEntryOf(int row) const;

    EFFECTAddOn* m_addOn;
    EffectServices m_services;
    QList<QPointer<QWidget>> m_windows;
};

inline void shoot(QWidget& widget, const QString& state, QSize size)
{
    shootEffect(widget, state, size);
}

} // namespace zt4r::test
