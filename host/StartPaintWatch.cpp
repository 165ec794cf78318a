/*
 * Calls done once, when the windows it is given have all been painted or have nothing visible to
 * paint. An application-wide filter collects painted objects, and the check runs whenever the
 * event loop is about to wait.
 */
#include "StartPaintWatch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

StartPaintWatch::StartPaintWatch(
    std::function<QList<const QWidget*>()> windows, std::function<void()> done)
    : m_windows(std::move(windows))
    , m_done(std::move(done))
{
    // Paints are seen application-wide only until the start is over.
    QCoreApplication::instance()->installEventFilter(this);
    m_idle = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
        this, [this] { check(); });
}

StartPaintWatch::~StartPaintWatch()
{
    stop();
}

bool StartPaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        m_painted.insert(watched);
    // Events are only observed; returning true would swallow them.
    return false;
}

void StartPaintWatch::check()
{
    if (!m_watching)
        return;
    const QList<const QWidget*> windows = m_windows();
    if (windows.isEmpty())
        return;
    // A fully covered or hidden window gets no paint, so waiting for it could last forever.
    for (const QWidget* window : windows)
        if (!m_painted.contains(window) && !window->visibleRegion().isEmpty())
            return;
    // Stopped first, so a nested event loop inside done cannot trigger it again.
    stop();
    m_done();
}

void StartPaintWatch::stop()
{
    if (!m_watching)
        return;
    m_watching = false;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    disconnect(m_idle);
    m_painted.clear();
}
