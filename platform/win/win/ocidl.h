// Connection points and property pages: IConnectionPointContainer, IConnectionPoint,
// ISpecifyPropertyPages, IPropertyPageSite and IPropertyPage with their records.
#pragma once

#include "win/unknwn.h"

// {B196B284-BAB4-101A-B69C-00AA00341D07}
extern const IID IID_IConnectionPointContainer;
// {B196B286-BAB4-101A-B69C-00AA00341D07}
extern const IID IID_IConnectionPoint;
// {B196B28B-BAB4-101A-B69C-00AA00341D07}
extern const IID IID_ISpecifyPropertyPages;
// {B196B28C-BAB4-101A-B69C-00AA00341D07}
extern const IID IID_IPropertyPageSite;
// {B196B28D-BAB4-101A-B69C-00AA00341D07}
extern const IID IID_IPropertyPage;

class IConnectionPoint;

// An object that offers outgoing interfaces: one connection point per interface id.
class IConnectionPointContainer : public IUnknown {
public:
    // The connection point of iid with a reference for the caller; CONNECT_E_NOCONNECTION and
    // a null point when the object offers none.
    virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// One outgoing interface: sinks are advised with a cookie and taken back by it.
class IConnectionPoint : public IUnknown {
public:
    // The point keeps a reference on sink until Unadvise; the cookie is never 0.
    virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) = 0;
    // Releases the sink of cookie; CONNECT_E_NOCONNECTION for an unknown cookie.
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

#define CONNECT_E_NOCONNECTION hresultFromBits(0x80040200u)
#define CONNECT_E_CANNOTCONNECT hresultFromBits(0x80040202u)

// A counted array of GUIDs; the array comes from CoTaskMemAlloc and belongs to the receiver.
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

// Names the property pages of an object.
class ISpecifyPropertyPages : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

// What a page tells of itself; the three texts are task-allocated and belong to the receiver.
// cb holds the record's size as the system states it (28), whatever sizeof gives here.
struct PROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle;
    SIZE size;
    LPOLESTR pszDocString;
    LPOLESTR pszHelpFile;
    DWORD dwHelpContext;
};

// The frame that holds a page; pages here keep no site.
class IPropertyPageSite : public IUnknown {
protected:
    ~IPropertyPageSite() = default;
};

// A page that lives inside a window of its host.
class IPropertyPage : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* site) = 0;
    virtual HRESULT STDMETHODCALLTYPE Activate(HWND parent, const RECT* rect, BOOL modal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Deactivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, IUnknown** objects) = 0;
    virtual HRESULT STDMETHODCALLTYPE Show(UINT command) = 0;
    virtual HRESULT STDMETHODCALLTYPE Move(const RECT* rect) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsPageDirty() = 0;
    virtual HRESULT STDMETHODCALLTYPE Apply() = 0;
    virtual HRESULT STDMETHODCALLTYPE Help(LPCOLESTR directory) = 0;
    virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* message) = 0;

protected:
    ~IPropertyPage() = default;
};
