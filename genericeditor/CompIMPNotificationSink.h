// CompIMPNotificationSink: the part of the component on which the host reports its notifications. The
// notifications themselves are handled with the session stream and host services.
#pragma once

#include "TComObject.h"

#include "hostapi/IMPNotificationSink.h"

class CompIMPNotificationSink : public TComObject<IMPNotificationSink> {
public:
    static constexpr char kClassName[] = "CompIMPNotificationSink";

    explicit CompIMPNotificationSink(IUnknown* outer);

    static HRESULT NonDelegatingQueryInterface(TComObjectBlock* object, REFIID iid, void** out);

    // IMPNotificationSink
    HRESULT STDMETHODCALLTYPE OnNotify(const tagMPMSG* message) override;
};
