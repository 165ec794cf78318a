#include "CompISpecifyPropertyPages.h"

CompISpecifyPropertyPages::CompISpecifyPropertyPages(IUnknown* outer)
    : TComObject(kClassName, outer, &CompISpecifyPropertyPages::NonDelegatingQueryInterface)
{
}

HRESULT CompISpecifyPropertyPages::NonDelegatingQueryInterface(
    TComObjectBlock* object, REFIID iid, void** out)
{
    return answerOwnInterface<ISpecifyPropertyPages>(
        static_cast<CompISpecifyPropertyPages*>(object), iid, IID_ISpecifyPropertyPages, out);
}

HRESULT CompISpecifyPropertyPages::GetPages(CAUUID*)
{
    return E_NOTIMPL;
}
