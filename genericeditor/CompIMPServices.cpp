#include "CompIMPServices.h"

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
