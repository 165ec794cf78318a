/*
 * Drains the event filter on its own thread, after each wake or after five seconds without one. To
 * stop it promptly, call requestStop and then wake, since requestStop does not notify.
 */
#include "EventPusher.h"

#include "CompIMPEventFilter.h"

#include <chrono>

EventPusher::EventPusher(CompIMPEventFilter* filter)
    : m_filter(filter)
{
}

void EventPusher::requestStop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
}

bool EventPusher::stopRequested() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

void EventPusher::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_wakeUp.notify_all();
}

void EventPusher::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wakeUp.wait_for(
                lock, std::chrono::milliseconds(kWaitMs), [this] { return m_woken || m_stop; });
            if (m_stop)
                return;
            m_woken = false;
        }
        // Runs outside the lock, so wake never waits for a drain.
        m_filter->drain();
    }
}
