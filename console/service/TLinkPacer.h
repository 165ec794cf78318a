// The pacing of messages to the console: a pause after a burst of close messages, so that
// the console's input keeps up.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>

// A message that follows its predecessor by less than kCloseMs counts as close; before the
// 49th close message since the last pause the sender waits kPauseMs. The clock starts with
// the first message and is restarted by every message.
class TLinkPacer {
public:
    static constexpr int kCloseMs = 30;
    static constexpr int kPauseMs = 30;
    static constexpr int kBurst = 48;

    // Milliseconds on a monotonic clock, and the pause itself.
    using Clock = std::function<qint64()>;
    using Sleep = std::function<void(int ms)>;

    TLinkPacer();
    // Replaces the clock and the pause (tests drive both).
    void setClock(Clock now, Sleep sleep);

    // Called by every sender right before its message leaves; returns the pause taken.
    // Senders on several threads are paced as one stream.
    int beforeSend();

    qint32 closeCount() const { return m_counter.load(); }

private:
    std::mutex m_lock;
    Clock m_now;
    Sleep m_sleep;
    bool m_started = false;
    qint64 m_last = 0;
    std::atomic<qint32> m_counter { 0 };
};
