// Pacing of the console link.
#include "TLinkPacer.h"

#include "ThreadUtilities.h"

#include <chrono>

TLinkPacer::TLinkPacer()
    : m_now([] {
        using namespace std::chrono;
        return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    })
    , m_sleep([](int ms) { NS_Utilities::milisecondDelay(ms); })
{
}

void TLinkPacer::setClock(Clock now, Sleep sleep)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_now = std::move(now);
    m_sleep = std::move(sleep);
    m_started = false;
    m_counter = 0;
}

int TLinkPacer::beforeSend()
{
    std::lock_guard<std::mutex> lock(m_lock);
    int paused = 0;
    if (!m_started) {
        m_counter = 0;
        m_started = true;
    } else if (m_now() - m_last < kCloseMs) {
        if (++m_counter > kBurst) {
            m_counter = 0;
            // The lock stays held through the pause, so senders on other threads wait behind it
            // instead of slipping past.
            m_sleep(kPauseMs);
            paused = kPauseMs;
        }
    }
    // Read again after a possible pause, so the next gap runs from the end of the pause; a message
    // 10 ms later is close again and counts as 1.
    m_last = m_now();
    return paused;
}
