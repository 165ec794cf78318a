// The sink on which the host reports its notifications (through its connection point).
#pragma once

#include "hostapi/MPMSG.h"
#include "win/unknwn.h"

// {0958ECAB-6709-4267-9696-33D56FEC4F6A}
inline constexpr IID IID_IMPNotificationSink
    = { 0x0958ECAB, 0x6709, 0x4267, { 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A } };

class IMPNotificationSink : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE OnNotify(const tagMPMSG* message) = 0;

protected:
    ~IMPNotificationSink() = default;
};
