// CompIMPSessionEnd: the library question before the host ends the session.
#include "CompIMPSessionEnd.h"

#include "CompIMPInitialise.h"

#include "IMemAPI.h"
#include "ThreadUtilities.h"

HRESULT CompIMPSessionEnd::MayEndSession()
{
    CompIMPInitialise* component = CompIMPInitialise::fromOuter(outerObject());
    IMemAPI* memAPI = component ? component->lockedMemAPI() : nullptr;
    if (!memAPI || !NS_Utilities::mainThreadRunning())
        return E_UNEXPECTED;
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(memAPI->MAPI_xtnd(nullptr));
    if (!xtnd)
        return S_OK;
    // The model asks on its workspace, as it does before New and Open.
    return xtnd->MAPI_confirmDiscardLibraryFiles(nullptr) ? S_OK : S_FALSE;
}
