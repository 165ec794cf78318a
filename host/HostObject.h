// The host's side of the component's interfaces: the host object with its connection point
// for the component's notification sink and its MIDI services (port list, port connections
// and the event output the component sends MIDI to).
#pragma once

#include "ConsolePortChoice.h"
#include "HostMIDI.h"

#include "hostapi/IMPEventOutput.h"
#include "hostapi/IMPHostService.h"
#include "hostapi/IMPNotificationSink.h"
#include "hostapi/IMPPortConnection.h"
#include "hostapi/IMPPortList.h"
#include "win/ocidl.h"

#include <QMap>

#include <atomic>
#include <mutex>
#include <optional>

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
    // Hands message to every advised sink.
    void notify(const tagMPMSG& message);

private:
    QMap<DWORD, IMPNotificationSink*> m_sinks;
    DWORD m_nextCookie = 1;
};

// The first argument of Initialise; its event output is the second. One count for all its
// interfaces.
class HostObject : public THostOwned<IConnectionPointContainer>,
                   public IMPPortList,
                   public IMPPortConnection,
                   public IMPEventOutput,
                   public IMPHostService {
public:
    // The sinks hear of every change of the MIDI ports.
    HostObject();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return THostOwned::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return THostOwned::Release(); }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
    HRESULT STDMETHODCALLTYPE listPorts(BOOL output, MPPortList* out) override;
    HRESULT STDMETHODCALLTYPE connectPort(int action, const GUID* port, OLECHAR* label,
        const CLSID* clientClass, IUnknown* client, int slot) override;
    HRESULT STDMETHODCALLTYPE sendEvents(MPEventRecord* records, unsigned count) override;
    HRESULT STDMETHODCALLTYPE RunConsolePorts(GUID* input, GUID* output) override;

    void setRunConsolePorts(const std::optional<ConsolePortChoice>& ports);
    std::optional<ConsolePortChoice> runConsolePorts() const;

    const HostNotificationPoint& notificationPoint() const { return m_notificationPoint; }
    IUnknown* unknown() { return static_cast<IConnectionPointContainer*>(this); }
    IMPEventOutput* eventOutput() { return this; }
    HostMIDI& midi() { return m_midi; }

private:
    HostNotificationPoint m_notificationPoint;
    HostMIDI m_midi;
    mutable std::mutex m_runPortsLock;
    std::optional<ConsolePortChoice> m_runPorts;
};
