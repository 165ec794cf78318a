/*
 * Joins the file's exported entry points to the rest of the component: class requests go to a new
 * factory, the unload question to the counters of ComponentModule, and registration to
 * ServerRegistration.
 */
#include "ComponentExports.h"

#include "ClassFactories.h"
#include "CompIMPInitialise.h"
#include "CompIPropertyPage.h"
#include "ComponentIds.h"
#include "ComponentModule.h"
#include "ServerRegistration.h"

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    // With std::nothrow a failed allocation gives null and is answered with E_OUTOFMEMORY, so no
    // bad_alloc crosses the COM boundary.
    IClassFactory* factory = nullptr;
    if (clsid == CLSID_CompIMPInitialise)
        factory = new (std::nothrow) CompIMPInitialiseFactory;
    else if (clsid == CLSID_CompIPropertyPage)
        factory = new (std::nothrow) CompIPropertyPageFactory;
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    if (!factory)
        return E_OUTOFMEMORY;
    // A factory asked for an interface it does not offer goes with its creation reference.
    const HRESULT result = factory->QueryInterface(iid, out);
    factory->Release();
    return result;
}

STDAPI DllCanUnloadNow()
{
    if (!ComponentModule::canUnload())
        return S_FALSE;
    addOnTrace("Unloading Component DLL\n");
    return S_OK;
}

STDAPI DllRegisterServer()
{
    return ServerRegistration::registerServer(ComponentModule::filePath());
}

STDAPI DllUnregisterServer()
{
    return ServerRegistration::unregisterServer();
}
