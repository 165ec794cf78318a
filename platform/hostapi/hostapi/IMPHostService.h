// The host object's service that the component's preferences reach: what the host chooses for
// one run in place of a stored preference.
#pragma once

#include "win/unknwn.h"

// {0958ECAA-6709-4267-9696-33D56FEC4F6A}
inline constexpr IID IID_IMPHostService
    = { 0x0958ECAA, 0x6709, 0x4267, { 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A } };

class IMPHostService : public IUnknown {
public:
    // The console link's input and output port for this run alone (such as the host's virtual
    // console), in place of preferences 8 and 9 and never stored; S_FALSE when the host leaves
    // them to the preferences.
    virtual HRESULT STDMETHODCALLTYPE RunConsolePorts(GUID* input, GUID* output) = 0;

protected:
    ~IMPHostService() = default;
};
