#include "CompIMPServices.h"

CompIMPServices::CompIMPServices(IUnknown* outer)
    : TComObject(kClassName, outer, &CompIMPServices::NonDelegatingQueryInterface)
{
}

HRESULT CompIMPServices::NonDelegatingQueryInterface(
    TComObjectBlock* object, REFIID iid, void** out)
{
    return answerOwnInterface<IMPServices>(
        static_cast<CompIMPServices*>(object), iid, IID_IMPServices, out);
}

HRESULT CompIMPServices::TotalRecall(bool, IMPClientProgressHandler*, uint32_t)
{
    return E_NOTIMPL;
}

HRESULT CompIMPServices::NumberText(LONG, OLECHAR**)
{
    return E_NOTIMPL;
}

HRESULT CompIMPServices::CancelTotalRecall()
{
    return E_NOTIMPL;
}

HRESULT CompIMPServices::StatusIcons(OLECHAR**, OLECHAR**)
{
    return E_NOTIMPL;
}

HRESULT CompIMPServices::RecallFeatureSet(ULONG*, OLECHAR**, ULONG*, bool*, ULONG*)
{
    return E_NOTIMPL;
}
