// CompIMPSessionEnd: the library question and the session's save before the host ends it.
#include "CompIMPSessionEnd.h"

#include "CompIMPInitialise.h"

#include "CUserInterfaceServer.h"
#include "IMemAPI.h"
#include "TDocuSaveLoad.h"
#include "ThreadUtilities.h"
#include "UserDialogs.h"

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

HRESULT CompIMPSessionEnd::SaveSession()
{
    CompIMPInitialise* component = CompIMPInitialise::fromOuter(outerObject());
    IMemAPI* memAPI = component ? component->lockedMemAPI() : nullptr;
    auto* document
        = memAPI ? dynamic_cast<NS_Utilities::TDocuSaveLoad*>(memAPI->MAPI_qself()) : nullptr;
    if (!document || !NS_Utilities::mainThreadRunning())
        return E_UNEXPECTED;
    // No lock is held while the file dialog and the questions wait for the user.
    const LONG result = document->DSL_save(workspaceParent(component->clientServices()), 0);
    NS_Utilities::reportFailedAction(result);
    if (result == 0)
        return S_OK;
    return NS_Utilities::aborted(result) ? S_FALSE : E_FAIL;
}
