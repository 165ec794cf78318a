/*
 * Runs the event loop for a bounded time, ends the program when a call hangs, and gathers logged
 * messages. The log's state is shared by the whole process: the message handler may run on any
 * thread, so the switch and the lines are guarded by one lock, and a second log alive at the same
 * time would clear the first one's lines.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace zt4r::test {

QString g_tempRoot;

namespace {

std::mutex s_warningsLock;
bool s_collecting = false;
QStringList s_warnings;
QtMessageHandler s_previousHandler = nullptr;

void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type < QtWarningMsg)
        return;
    std::lock_guard<std::mutex> hold(s_warningsLock);
    if (s_collecting)
        s_warnings << text;
}

} // namespace

WarningLog::WarningLog()
{
    {
        std::lock_guard<std::mutex> hold(s_warningsLock);
        s_collecting = true;
        s_warnings.clear();
    }
    s_previousHandler = qInstallMessageHandler(&collectWarning);
}

// The handler goes first, so that new messages take their old way again; a call still under way on
// another thread then finds the switch off and adds nothing.
WarningLog::~WarningLog()
{
    qInstallMessageHandler(s_previousHandler);
    std::lock_guard<std::mutex> hold(s_warningsLock);
    s_collecting = false;
    s_warnings.clear();
}

QStringList WarningLog::lines() const
{
    std::lock_guard<std::mutex> hold(s_warningsLock);
    return s_warnings;
}

QStringList WarningLog::linesWith(const QString& text) const
{
    return lines().filter(text);
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        // Asked once more after the deadline, as the last round of events may have made it true.
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void processEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    } while (!deadline.hasExpired());
}

void returnsWithin(const char* what, int boundMs, const std::function<void()>& body)
{
    std::mutex lock;
    std::condition_variable returned;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(lock);
        // The predicate covers a body that returns before this wait begins, as well as spurious
        // wake-ups.
        if (!returned.wait_for(hold, std::chrono::milliseconds(boundMs), [&] { return done; })) {
            std::fprintf(stderr, "%s did not return within %d ms\n", what, boundMs);
            // Ends at once without running destructors or exit handlers, which could themselves
            // wait for the stuck thread.
            std::_Exit(1);
        }
    });
    body();
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
}

QString tempRoot()
{
    return g_tempRoot;
}

} // namespace zt4r::test
