#include "CompIMPNotificationSink.h"

// Nothing is recognised yet: every notification is left to others.
HRESULT CompIMPNotificationSink::OnNotify(const tagMPMSG*)
{
    return S_FALSE;
}
