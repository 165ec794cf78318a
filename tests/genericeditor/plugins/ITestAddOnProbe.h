// What the test plug-in tells the tests: a second interface of its plug-in object through which
// the tests hand it a recorder of its events.
#pragma once

#include "win/unknwn.h"

// {5C1F0B7A-2D4E-4A8B-9E61-3B7A2C9D0E14}
inline constexpr IID IID_ITestAddOnProbe
    = { 0x5C1F0B7A, 0x2D4E, 0x4A8B, { 0x9E, 0x61, 0x3B, 0x7A, 0x2C, 0x9D, 0x0E, 0x14 } };

class ITestAddOnProbe : public IUnknown {
public:
    typedef void (*Recorder)(const char* event);
    // The plug-in reports "setServices", "hostMenusChanged <phase>" and "destroyed".
    virtual void setRecorder(Recorder recorder) = 0;
    virtual int setServicesCalls() const = 0;

protected:
    ~ITestAddOnProbe() = default;
};
