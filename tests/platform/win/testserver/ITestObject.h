// The interface and class id of the in-process test server that CoCreateInstance loads.
#pragma once

#include "win/unknwn.h"

// {5D1B8E7A-40C2-4F4B-9E31-7C0A2B6F1D93}
inline constexpr CLSID CLSID_TestServerObject = {
    0x5D1B8E7A, 0x40C2, 0x4F4B, {0x9E, 0x31, 0x7C, 0x0A, 0x2B, 0x6F, 0x1D, 0x93}};
// {A3F0C6D2-19B8-4E57-8C4D-E2B17A90F655}
inline constexpr IID IID_ITestObject = {
    0xA3F0C6D2, 0x19B8, 0x4E57, {0x8C, 0x4D, 0xE2, 0xB1, 0x7A, 0x90, 0xF6, 0x55}};

class ITestObject : public IUnknown {
public:
    // Objects of the server alive now.
    virtual LONG STDMETHODCALLTYPE liveObjects() = 0;
    // GetModuleFileNameW of the server's own module, as the server sees it.
    virtual DWORD STDMETHODCALLTYPE modulePath(LPOLESTR buffer, DWORD size) = 0;

protected:
    ~ITestObject() = default;
};
