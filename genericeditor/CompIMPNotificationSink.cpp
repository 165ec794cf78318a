#include "CompIMPNotificationSink.h"

CompIMPNotificationSink::CompIMPNotificationSink(IUnknown* outer)
    : TComObject(kClassName, outer, &CompIMPNotificationSink::NonDelegatingQueryInterface)
{
}

HRESULT CompIMPNotificationSink::NonDelegatingQueryInterface(TComObjectBlock* object, REFIID iid, void** out)
{
    return answerOwnInterface<IMPNotificationSink>(static_cast<CompIMPNotificationSink*>(object), iid, IID_IMPNotificationSink, out);
}

// Nothing is recognised yet: every notification is left to others.
HRESULT CompIMPNotificationSink::OnNotify(const tagMPMSG*)
{
    return S_FALSE;
}
