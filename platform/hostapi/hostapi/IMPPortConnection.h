// The host's service that opens, changes and closes the port a client uses; may be missing.
#pragma once

#include "win/unknwn.h"

// {D2CB5842-C52D-421A-8547-F5CB3AEB2E6C}
inline constexpr IID IID_IMPPortConnection
    = { 0xD2CB5842, 0xC52D, 0x421A, { 0x85, 0x47, 0xF5, 0xCB, 0x3A, 0xEB, 0x2E, 0x6C } };

// Actions of connectPort.
enum MPPortAction : int { MPPortClose = 0, MPPortOpen = 1, MPPortChange = 3 };

class IMPPortConnection : public IUnknown {
public:
    // An open succeeds with a result of 0 or above.
    virtual HRESULT STDMETHODCALLTYPE connectPort(int action, const GUID* port, OLECHAR* label,
        const CLSID* clientClass, IUnknown* client, int slot)
        = 0;

protected:
    ~IMPPortConnection() = default;
};
