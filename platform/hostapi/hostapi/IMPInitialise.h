// The interface through which the host initialises and ends the component.
#pragma once

#include "win/unknwn.h"

// {0958ECA1-6709-4267-9696-33D56FEC4F6A}
inline constexpr IID IID_IMPInitialise
    = { 0x0958ECA1, 0x6709, 0x4267, { 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A } };

// The bit of the Initialise flags word that the component keeps; it clears every other.
inline constexpr uint32_t kMPInitialiseKeptFlags = 0x40;

class IMPInitialise : public IUnknown {
public:
    // host: the host object; portService: the host's MIDI event output (IMPEventOutput).
    // The two reserved arguments are not used. flags is read and written.
    virtual HRESULT STDMETHODCALLTYPE Initialise(
        IUnknown* host, IUnknown* portService, void* reserved1, void* reserved2, uint32_t* flags)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE Terminate() = 0;

protected:
    ~IMPInitialise() = default;
};
