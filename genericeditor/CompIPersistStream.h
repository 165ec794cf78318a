// CompIPersistStream: the part of the component through which the host saves and restores the
// editor in its session stream. The stream format comes with the session stream.
#pragma once

#include "TComObject.h"

#include "win/objidl.h"

class CompIPersistStream
    : public TComInterfaceObject<CompIPersistStream, IPersistStream, IID_IPersistStream> {
public:
    static constexpr char kClassName[] = "CompIPersistStream";

    explicit CompIPersistStream(IUnknown* outer)
        : TComInterfaceObject(outer)
    {
    }

    // IPersistStream (it does not answer IPersist)
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
    HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
};
