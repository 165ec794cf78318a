#include "CompIPersistStream.h"

CompIPersistStream::CompIPersistStream(IUnknown* outer)
    : TComObject(kClassName, outer, &CompIPersistStream::NonDelegatingQueryInterface)
{
}

HRESULT CompIPersistStream::NonDelegatingQueryInterface(
    TComObjectBlock* object, REFIID iid, void** out)
{
    return answerOwnInterface<IPersistStream>(
        static_cast<CompIPersistStream*>(object), iid, IID_IPersistStream, out);
}

HRESULT CompIPersistStream::GetClassID(CLSID*)
{
    return E_NOTIMPL;
}

HRESULT CompIPersistStream::IsDirty()
{
    return E_NOTIMPL;
}

HRESULT CompIPersistStream::Load(IStream*)
{
    return E_NOTIMPL;
}

HRESULT CompIPersistStream::Save(IStream*, BOOL)
{
    return E_NOTIMPL;
}

HRESULT CompIPersistStream::GetSizeMax(ULARGE_INTEGER*)
{
    return E_NOTIMPL;
}
