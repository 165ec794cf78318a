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
        // Bounded, so that the stop flag is seen even if a wake-up went astray.
        if (WaitForSingleObject(m_wake, kWaitMs) == WAIT_OBJECT_0 && !m_stop.load())
            m_transport->read(0, nullptr, true, false);
    }
    ZT4R_HAPPENS_BEFORE(this); // pairs with the wait in the transport's stop
}
