/*
 * Plays the host for the component tests: an object offering a connection point and a port list,
 * an event output, and a way to create objects through the class factory. The connection point
 * holds one sink at a time and counts connects and disconnects for the tests to check.
 */
#include "HostDouble.h"

#include "ComponentExports.h"

#include "MPPortList.h"

HRESULT SinkPointDouble::QueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT SinkPointDouble::Advise(IUnknown* newSink, DWORD* cookie)
{
    // A second sink is refused until the first is disconnected.
    if (!newSink || !cookie || sink)
        return CONNECT_E_CANNOTCONNECT;
    // A connection point keeps the sink's interface it asks for.
    IMPNotificationSink* asked = nullptr;
    if (FAILED(newSink->QueryInterface(IID_IMPNotificationSink, reinterpret_cast<void**>(&asked))))
        return CONNECT_E_CANNOTCONNECT;
    // The reference added by the query is kept here without another AddRef; Unadvise releases it.
    sink = asked;
    ++advises;
    *cookie = 7;
    return S_OK;
}

HRESULT SinkPointDouble::Unadvise(DWORD cookie)
{
    // Recorded before the cookie is checked, so failed attempts count too.
    ++unadvises;
    lastUnadvised = cookie;
    if (cookie != 7 || !sink)
        return CONNECT_E_NOCONNECTION;
    IUnknown* released = sink;
    // Cleared before the release, so a call coming back from the sink finds nothing connected.
    sink = nullptr;
    released->Release();
    return S_OK;
}

HRESULT HostObjectDouble::QueryInterface(REFIID iid, void** out)
{
    // Switching off offersConnectionPoints refuses the container interface, while IUnknown is
    // still answered.
    if (iid == IID_IUnknown || (iid == IID_IConnectionPointContainer && offersConnectionPoints)) {
        *out = static_cast<IConnectionPointContainer*>(this);
    } else if (iid == IID_IMPPortList) {
        *out = static_cast<IMPPortList*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT HostObjectDouble::FindConnectionPoint(REFIID iid, IConnectionPoint** found)
{
    if (iid != IID_IMPNotificationSink) {
        *found = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    point.AddRef();
    *found = &point;
    return S_OK;
}

HRESULT HostObjectDouble::listPorts(BOOL, MPPortList* out)
{
    // An empty list is a success, not an error.
    out->count = 0;
    out->entries = nullptr;
    return S_OK;
}

HRESULT EventOutputDouble::QueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IUnknown) {
        *out = static_cast<IMPEventOutput*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// The result points to the interface named by iid, so the caller must cast it to that type. It is
// null on failure, and the factory is released either way.
void* createThroughFactory(REFCLSID clsid, REFIID iid)
{
    void* out = nullptr;
    if (DllGetClassObject(clsid, IID_IClassFactory, &out) != S_OK || !out)
        return nullptr;
    auto* factory = static_cast<IClassFactory*>(out);
    void* object = nullptr;
    if (factory->CreateInstance(nullptr, iid, &object) != S_OK)
        object = nullptr;
    factory->Release();
    return object;
}
