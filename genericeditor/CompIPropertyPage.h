// CompIPropertyPage: the editor's property page. The host activates it inside a window of its
// own; the page embeds a main window there (CForeignWindowWrapper), puts the editor workspace
// in it, binds the editor's menus to its menu bar and follows the host's show, hide, move and
// focus changes. Calls from host threads are carried to the GUI thread.
#pragma once

#include "TComObject.h"

#include "qtoptserver/CForeignWindowWrapper.h"
#include "win/ocidl.h"

#include <QPointer>

class CompIMPInitialise;

class CompIPropertyPage
    : public TComInterfaceObject<CompIPropertyPage, IPropertyPage, IID_IPropertyPage> {
public:
    static constexpr char kClassName[] = "CompIPropertyPage";
    // The size field of the page information.
    static constexpr ULONG kPageInfoSize = 28;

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

    // The page removal on the GUI thread: the editor windows' snapshot is taken, the windows
    // close, the menus go and the workspace leaves the wrapper window.
    void removeUI();

    // The wrapper window (null while there is none) and the component the page shows.
    CForeignWindowWrapper* wrapper() const { return m_wrapper.data(); }
    CompIMPInitialise* object() const { return m_object; }

    // The wrapper's focus callback, from any thread: the focus work is posted to the GUI thread.
    static void hostFocusChanged(QObject* wrapper, int activation);
    // On the GUI thread: focuses the widget the user worked in when the host became active.
    static void applyHostFocus(QObject* wrapper, int activation);

protected:
    // Takes the application server and counts the page among the module's live objects.
    HRESULT initInstance() override;
    // Deactivates, then deletes the page and gives back what the module lent it.
    void deleteSelf() override;

private:
    IUnknown* self() { return static_cast<IPropertyPage*>(this); }
    void destroyWrapper();

    QPointer<CForeignWindowWrapper> m_wrapper;
    CompIMPInitialise* m_object = nullptr; // no reference
    bool m_removing = false;
};
