// The interface id, the observer proxy, the update guard and the posting of observer updates.
#include "IMemAPI.h"

#include "MemAPILog.h"
#include "TMemProxyBasic.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"
#include "win/threadsan.h"

#include <QCoreApplication>

Q_LOGGING_CATEGORY(lcMemAPI, "zt4r.memapi", QtWarningMsg)

const IID IID_IMemAPI
    = { 0x276D36C7, 0xA738, 0x442A, { 0xA2, 0xE4, 0xA5, 0x4D, 0x6C, 0x41, 0xE3, 0x04 } };

TObserverProxy::TObserverProxy() = default;

TObserverProxy::~TObserverProxy() = default;

void TObserverProxy::activate(const quint8* data)
{
    emit trigger(data, 0, 0);
}

bool TObserverProxy::event(QEvent* e)
{
    if (e->type() != TObserverCustomEvent::eventType)
        return false;
    void* data = static_cast<TObserverCustomEvent*>(e)->data();
    emit trigger(reinterpret_cast<const quint8*>(&data), 0, 0);
    return true;
}

Z_Guard::Z_Guard(QObject* proxyObject, IMemAPI* api)
    : m_object(proxyObject)
    , m_api(api)
{
    if (auto* model = dynamic_cast<StdIMemAPI*>(api))
        m_modelAlive = model->lifeToken();
}

Z_Guard::~Z_Guard() = default;

bool Z_Guard::modelGone() const
{
    return m_modelAlive && !m_modelAlive->load();
}

namespace {

// Runs on the GUI thread with the guard of one posted update.
void runObserverUpdate(QObject* target)
{
    auto* guard = qobject_cast<Z_Guard*>(target);
    if (!guard)
        return;
    ZT4R_HAPPENS_AFTER(guard);
    if (guard->modelGone()) {
        // The proxy would read from a model that no longer exists.
        qCDebug(lcMemAPI) << "observer update dropped: its model was destroyed";
        delete guard;
        return;
    }
    IMemAPI* api = guard->api();
    if (api)
        api->MAPI_lock(true);
    if (QObject* object = guard->proxyObject()) {
        if (auto* proxy = dynamic_cast<TMemProxyBasic*>(object)) {
            proxy->process(nullptr, kProxyRefresh, 0);
            proxy->m_pendingUpdates.fetch_sub(1);
        }
    } else {
        qCDebug(lcMemAPI) << "observer update dropped: its memory proxy was deleted";
    }
    if (api) {
        api->MAPI_lock(false);
        api->MAPI_serviceFrequentTasks();
    }
    delete guard;
}

} // namespace

LONG MAPI_postObserverEvent(IMemAPI* api, TMemProxyBasic* proxy)
{
    if (!api || !proxy)
        return 0;
    api->MAPI_lock(true);
    // The count is tested and raised under the model lock, and lowered only under it, so one
    // update at most is pending per proxy.
    if (api->MAPI_closingDown(false) != S_OK && proxy->m_pendingUpdates.load() < 1) {
        QObject* object = dynamic_cast<QObject*>(proxy);
        // Without an object there is nothing the update could find again, and without the
        // dispatcher it would never run; either would leave the count stuck at 1.
        if (object && CAppServer::s_marshallDispatcher) {
            proxy->m_pendingUpdates.fetch_add(1);
            auto* guard = new Z_Guard(object, api);
            ZT4R_HAPPENS_BEFORE(guard); // the event queue hands the guard to the GUI thread
            QCoreApplication::postEvent(
                CAppServer::s_marshallDispatcher, new TMarshallEvent(guard, &runObserverUpdate));
        }
    }
    api->MAPI_lock(false);
    return 0;
}
