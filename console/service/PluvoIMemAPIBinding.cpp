// Named addresses and window binding: resolving addresses over the parameter address directory,
// binding one memory proxy for a window index, and binding every proxy of a window.
#include "PluvoIMemAPI.h"

#include "ModelLock.h"
#include "ParamAddressDirectory.h"
#include "TMemProxy.h"

#include <QWidget>

namespace {

// The text a named address is replaced by once resolved: later bindings reuse the entries.
const QString kResolvedText = QStringLiteral("VOID");

// The passes of a window's binding.
enum TBindingPass : int {
    kPassBlockSignals = 0,
    kPassRefresh = 1, // unblock and read the model's value
    kPassBind = 2,
};

} // namespace

LONG PluvoIMemAPI::MAPI_resolveNamedAddress(TAddressList* out, const QString& namedAddress)
{
    return resolveNamedAddress(*this, out, namedAddress);
}

LONG PluvoIMemAPI::MAPI_resolveAddressTable(TSymbolicAddress* table)
{
    return resolveAddressTable(table);
}

LONG PluvoIMemAPI::MAPI_connectProxy(TMemProxy* proxy, int index)
{
    if (!proxy || index < 0)
        return E_FAIL;
    ModelLock lock(this);
    proxy->m_memAPI = this;
    if (proxy->m_connected)
        proxy->disconnectMemAPI();
    if (!proxy->m_filterInstalled) {
        proxy->m_filterInstalled = 1;
        if (auto* widget = dynamic_cast<QWidget*>(proxy))
            widget->installEventFilter(m_qself);
    }
    QString& text = proxy->namedAddress();
    if (proxy->m_addresses.count == 0 && m_memory && !text.isEmpty() && text != kResolvedText) {
        MAPI_resolveNamedAddress(&proxy->m_addresses, text);
        text = kResolvedText;
    }
    proxy->selectResolvedEntry(index);
    proxy->applyConnection(index);
    return S_OK;
}

LONG PluvoIMemAPI::MAPI_connectWidgets(QObject* root, int index)
{
    if (MAPI_closingDown(false) == S_OK)
        return S_OK;
    ModelLock lock(this);
    // Nothing the binding reads may reach the model's own listeners as a change.
    const bool wasBlocked = m_qself && m_qself->blockSignals(true);
    walkProxies(kPassBlockSignals, root, index);
    walkProxies(kPassBind, root, index);
    if (m_qself)
        m_qself->blockSignals(wasBlocked);
    walkProxies(kPassRefresh, root, index);
    return S_OK;
}

void PluvoIMemAPI::walkProxies(int pass, QObject* object, int index)
{
    if (!object || MAPI_closingDown(false) == S_OK)
        return;
    ModelLock lock(this);
    const QObjectList children = object->children(); // a refresh may change the tree
    for (QObject* child : children)
        walkProxies(pass, child, index);
    auto* proxy = dynamic_cast<TMemProxy*>(object);
    if (!proxy)
        return;
    ++proxy->m_silence;
    switch (pass) {
    case kPassBlockSignals:
        object->blockSignals(true);
        break;
    case kPassBind:
        MAPI_connectProxy(proxy, index);
        break;
    case kPassRefresh:
        object->blockSignals(false);
        proxy->process(nullptr, kProxyRefresh, 1);
        break;
    }
    --proxy->m_silence;
}
