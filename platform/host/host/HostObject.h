// The host's side of the component's interfaces: the host object with its connection point
// for the component's notification sink, and the event output the component sends MIDI to.
#pragma once

#include "hostapi/IMPEventOutput.h"
#include "hostapi/IMPNotificationSink.h"
#include "win/ocidl.h"

#include <QMap>

#include <atomic>

// Counted like every COM-style object, but owned by the host: the host checks at the end that
// the component has given back every reference it took.
template <class Interface> class THostOwned : public Interface {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_count; }
    // References beyond the host's own.
    ULONG borrowed() const { return m_count - 1; }

private:
    std::atomic<ULONG> m_count { 1 };
};

// Sinks advised for IMPNotificationSink; the point keeps a reference on each until Unadvise.
class HostNotificationPoint : public THostOwned<IConnectionPoint> {
public:
    ~HostNotificationPoint();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;

    int sinkCount() const { return int(m_sinks.size()); }

private:
    QMap<DWORD, IMPNotificationSink*> m_sinks;
    DWORD m_nextCookie = 1;
};

// The first argument of Initialise.
class HostObject : public THostOwned<IConnectionPointContainer> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    const HostNotificationPoint& notificationPoint() const { return m_notificationPoint; }
    IUnknown* unknown() { return this; }

private:
    HostNotificationPoint m_notificationPoint;
};

// The second argument of Initialise. The host offers no MIDI port yet, so nothing is sent.
class HostEventOutput : public THostOwned<IMPEventOutput> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE sendEvents(MPEventRecord* records, unsigned count) override;
};
