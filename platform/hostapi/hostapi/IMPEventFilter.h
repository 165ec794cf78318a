// The component's MIDI event intake as the host calls it, on a host thread.
#pragma once

#include "win/unknwn.h"

class IMPEventQueue;

// {0958ECA3-6709-4267-9696-33D56FEC4F6A}
inline constexpr IID IID_IMPEventFilter
    = { 0x0958ECA3, 0x6709, 0x4267, { 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A } };

class IMPEventFilter : public IUnknown {
public:
    // context: the host's context record (see kMPContextFlagsOffset).
    virtual HRESULT STDMETHODCALLTYPE ProcessEvents(IMPEventQueue* queue, void* context) = 0;
    virtual HRESULT STDMETHODCALLTYPE FilterInfo(int* a, int* b, int* c) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckKinds(int kinds) = 0;

protected:
    ~IMPEventFilter() = default;
};
