/*
 * Small helpers around QThread and the application object; the blocking ones process no events
 * while they wait.
 */
#include "ThreadUtilities.h"

#include "UtilitiesLog.h"

#include <QCoreApplication>
#include <QThread>

namespace NS_Utilities {

bool mainThreadRunning()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void milisecondDelay(LONG ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

bool joinThread(QThread& thread, const char* name, unsigned long boundMs)
{
    // A thread's wait() on itself returns false at once, so the loop below would log without end.
    if (&thread == QThread::currentThread()) {
        qCCritical(lcUtilities) << "the" << name << "thread cannot wait for its own end";
        return false;
    }
    if (thread.wait(boundMs))
        return true;
    do
        qCCritical(lcUtilities) << "the" << name << "thread has not ended after" << boundMs
                                << "ms; waiting on";
    while (!thread.wait(boundMs));
    // False here means late, not still running: the loop ends only once wait() has succeeded.
    return false;
}

bool aborted(LONG code)
{
    return code == ERROR_CANCELLED || code == E_ABORT;
}

} // namespace NS_Utilities
