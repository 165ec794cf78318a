/*
 * Holds the factory code that does not depend on the product; LockServer goes to the module and
 * leaves the factory's count alone.
 */
#include "ClassFactories.h"

#include "ComponentModule.h"

HRESULT CompClassFactory::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    // A refused query takes no reference.
    return E_NOINTERFACE;
}

ULONG CompClassFactory::AddRef()
{
    return ULONG(InterlockedIncrement(&m_count));
}

HRESULT CompClassFactory::LockServer(BOOL lock)
{
    ComponentModule::lockServer(lock != FALSE);
    return S_OK;
}
