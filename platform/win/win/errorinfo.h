// Error objects: the description of a call's failure, kept per thread as COM keeps it. The
// callee sets one before it returns its failure, the caller takes it to tell the user why.
#pragma once

#include "win/unknwn.h"

#include <QString>

typedef OLECHAR* BSTR;

// A string of the system's allocator; SysFreeString gives it back (null is allowed).
BSTR SysAllocString(LPCOLESTR text);
void SysFreeString(BSTR text);

// {1CF2B120-547D-101B-8E65-08002B2BD119}
extern const IID IID_IErrorInfo;
// {22F03340-547D-101B-8E65-08002B2BD119}
extern const IID IID_ICreateErrorInfo;

class IErrorInfo : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* helpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

class ICreateErrorInfo : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD helpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

// A new, empty error object (its ICreateErrorInfo; IErrorInfo through QueryInterface).
HRESULT CreateErrorInfo(ICreateErrorInfo** out);
// The thread's error object is replaced (null clears it); reserved must be 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Takes the thread's error object (the thread then has none): S_OK with it, S_FALSE and null
// when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out);

// The two ends in Qt form: a description set as the thread's error object, and the description
// taken from it (empty when there is none).
void zt4rSetErrorDescription(const QString& description);
QString zt4rTakeErrorDescription();
