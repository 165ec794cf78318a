// The host's process-wide application server: the GUI-thread dispatcher, the process-wide
// lock, the busy hint and a counted instance reference.
#pragma once

#include <QMutex>
#include <QObject>

#include <functional>

class CAppServer {
public:
    // Takes a reference to the process-wide server and creates its dispatcher on the
    // application's thread when an application object exists. Pair with release().
    static CAppServer* Instance();
    void release();

    // Called before an operation that may take long. Counts the calls; nothing else.
    static void PrepareForBusyAction();
    static int busyActionCount();

    // Number of references taken with Instance() and not yet released.
    static int referenceCount();
    // Called after every release, on the releasing thread, with the references left; one
    // observer at a time, an empty function removes it. It must not take or release a reference.
    static void setReleaseObserver(std::function<void(int remaining)> observer);

    // Wakes the GUI thread's event dispatcher so that posted events run promptly.
    static void wakeUpGuiThread();

    // The object on the GUI thread that runs posted TMarshallEvents.
    static QObject* s_marshallDispatcher;
    // Held only around data that every console model of the process shares.
    static QMutex* s_lock;

private:
    CAppServer() = default;
};
