#include "ThreadUtilities.h"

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

bool aborted(LONG code)
{
    return code == ERROR_CANCELLED || code == E_ABORT;
}

} // namespace NS_Utilities
