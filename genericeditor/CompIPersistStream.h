// CompIPersistStream: the part of the component through which the host saves and restores the
// editor in its session stream and asks whether the session is unsaved. The host stream holds
// the document's byte count N (4 bytes, most significant first), then the N bytes of the
// session document that the console model writes.
#pragma once

#include "TComObject.h"

#include "win/objidl.h"

class CompIPersistStream
    : public TComInterfaceObject<CompIPersistStream, IPersistStream, IID_IPersistStream> {
public:
    static constexpr char kClassName[] = "CompIPersistStream";
    // What GetSizeMax announces, and the largest document a session holds: Save refuses a
    // larger one, so that no saved session is refused by Load later.
    static constexpr ULONG kSizeMax = 0x1000000;

    explicit CompIPersistStream(IUnknown* outer)
        : TComInterfaceObject(outer)
    {
    }

    // IPersistStream (it does not answer IPersist). IsDirty gives S_OK for an unsaved session
    // and E_FAIL otherwise. Save writes the host stream only once the document is complete and
    // succeeds only when every byte reached it; only then may it mark the session clean. Load
    // refuses a stream that is cut short, claims more bytes than it holds or more than
    // kSizeMax, before anything is allocated or loaded; without the console model yet, a load from
    // a host thread is carried to the GUI thread and S_OK returned.
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
    HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;

    // A load carried to the GUI thread reaches no caller with its result: its failure is
    // logged and shown to the user.
    static void reportCarriedLoadFailure(HRESULT result);
};
