// EventPusher: the thread that hands the queued host MIDI events to the console port proxies.
#pragma once

#include <QThread>

#include <condition_variable>
#include <mutex>

class CompIMPEventFilter;

class EventPusher : public QThread {
public:
    // The pusher drains after every wake and at least this often.
    static constexpr int kWaitMs = 5000;

    explicit EventPusher(CompIMPEventFilter* filter);

    void requestStop();
    bool stopRequested() const;
    // Wakes the thread. A wake that comes while it drains is kept, so that a record queued
    // after its last look at the buffer does not wait for the time-out.
    void wake();

protected:
    void run() override;

private:
    CompIMPEventFilter* m_filter; // not owned
    mutable std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    bool m_stop = false;
    bool m_woken = false;
};
