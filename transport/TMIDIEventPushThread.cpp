#include "TMIDIEventPushThread.h"

#include "TMIDITransport.h"

#include "win/synchapi.h"
#include "win/threadsan.h"

TMIDIEventPushThread::TMIDIEventPushThread(TMIDITransport* transport, HANDLE wake)
    : m_transport(transport)
    , m_wake(wake)
{
}

void TMIDIEventPushThread::stop()
{
    m_stop.store(true);
}

void TMIDIEventPushThread::run()
{
    ZT4R_HAPPENS_AFTER(this);
    while (!m_stop.load()) {
        WaitForSingleObject(m_wake, INFINITE);
        m_transport->read(0, nullptr, true, false);
    }
    ZT4R_HAPPENS_BEFORE(this); // pairs with the wait in the transport's stop
}
