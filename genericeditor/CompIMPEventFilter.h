// CompIMPEventFilter: the part of the component on which the host delivers incoming MIDI
// events. It keeps the events of the console port proxies' input ports in a ring and an
// EventPusher thread hands them to the proxies with the console model locked.
#pragma once

#include "TComObject.h"

#include "hostapi/IMPEventFilter.h"
#include "hostapi/MPEventRecord.h"

#include <QList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class EventPusher;
class IMemAPI;
class MPEventBuffer;
class TInputOutput;

class CompIMPEventFilter
    : public TComInterfaceObject<CompIMPEventFilter, IMPEventFilter, IID_IMPEventFilter> {
public:
    static constexpr char kClassName[] = "CompIMPEventFilter";
    static constexpr int kBufferRecords = 1024;

    explicit CompIMPEventFilter(IUnknown* outer);

    // IMPEventFilter
    // Queues the events of the proxies' input ports; E_FAIL while the component has no model.
    HRESULT STDMETHODCALLTYPE ProcessEvents(IMPEventQueue* queue, void* context) override;
    HRESULT STDMETHODCALLTYPE FilterInfo(int* a, int* b, int* c) override;
    HRESULT STDMETHODCALLTYPE CheckKinds(int kinds) override;

    // The component switches the filter on after a successful Initialise and off at Terminate.
    // Switching off discards every queued event and returns once no drain is under way, so
    // that the proxies may go.
    void setEnabled(bool on);
    bool isEnabled() const;

    // One entry per console port proxy, set at Initialise, emptied at Terminate; not owned.
    void setProxyCount(int count);
    void setProxy(int index, TInputOutput* proxy);
    void clearProxies();
    TInputOutput* proxyAt(int index) const;

    // The pusher's work: hands every queued record to the proxies, the model locked once. It
    // takes that lock without blocking and gives up once the filter is off or the pusher stops.
    void drain();
    // Hands one record to every proxy whose input port it came from (MIDI byte messages only).
    void dispatchEvent(const MPEventRecord& record);

    // For tests: the ring once the first events were taken, null before.
    MPEventBuffer* buffer() const;

protected:
    // Runs when the count reaches zero: off, the pusher stopped, the ring freed, then deleted.
    void deleteSelf() override { stop(); }

private:
    ~CompIMPEventFilter() override;
    void stop();
    IMemAPI* model();
    // Under the filter mutex: the ring and the pusher, created on first use.
    MPEventBuffer* startIntake();
    // Under the filter mutex: whether a record of port goes to any proxy.
    bool takesPort(uint32_t port) const;

    mutable std::mutex m_lock; // the filter mutex
    std::condition_variable m_drainEnded;
    bool m_enabled = false;
    int m_draining = 0; // drains under way
    QList<TInputOutput*> m_proxies;
    std::atomic<IMemAPI*> m_model { nullptr };
    std::unique_ptr<MPEventBuffer> m_buffer;
    std::unique_ptr<EventPusher> m_pusher;
};
