/*
 * Sorts host notifications into port changes and everything else. Other messages go straight to
 * the console model on the calling thread, while a port change is worked through on the GUI
 * thread, posted there if needed. The proxies are reached through the component, under its mutex.
 */
#include "CompIMPNotificationSink.h"

#include "CompIMPInitialise.h"
#include "ObjectWrapper.h"
#include "TInputOutput.h"

#include "IMemAPI.h"
#include "ThreadUtilities.h"

HRESULT CompIMPNotificationSink::OnNotify(const tagMPMSG* message)
{
    if (!message)
        return S_FALSE;
    if (!(message->id == GUID_MPPortsChanged)) {
        CompIMPInitialise* component = CompIMPInitialise::fromOuter(outerObject());
        IMemAPI* memAPI = component ? component->memAPI() : nullptr;
        return memAPI ? memAPI->MAPI_MPNotify(*message) : S_FALSE;
    }
    if (NS_Utilities::mainThreadRunning())
        return reselectPorts();
    TObjWrapper<CompIMPNotificationSink>::post(
        this, [](CompIMPNotificationSink* sink) { sink->reselectPorts(); });
    return S_FALSE;
}

HRESULT CompIMPNotificationSink::reselectPorts()
{
    CompIMPInitialise* component = CompIMPInitialise::fromOuter(outerObject());
    if (!component)
        return S_FALSE;
    bool handled = false;
    // The mutex is taken anew for each proxy, so other threads can get in between. With two
    // proxies, indexes 0 and 1 are handled, index 2 gives null and ends the loop.
    for (int index = 0;; ++index) {
        // The component mutex keeps the proxy from ending while it is refreshed.
        std::lock_guard<std::recursive_mutex> lock(component->mutex());
        TInputOutput* proxy = component->proxyAt(index);
        if (!proxy)
            break;
        proxy->refreshPorts();
        const QUuid ports[2] = { proxy->portId(0), proxy->portId(1) };
        proxy->selectPorts(ports, index);
        handled = true;
    }
    return handled ? S_OK : S_FALSE;
}
