/*
 * Turns releases on the application server into one answer for all who wait: the reference count
 * reaching the baseline or the timer ends the wait, whichever comes first. The first whenDone arms
 * observer and timer, and finish disarms both.
 */
#include "DisposalWatch.h"

#include "qtoptserver/CAppServer.h"

DisposalWatch::DisposalWatch(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(false); });
}

DisposalWatch::~DisposalWatch()
{
    if (!m_waiting.isEmpty())
        CAppServer::setReleaseObserver({});
}

void DisposalWatch::whenDone(std::function<void(bool)> done)
{
    m_waiting.append(std::move(done));
    // A wait is already running; the new callback shares it, and the time-out is not restarted.
    if (m_waiting.size() > 1)
        return;
    // A release may come from any thread; the check runs here, once the releasing call has
    // returned.
    CAppServer::setReleaseObserver([this](int) {
        QMetaObject::invokeMethod(
            this, [this] { check(); }, Qt::QueuedConnection);
    });
    m_timeout.start(m_timeoutMs);
    // The disposal may have ended already.
    QMetaObject::invokeMethod(
        this, [this] { check(); }, Qt::QueuedConnection);
}

void DisposalWatch::check()
{
    if (!m_waiting.isEmpty() && CAppServer::referenceCount() <= m_baseline)
        finish(true);
}

void DisposalWatch::finish(bool disposed)
{
    CAppServer::setReleaseObserver({});
    m_timeout.stop();
    // The list is emptied before the callbacks run, so one that calls whenDone starts a fresh
    // wait.
    const QList<std::function<void(bool)>> waiting = std::exchange(m_waiting, {});
    for (const std::function<void(bool)>& done : waiting)
        done(disposed);
}
