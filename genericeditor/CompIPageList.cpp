// CompISpecifyPropertyPages: the one property page of the editor.
#include "CompIPageList.h"

#include "ComponentIds.h"

#include "win/objbase.h"

HRESULT CompISpecifyPropertyPages::GetPages(CAUUID* pages)
{
    if (!pages)
        return E_OUTOFMEMORY;
    pages->cElems = 1;
    // The array must come from CoTaskMemAlloc, because under COM rules the caller frees pElems
    // with CoTaskMemFree once it has read the page ids.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    pages->pElems[0] = CLSID_CompIPropertyPage;
    return S_OK;
}
