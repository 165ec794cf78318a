/*
 * Keeps one server object for the process and one dispatcher object on the application's thread,
 * where posted marshall events are run. Instance() creates whichever of the two is missing and
 * counts a reference; release() lowers the count and tells the observer, but deletes nothing.
 * Creation and the observer have a mutex each, while the counters are atomic.
 */
#include "qtoptserver/CAppServer.h"

#include "qtoptserver/TMarshallEvent.h"
#include "win/threadsan.h"

#include <QAbstractEventDispatcher>
#include <QAtomicInt>
#include <QCoreApplication>
#include <QThread>

namespace {

// Runs every TMarshallEvent it receives; lives on the application's thread.
class MarshallDispatcher : public QObject {
public:
    bool event(QEvent* e) override
    {
        ZT4R_HAPPENS_AFTER(e);   // pairs with the marker set when the event was built
        if (e->type() == TMarshallEvent::eventType()) {
            static_cast<TMarshallEvent*>(e)->dispatch();
            return true;
        }
        return QObject::event(e);
    }
};

QMutex s_processLock;
QMutex s_instanceLock;
QAtomicInt s_references;
QAtomicInt s_busyActions;
CAppServer* s_server = nullptr;
QMutex s_observerLock;
std::function<void(int)> s_releaseObserver;

void dropDispatcher()
{
    // The application object is going away; the dispatcher goes with it.
    QMutexLocker lock(&s_instanceLock);
    delete CAppServer::s_marshallDispatcher;
    // Cleared so that a later Instance() with a new application object builds a fresh dispatcher.
    CAppServer::s_marshallDispatcher = nullptr;
}

} // namespace

QObject* CAppServer::s_marshallDispatcher = nullptr;
QMutex* CAppServer::s_lock = &s_processLock;

CAppServer* CAppServer::Instance()
{
    QMutexLocker lock(&s_instanceLock);
    // The server needs no application object; a call made before one exists leaves the dispatcher
    // to a later call.
    if (!s_server)
        s_server = new CAppServer;
    QCoreApplication* app = QCoreApplication::instance();
    if (!s_marshallDispatcher && app) {
        auto* dispatcher = new MarshallDispatcher;
        dispatcher->setObjectName(QStringLiteral("zt4r.marshallDispatcher"));
        // A new QObject belongs to the thread that creates it, and Qt delivers posted events on
        // the receiver's thread.
        if (dispatcher->thread() != app->thread())
            dispatcher->moveToThread(app->thread());
        s_marshallDispatcher = dispatcher;
        qAddPostRoutine(dropDispatcher);
    }
    s_references.ref();
    return s_server;
}

void CAppServer::release()
{
    // The fetch returns the count before the subtraction: with 3 references it gives 3, so 2
    // remain.
    const int remaining = s_references.fetchAndSubOrdered(1) - 1;
    QMutexLocker lock(&s_observerLock);
    // Runs under the observer lock, which is not recursive: an observer that calls
    // setReleaseObserver() or release() would deadlock.
    if (s_releaseObserver)
        s_releaseObserver(remaining);
}

void CAppServer::setReleaseObserver(std::function<void(int remaining)> observer)
{
    QMutexLocker lock(&s_observerLock);
    // Waits for a running observer call to end, so the old observer is no longer in use on return.
    s_releaseObserver = std::move(observer);
}

int CAppServer::referenceCount()
{
    return s_references.loadRelaxed();
}

void CAppServer::PrepareForBusyAction()
{
    s_busyActions.ref();
}

int CAppServer::busyActionCount()
{
    return s_busyActions.loadRelaxed();
}

void CAppServer::wakeUpGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
        dispatcher->wakeUp();
}
