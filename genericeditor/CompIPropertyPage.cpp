#include "CompIPropertyPage.h"

#include "ComponentModule.h"

HRESULT CompIPropertyPage::initInstance()
{
    ComponentModule::obtainAppServer();
    ComponentModule::addLiveObject();
    return S_OK;
}

void CompIPropertyPage::deleteSelf()
{
    Deactivate();
    if (useCount() != 0)
        return;
    delete this;
    ComponentModule::giveBackLiveObjectAtExit();
    ComponentModule::releaseAppServer();
}

HRESULT CompIPropertyPage::SetPageSite(IPropertyPageSite*)
{
    return S_OK;
}

HRESULT CompIPropertyPage::Activate(HWND, const RECT*, BOOL)
{
    return S_OK;
}

HRESULT CompIPropertyPage::Deactivate()
{
    return S_OK;
}

HRESULT CompIPropertyPage::GetPageInfo(PROPPAGEINFO*)
{
    return E_NOTIMPL;
}

HRESULT CompIPropertyPage::SetObjects(ULONG, IUnknown**)
{
    return S_OK;
}

HRESULT CompIPropertyPage::Show(UINT)
{
    return E_NOTIMPL;
}

HRESULT CompIPropertyPage::Move(const RECT*)
{
    return S_OK;
}

HRESULT CompIPropertyPage::IsPageDirty()
{
    return S_OK;
}

HRESULT CompIPropertyPage::Apply()
{
    return S_OK;
}

HRESULT CompIPropertyPage::Help(LPCOLESTR)
{
    return S_OK;
}

HRESULT CompIPropertyPage::TranslateAccelerator(MSG*)
{
    return E_NOTIMPL;
}

void CompIPropertyPage::removeUI() { }
