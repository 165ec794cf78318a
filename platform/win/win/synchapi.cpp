/*
 * Keeps events in one table of open handles and names for the whole process. A handle is a small
 * record sharing its event, so handles made from the same name reach the same state. Setting and
 * waiting look the event up under the table's lock, release that lock and then work under the
 * event's own mutex. A long wait therefore never blocks calls on other handles.
 */
#include "win/synchapi.h"

#include <QHash>
#include <QString>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace {

// One event; its state changes under its own mutex. The standard mutex and condition are used
// rather than Qt's: a Qt wait releases its mutex inside the uninstrumented Qt library, which
// the thread sanitizer then takes for a mutex locked twice.
struct EventObject {
    std::mutex mutex;
    std::condition_variable changed;
    bool signalled = false;
    bool manualReset = false;
    QString name;
    int handles = 0; // open handles, under the table's lock
};

struct EventHandle {
    std::shared_ptr<EventObject> event;
};

// Every open handle and every named event of the process.
struct EventTable {
    std::mutex lock;
    std::unordered_set<EventHandle*> handles;
    QHash<QString, std::shared_ptr<EventObject>> named;
};

EventTable& table()
{
    static EventTable t;
    return t;
}

QString eventName(const OLECHAR* name)
{
    return name ? QString::fromUtf16(reinterpret_cast<const char16_t*>(name)) : QString();
}

// Under the table's lock.
HANDLE newHandle(EventTable& t, const std::shared_ptr<EventObject>& event)
{
    auto* handle = new EventHandle { event };
    ++event->handles;
    t.handles.insert(handle);
    return handle;
}

// The handle is looked up by address before it is dereferenced, so null or an unknown value gives
// a null event. The returned shared pointer keeps the event alive even if another thread closes
// the handle during a wait.
std::shared_ptr<EventObject> eventOf(HANDLE handle)
{
    EventTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.handles.find(static_cast<EventHandle*>(handle));
    return it == t.handles.end() ? nullptr : (*it)->event;
}

} // namespace

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, const OLECHAR* name)
{
    EventTable& t = table();
    QString key = eventName(name);
    std::lock_guard<std::mutex> guard(t.lock);
    if (!key.isEmpty()) {
        // For a name already in use, manualReset is ignored as well: the event keeps the kind it
        // was created with.
        auto it = t.named.find(key);
        if (it != t.named.end())
            return newHandle(t, it.value());
    }
    auto event = std::make_shared<EventObject>();
    event->signalled = initialState;
    event->manualReset = manualReset;
    event->name = key;
    if (!key.isEmpty())
        t.named.insert(key, event);
    return newHandle(t, event);
}

HANDLE OpenEventW(DWORD, BOOL, const OLECHAR* name)
{
    EventTable& t = table();
    QString key = eventName(name);
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.named.find(key);
    if (key.isEmpty() || it == t.named.end())
        return nullptr;
    return newHandle(t, it.value());
}

BOOL SetEvent(HANDLE handle)
{
    std::shared_ptr<EventObject> event = eventOf(handle);
    if (!event)
        return FALSE;
    std::lock_guard<std::mutex> guard(event->mutex);
    event->signalled = true;
    // A manual-reset event stays signalled, so every waiter may pass; an auto-reset one lets a
    // single waiter through, so waking one is enough.
    if (event->manualReset)
        event->changed.notify_all();
    else
        event->changed.notify_one();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms)
{
    std::shared_ptr<EventObject> event = eventOf(handle);
    if (!event)
        return WAIT_FAILED;
    std::unique_lock<std::mutex> lock(event->mutex);
    // Checking the flag covers spurious wake-ups and an event set before the wait began. With ms 0
    // the wait merely polls it.
    auto signalled = [&] { return event->signalled; };
    // INFINITE needs its own branch: taken as milliseconds, 0xFFFFFFFF would time out after about
    // 49.7 days.
    if (ms == INFINITE)
        event->changed.wait(lock, signalled);
    else if (!event->changed.wait_for(lock, std::chrono::milliseconds(ms), signalled))
        return WAIT_TIMEOUT;
    // Reset under the same mutex that saw the flag, so two waiters cannot both take one signal.
    if (!event->manualReset)
        event->signalled = false;
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle)
{
    EventTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.handles.find(static_cast<EventHandle*>(handle));
    if (it == t.handles.end())
        return FALSE;
    EventHandle* record = *it;
    t.handles.erase(it);
    // The name table holds a reference too, so the name must go with the last handle. After a
    // create and an open of one name the count is 2: the first close leaves the name, the second
    // removes it, and a later create starts a fresh event.
    if (--record->event->handles == 0 && !record->event->name.isEmpty())
        t.named.remove(record->event->name);
    delete record;
    return TRUE;
}

void Sleep(DWORD ms)
{
    if (ms == 0)
        QThread::yieldCurrentThread();
    else
        QThread::msleep(ms);
}
