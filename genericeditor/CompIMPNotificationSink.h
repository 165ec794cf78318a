// CompIMPNotificationSink: the part of the component on which the host reports its
// notifications. A change of the host's MIDI ports makes the console port proxies read the
// port lists again and select their ports anew; others go to the console model.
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

    // IMPNotificationSink. The port change is handled on the GUI thread: from another thread
    // it is posted there and S_FALSE returned.
    HRESULT STDMETHODCALLTYPE OnNotify(const tagMPMSG* message) override;

    // GUI thread: every proxy re-reads the host's ports and selects its ports again, so that a
    // port that went is closed and one that came back is opened. S_OK when a proxy was handled.
    HRESULT reselectPorts();
};
