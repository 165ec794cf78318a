// The host as the component tests need it: a host object with a connection point for the
// notification sink, and the event output the host hands over as second argument.
#pragma once

#include "hostapi/IMPEventOutput.h"
#include "hostapi/IMPNotificationSink.h"
#include "hostapi/IMPPortConnection.h"
#include "hostapi/IMPPortList.h"
#include "win/ocidl.h"

#include <atomic>

// Counts its references; the tests own it, it is never deleted through Release.
template <class Interface> class TestUnknown : public Interface {
public:
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override { return --m_count; }
    ULONG count() const { return m_count; }

protected:
    std::atomic<ULONG> m_count { 1 };
};

class SinkPointDouble : public TestUnknown<IConnectionPoint> {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    // Keeps the sink with a reference, as a connection point does; cookie 7.
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;

    IUnknown* sink = nullptr;
    int advises = 0;
    int unadvises = 0;
    DWORD lastUnadvised = 0;
};

class HostObjectDouble : public TestUnknown<IConnectionPointContainer>, public IMPPortList {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return TestUnknown::AddRef(); }
    ULONG Release() override { return TestUnknown::Release(); }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
    HRESULT listPorts(BOOL output, MPPortList* out) override;

    IUnknown* unknown() { return static_cast<IConnectionPointContainer*>(this); }

    SinkPointDouble point;
    bool offersConnectionPoints = true;
};

class EventOutputDouble : public TestUnknown<IMPEventOutput> {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT sendEvents(MPEventRecord*, unsigned) override { return 0; }
};

// As the host creates the component and its page: through the class factory the component's
// file hands out for clsid, asked for iid. Null when either step fails.
void* createThroughFactory(REFCLSID clsid, REFIID iid);
