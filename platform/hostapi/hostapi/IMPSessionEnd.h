// The component's part before the host ends the session (at quit): whether the editor's own
// files that the session stream does not hold, its library files, may go unsaved, and the
// session saved as the editor's File > Save Session saves it.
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
    // On the GUI thread: saves the session document under its name, asking for one when it
    // has none, as File > Save Session does, with its questions and messages. S_OK once
    // saved, S_FALSE when the user cancelled, E_FAIL when it failed (the user was told);
    // E_UNEXPECTED off the GUI thread or without the console model.
    virtual HRESULT STDMETHODCALLTYPE SaveSession() = 0;

protected:
    ~IMPSessionEnd() = default;
};
