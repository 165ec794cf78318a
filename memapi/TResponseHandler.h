// The base of every waiter for a console reply.
#pragma once

#include "win/wintypes.h"

#include <QObject>

#include <condition_variable>
#include <mutex>

class IMemAPI;

// Registers itself as the model's one pending reply waiter, sends its request and blocks the
// calling thread until the reply arrives or the time runs out. Create it with new on the thread
// that will call wait(); wait() unregisters it and schedules its deletion.
class TResponseHandler : public QObject {
    Q_OBJECT
public:
    static constexpr LONG kTimedOut = ERROR_TIMEOUT; // 1460

    explicit TResponseHandler(IMemAPI& model);
    ~TResponseHandler() override;

    // Sends message (when length > 0) with MAPI_writeMIDI and waits at most timeoutMs for the
    // reply. Answers the reply's non-zero result, else the send or wait status: 0 for a reply
    // that stored 0, 1460 for a time-out or a failed send without reply. The caller must not
    // hold the model lock: the reply comes in under it. With it held, nothing is sent and
    // the wait ends at once as after a failed send.
    virtual LONG wait(const void* message, int length, int timeoutMs);
    // Recognise the handler's reply; the console's handlers override them. Empty here.
    virtual void match(short element, short parameter, short channel);
    virtual void match(const quint8* data, int length);

    // Called on the thread that delivers console input when the reply is complete. A reply
    // that comes before the wait begins is kept and ends the wait at once.
    void msgReceived(LONG result);

protected:
    IMemAPI& m_model;

private:
    LONG m_result = kTimedOut; // under m_mutex
    // Standard primitives rather than QWaitCondition: Qt's releases and retakes the mutex inside
    // its own uninstrumented library, which the thread sanitizer cannot follow.
    std::condition_variable m_condition;
    std::mutex m_mutex;
    bool m_replied = false; // under m_mutex
    bool m_waited = false; // wait() ran; only the waiting thread reads and writes it
};
