#include "CompIPersistStream.h"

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
