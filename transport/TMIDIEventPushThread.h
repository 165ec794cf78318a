// The thread that moves input from the transport's ring to its readers.
#pragma once

#include "win/wintypes.h"

#include <QThread>

#include <atomic>

class TMIDITransport;

class TMIDIEventPushThread : public QThread {
public:
    // The longest wait for the wake event between two tests of the stop flag.
    static constexpr DWORD kWaitMs = 500;

    // Waits on wake and then drains through the transport's read, until stopped.
    TMIDIEventPushThread(TMIDITransport* transport, HANDLE wake);
    // Ends the loop after its current round; wake the thread afterwards.
    void stop();

protected:
    void run() override;

private:
    TMIDITransport* m_transport;
    HANDLE m_wake;
    std::atomic<bool> m_stop { false };
};
