// Error objects and the thread's current one.
#include "win/errorinfo.h"

#include "win/olestr.h"

#include <QAtomicInt>

#include <cstring>

const IID IID_IErrorInfo
    = { 0x1CF2B120, 0x547D, 0x101B, { 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19 } };
const IID IID_ICreateErrorInfo
    = { 0x22F03340, 0x547D, 0x101B, { 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19 } };

// Copies up to and including the terminating zero, so "abc" takes 4 elements. No length is stored
// with the text, so it ends at its first zero. The array form of new must match the delete[] in
// SysFreeString.
BSTR SysAllocString(LPCOLESTR text)
{
    if (!text)
        return nullptr;
    size_t length = 0;
    while (text[length])
        ++length;
    auto* copy = new OLECHAR[length + 1];
    std::memcpy(copy, text, (length + 1) * sizeof(OLECHAR));
    return copy;
}

void SysFreeString(BSTR text)
{
    delete[] text;
}

namespace {

// One object behind two interfaces with a shared reference count: the creator fills it through
// ICreateErrorInfo, and readers query it for IErrorInfo.
class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Both bases derive from IUnknown, so the cast must choose one. Using the IErrorInfo side
        // each time gives callers the same IUnknown pointer, which COM uses to compare identity.
        if (iid == IID_IUnknown || iid == IID_IErrorInfo) {
            *object = static_cast<IErrorInfo*>(this);
        } else if (iid == IID_ICreateErrorInfo) {
            *object = static_cast<ICreateErrorInfo*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        return ULONG(m_references.fetchAndAddOrdered(1) + 1);
    }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // fetchAndSubOrdered returns the count before the subtraction. The result is kept in a
        // local because the member is gone after delete.
        const int left = m_references.fetchAndSubOrdered(1) - 1;
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override
    {
        if (!guid)
            return E_INVALIDARG;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* out) override { return copy(m_source, out); }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* out) override
    {
        return copy(m_description, out);
    }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* out) override { return copy(m_helpFile, out); }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = m_helpContext;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override
    {
        m_guid = guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR text) override
    {
        m_source = qStringFromOle(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR text) override
    {
        m_description = qStringFromOle(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR text) override
    {
        m_helpFile = qStringFromOle(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD context) override
    {
        m_helpContext = context;
        return S_OK;
    }

private:
    // Private, so that instances live on the heap and end through Release.
    ~ErrorObject() = default;
    // A null QString gives a null BSTR, while an empty one gives an allocated string of length
    // zero. The caller frees the result with SysFreeString.
    static HRESULT copy(const QString& text, BSTR* out)
    {
        if (!out)
            return E_INVALIDARG;
        *out = text.isNull() ? nullptr : SysAllocString(oleFromQString(text));
        return S_OK;
    }

    // Starts at 1 for the reference CreateErrorInfo hands to its caller.
    QAtomicInt m_references { 1 };
    GUID m_guid {};
    QString m_source;
    QString m_description;
    QString m_helpFile;
    DWORD m_helpContext = 0;
};

// The thread's current error object, one reference held.
thread_local IErrorInfo* t_current = nullptr;

} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = static_cast<ICreateErrorInfo*>(new ErrorObject);
    return S_OK;
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info)
{
    if (reserved != 0)
        return E_INVALIDARG;
    // The new object is referenced before the old one is released, so setting the current object
    // again cannot destroy it.
    if (info)
        info->AddRef();
    IErrorInfo* previous = t_current;
    t_current = info;
    if (previous)
        previous->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out)
{
    if (reserved != 0 || !out)
        return E_INVALIDARG;
    *out = t_current;
    // The thread's reference passes to the caller, so the count stays unchanged and a second call
    // gives S_FALSE.
    t_current = nullptr;
    return *out ? S_OK : S_FALSE;
}

// The count goes 1 on creation, 2 after QueryInterface, 3 after SetErrorInfo, then back to 1
// through the two releases. The one left belongs to the thread.
void zt4rSetErrorDescription(const QString& description)
{
    ICreateErrorInfo* created = nullptr;
    if (CreateErrorInfo(&created) != S_OK)
        return;
    created->SetDescription(const_cast<LPOLESTR>(oleFromQString(description)));
    IErrorInfo* info = nullptr;
    if (created->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)) == S_OK) {
        SetErrorInfo(0, info);
        info->Release();
    }
    created->Release();
}

// Taking the description also clears the thread's error object, so a second call returns an empty
// string.
QString zt4rTakeErrorDescription()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return QString();
    BSTR text = nullptr;
    info->GetDescription(&text);
    const QString description = qStringFromOle(text);
    SysFreeString(text);
    info->Release();
    return description;
}
