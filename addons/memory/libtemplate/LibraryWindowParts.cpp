// Pieces both library windows share.
#include "LibraryWindowParts.h"

#include "CSimpleNotifier.h"
#include "IMemAPI.h"

#include <QDynamicPropertyChangeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariant>

namespace NSLibraryWindow {

void copyScrollSteps(const QScrollBar& own, QScrollBar& outside)
{
    outside.setRange(own.minimum(), own.maximum());
    outside.setSingleStep(own.singleStep());
    outside.setPageStep(own.pageStep());
}

bool handleReadyForClose(
    QObject& window, QEvent* event, const std::function<bool(bool)>& readyForClose)
{
    if (event->type() != QEvent::DynamicPropertyChange)
        return false;
    const auto* change = static_cast<QDynamicPropertyChangeEvent*>(event);
    // Other dynamic properties return false here, so the window can go on with its own handling of
    // the event.
    if (change->propertyName() != "Z_READY_FOR_CLOSE")
        return false;
    const QVariant value = window.property("Z_READY_FOR_CLOSE");
    // Qt sends this event when a dynamic property is removed too. The value is then invalid:
    // readyForClose is not called, yet the event still counts as handled.
    if (value.isValid())
        readyForClose(value.toBool());
    return true;
}

void connectLibraryChanges(IMemAPI& api, QObject* wrapper)
{
    api.MAPI_signalSlot(SIGNAL(libAttrChanged(int, int, int)), wrapper,
        SLOT(handle_libAttrChanged(int, int, int)), true);
    CSimpleNotifier::Create(api, wrapper, QStringLiteral("0EkSetupPreference/kPreference"), 14,
        SLOT(handle_updateProtectMark(int)));
}

} // namespace NSLibraryWindow

CLibraryRepaintCoalescer::CLibraryRepaintCoalescer(std::function<void()> repaint, QObject* parent)
    : QObject(parent)
    , m_repaint(std::move(repaint))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kRepaintDelayMs);
    // The timer is a child of this object and is destroyed with it, so the captured this cannot
    // outlive the object.
    connect(m_timer, &QTimer::timeout, this, [this] { m_repaint(); });
}

void CLibraryRepaintCoalescer::changed()
{
    // Only the step from 0 to 1 starts the timer, and later changes do not push it back. Five
    // changes within 750 ms leave m_pending at 5 and give one timeout. Until reset() sets the
    // count back to 0, a further change starts nothing.
    if (m_pending++ == 0)
        m_timer->start();
}
