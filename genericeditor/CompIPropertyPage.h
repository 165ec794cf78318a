// CompIPropertyPage: the editor's property page, shown by the host in a window of its own.
// This holds its life as an object of the component (application-server reference, live count,
// final release); the page's user interface comes with the property page itself.
#pragma once

#include "TComObject.h"

#include "win/ocidl.h"

class CompIPropertyPage
    : public TComInterfaceObject<CompIPropertyPage, IPropertyPage, IID_IPropertyPage> {
public:
    static constexpr char kClassName[] = "CompIPropertyPage";

    explicit CompIPropertyPage(IUnknown* outer)
        : TComInterfaceObject(outer)
    {
    }

    // IPropertyPage
    HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* site) override;
    HRESULT STDMETHODCALLTYPE Activate(HWND parent, const RECT* rect, BOOL modal) override;
    HRESULT STDMETHODCALLTYPE Deactivate() override;
    HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT STDMETHODCALLTYPE Show(UINT command) override;
    HRESULT STDMETHODCALLTYPE Move(const RECT* rect) override;
    HRESULT STDMETHODCALLTYPE IsPageDirty() override;
    HRESULT STDMETHODCALLTYPE Apply() override;
    HRESULT STDMETHODCALLTYPE Help(LPCOLESTR directory) override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* message) override;

    // The page removal on the GUI thread.
    void removeUI();

protected:
    // Takes the application server and counts the page among the module's live objects.
    HRESULT initInstance() override;
    // Deactivates, then deletes the page and gives back what the module lent it.
    void deleteSelf() override;
};
