// CompIMPNotificationSink: the part of the component on which the host reports its notifications.
// The notifications themselves are handled with the session stream and host services.
#pragma once

#include "TComObject.h"

#include "hostapi/IMPNotificationSink.h"

class CompIMPNotificationSink : public TComInterfaceObject<CompIMPNotificationSink,
                                    IMPNotificationSink, IID_IMPNotificationSink> {
public:
    static constexpr char kClassName[] = "CompIMPNotificationSink";

    explicit CompIMPNotificationSink(IUnknown* outer)
        : TComInterfaceObject(outer)
    {
    }

    // IMPNotificationSink
    HRESULT STDMETHODCALLTYPE OnNotify(const tagMPMSG* message) override;
};
