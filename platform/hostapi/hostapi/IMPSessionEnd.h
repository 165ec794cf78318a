// The component's answer before the host ends the session (at quit): whether the editor's own
// files that the session stream does not hold, its library files, may go unsaved.
#pragma once

#include "win/unknwn.h"

// {F80C48C3-C171-4D24-85C7-232552C85FAC}
inline constexpr IID IID_IMPSessionEnd
    = { 0xF80C48C3, 0xC171, 0x4D24, { 0x85, 0xC7, 0x23, 0x25, 0x52, 0xC8, 0x5F, 0xAC } };

class IMPSessionEnd : public IUnknown {
public:
    // On the GUI thread: S_OK when no library file is modified or the user lets them go,
    // S_FALSE when the user keeps them (the host then keeps running); E_UNEXPECTED off the GUI
    // thread or without the console model.
    virtual HRESULT STDMETHODCALLTYPE MayEndSession() = 0;

protected:
    ~IMPSessionEnd() = default;
};
