/*
 * Takes events from the host's queue, keeps those whose port matches a proxy, and leaves delivery,
 * which needs the model lock, to a separate thread. ProcessEvents has to come first: it finds the
 * model that drain uses and creates the ring and the thread. The filter mutex guards the switch,
 * the proxy list and the number of running drains, and is released before a proxy is called.
 * Switching off relies on that number to know when the proxies are no longer in use.
 */
#include "CompIMPEventFilter.h"

#include "CompIMPInitialise.h"
#include "EventPusher.h"
#include "GenericEditorLog.h"
#include "MPEventBuffer.h"
#include "TInputOutput.h"

#include "IMemAPI.h"
#include "ThreadUtilities.h"
#include "hostapi/IMPEventQueue.h"

#include <QThread>

namespace {

using Lock = std::lock_guard<std::mutex>;

// The host's answers to FilterInfo and the kinds the filter takes (bits 0 to 2).
constexpr int kFilterInfo[3] = { 2, 2, 7 };
constexpr int kTakenKinds = 0x7;

bool takesEvents(const void* context)
{
    return context
        && (static_cast<const uint8_t*>(context)[kMPContextFlagsOffset] & kMPContextTakeEvents);
}

} // namespace

CompIMPEventFilter::CompIMPEventFilter(IUnknown* outer)
    : TComInterfaceObject(outer)
{
}

CompIMPEventFilter::~CompIMPEventFilter() = default;

// A model once found is kept and not looked up again; a failed lookup is not stored, so the next
// call tries again. drain reads only the stored pointer and returns at once while it is null.
IMemAPI* CompIMPEventFilter::model()
{
    IMemAPI* model = m_model.load();
    if (!model) {
        if (CompIMPInitialise* component = CompIMPInitialise::fromOuter(outerObject()))
            model = component->memAPI();
        if (model)
            m_model.store(model);
    }
    return model;
}

MPEventBuffer* CompIMPEventFilter::startIntake()
{
    if (!m_buffer) {
        m_buffer = std::make_unique<MPEventBuffer>(kBufferRecords);
        m_pusher = std::make_unique<EventPusher>(this);
        m_pusher->start(QThread::HighestPriority);
    }
    return m_buffer.get();
}

bool CompIMPEventFilter::takesPort(uint32_t port) const
{
    for (TInputOutput* proxy : m_proxies) {
        if (proxy && proxy->inputPortNumber() == port)
            return true;
    }
    return false;
}

HRESULT CompIMPEventFilter::ProcessEvents(IMPEventQueue* queue, void* context)
{
    if (!model())
        return E_FAIL;
    MPEventBuffer* buffer = nullptr;
    {
        Lock lock(m_lock);
        // Returning here leaves the queue unread, and until a first call passes this test there is
        // neither ring nor thread.
        if (!m_enabled || !queue || m_proxies.isEmpty() || !takesEvents(context))
            return S_OK;
        buffer = startIntake();
    }
    unsigned count = 0;
    MPEventRecord record;
    void* position = nullptr;
    HRESULT result = queue->firstEvent(&count, &record, &position, kMPEventKindMask);
    while (result == S_OK && count != 0) {
        bool stillOn;
        bool taken;
        {
            // The mutex is taken anew for each record, so the filter can be switched off between
            // two of them; the walk then ends after releasing the record in hand.
            Lock lock(m_lock);
            stillOn = m_enabled;
            taken = stillOn && takesPort(record.port);
        }
        if (!stillOn) {
            MPEventBuffer::releasePayload(record);
            break;
        }
        if (taken) {
            if (!buffer->put(record))
                qCDebug(lcComponent)
                    << "MIDI event intake full: an event of port" << record.port << "was dropped";
            m_pusher->wake();
        } else {
            MPEventBuffer::releasePayload(record);
        }
        if (!position)
            break;
        result = queue->nextEvent(&count, &record, &position, kMPEventKindMask);
    }
    return S_OK;
}

HRESULT CompIMPEventFilter::FilterInfo(int* a, int* b, int* c)
{
    int* out[3] = { a, b, c };
    for (int i = 0; i < 3; ++i) {
        if (out[i])
            *out[i] = kFilterInfo[i];
    }
    return S_OK;
}

HRESULT CompIMPEventFilter::CheckKinds(int kinds)
{
    // One shared bit is enough: 0x9 shares bit 0 and passes, 0x8 shares none and fails.
    return (kinds & kTakenKinds) ? S_OK : E_FAIL;
}

void CompIMPEventFilter::setEnabled(bool on)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_enabled = on;
    if (on)
        return;
    if (m_buffer)
        m_buffer->flush();
    // A drain under way may still hold a record for a proxy; it ends at its next step, even
    // while this thread holds the model lock. The pusher itself never waits.
    if (!m_pusher || QThread::currentThread() != m_pusher.get())
        m_drainEnded.wait(lock, [this] { return m_draining == 0; });
}

bool CompIMPEventFilter::isEnabled() const
{
    Lock lock(m_lock);
    return m_enabled;
}

void CompIMPEventFilter::setProxyCount(int count)
{
    Lock lock(m_lock);
    // Sets the size as well as nulling the slots, so setProxy has an effect only after this call.
    m_proxies.fill(nullptr, count);
}

void CompIMPEventFilter::setProxy(int index, TInputOutput* proxy)
{
    Lock lock(m_lock);
    if (index >= 0 && index < m_proxies.size())
        m_proxies[index] = proxy;
}

void CompIMPEventFilter::clearProxies()
{
    Lock lock(m_lock);
    // The size stays: a list of three becomes three nulls, so it is still not empty, but takesPort
    // matches nothing.
    m_proxies.fill(nullptr);
}

TInputOutput* CompIMPEventFilter::proxyAt(int index) const
{
    Lock lock(m_lock);
    return index >= 0 && index < m_proxies.size() ? m_proxies.at(index) : nullptr;
}

MPEventBuffer* CompIMPEventFilter::buffer() const
{
    Lock lock(m_lock);
    return m_buffer.get();
}

void CompIMPEventFilter::drain()
{
    IMemAPI* memAPI = m_model.load();
    {
        // Counted before the model is touched: switching off waits for this drain, which in
        // turn never waits for the model lock once the filter is off.
        Lock lock(m_lock);
        if (!memAPI || !m_buffer || !m_enabled)
            return;
        ++m_draining;
    }
    bool locked = false;
    // Blocking here could deadlock with a thread that holds the model lock while it waits in
    // setEnabled for this drain. Each failed try therefore checks the switch and the stop request
    // again.
    while (!(locked = memAPI->MAPI_tryLock() == S_OK) && isEnabled() && !m_pusher->stopRequested())
        NS_Utilities::milisecondDelay(1);
    if (locked) {
        // When the lock was won just after switching off, this loop does not run and the lock is
        // simply given back.
        while (!m_buffer->isEmpty() && isEnabled()) {
            MPEventRecord record = m_buffer->take();
            dispatchEvent(record);
            MPEventBuffer::releasePayload(record);
        }
        memAPI->MAPI_lock(false);
    }
    {
        // Lowered under the mutex, so a waiter in setEnabled cannot miss the change between its
        // test and its sleep.
        Lock lock(m_lock);
        --m_draining;
    }
    m_drainEnded.notify_all();
}

void CompIMPEventFilter::dispatchEvent(const MPEventRecord& record)
{
    if (MPEventKind(record) != kMPEventKindMIDI)
        return;
    QList<TInputOutput*> proxies;
    {
        Lock lock(m_lock);
        // The copy lets the proxies read without the filter mutex held, so a slow read does not
        // hold up setEnabled or ProcessEvents at that mutex.
        proxies = m_proxies;
    }
    // The proxies stay while a drain is under way: switching off waits for it to end.
    for (TInputOutput* proxy : std::as_const(proxies)) {
        if (proxy && proxy->inputPortNumber() == record.port)
            proxy->read(int(record.length), record.data, true, false);
    }
}

// The stop request precedes the wake, so the woken thread finds it set, and the join precedes
// freeing the ring, which drain uses outside the mutex.
void CompIMPEventFilter::stop()
{
    setEnabled(false);
    if (m_pusher) {
        m_pusher->requestStop();
        m_pusher->wake();
        NS_Utilities::joinThread(*m_pusher, "MIDI event pusher");
        m_pusher.reset();
    }
    m_buffer.reset();
    delete this;
}
