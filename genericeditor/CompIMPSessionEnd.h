// CompIMPSessionEnd: the part of the component that the host asks before it ends the session:
// the console model's library question, and the session saved as the File menu saves it.
#pragma once

#include "TComObject.h"

#include "hostapi/IMPSessionEnd.h"

class CompIMPSessionEnd
    : public TComInterfaceObject<CompIMPSessionEnd, IMPSessionEnd, IID_IMPSessionEnd> {
public:
    static constexpr char kClassName[] = "CompIMPSessionEnd";

    explicit CompIMPSessionEnd(IUnknown* outer)
        : TComInterfaceObject(outer)
    {
    }

    HRESULT STDMETHODCALLTYPE MayEndSession() override;
    HRESULT STDMETHODCALLTYPE SaveSession() override;
};
