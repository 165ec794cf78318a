#include "win/synchapi.h"

#include "win/threadsan.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <memory>
#include <mutex>
#include <unordered_set>

namespace {

// One event; its state changes under its own mutex. Qt's mutex is not instrumented, so the
// hand-offs through it are marked for the thread sanitizer.
struct EventObject {
    QMutex mutex;
    QWaitCondition changed;
    bool signalled = false;
    bool manualReset = false;
    QString name;
    int handles = 0;   // open handles, under the table's lock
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
    auto* handle = new EventHandle{event};
    ++event->handles;
    t.handles.insert(handle);
    return handle;
}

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
    QMutexLocker locker(&event->mutex);
    ZT4R_HAPPENS_AFTER(event.get());
    event->signalled = true;
    if (event->manualReset)
        event->changed.wakeAll();
    else
        event->changed.wakeOne();
    ZT4R_HAPPENS_BEFORE(event.get());
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms)
{
    std::shared_ptr<EventObject> event = eventOf(handle);
    if (!event)
        return WAIT_FAILED;
    QDeadlineTimer deadline = ms == INFINITE ? QDeadlineTimer(QDeadlineTimer::Forever)
                                             : QDeadlineTimer(qint64(ms));
    QMutexLocker locker(&event->mutex);
    ZT4R_HAPPENS_AFTER(event.get());
    while (!event->signalled) {
        ZT4R_HAPPENS_BEFORE(event.get());
        bool woken = event->changed.wait(&event->mutex, deadline);
        ZT4R_HAPPENS_AFTER(event.get());
        if (!woken && !event->signalled) {
            ZT4R_HAPPENS_BEFORE(event.get());
            return WAIT_TIMEOUT;
        }
    }
    if (!event->manualReset)
        event->signalled = false;
    ZT4R_HAPPENS_BEFORE(event.get());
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
