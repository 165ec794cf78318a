// The change sweep: the thread that turns the model's change marks into messages to the
// console and alerts of the observers.
#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class IMemAPI;

// Woken by alert(); each wake-up gives two full passes over all elements. Between wake-ups
// it waits, at most 750 ms at a time, and sweeps nothing. It never blocks on the model mutex:
// it tries it, sleeps 1 ms while it is taken, and holds it for one parameter and channel.
class MemAPITask : public QThread {
    Q_OBJECT
public:
    static constexpr unsigned long kIdleWaitMs = 750;

    // Not started; the model starts it with QThread::start() and, before deleting it, calls
    // requestTermination() and QThread::wait().
    explicit MemAPITask(IMemAPI* model);
    ~MemAPITask() override;

    // Any thread, after writing values: asks for a sweep.
    void alert() const;
    bool wakeRequest() const;
    // Sets the stop flag and wakes the task; it ends at its next test of the flag.
    virtual void requestTermination();
    // Activates the observer of an address unless notifications are suspended; true when one
    // was activated. Its memory proxies run process() on this thread, inside the model lock.
    bool alertProxy(int element, int parameter, int channel);
    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }

protected:
    void run() override;
    // Sends and clears the console marks and clears the observer marks of one element,
    // alerting the observers of every marked address.
    virtual void processSingleElement(int element);

private:
    // Waits until the wake counter or the stop flag is raised, at most kIdleWaitMs per wait.
    void waitForWake();
    // Takes the model lock without blocking; false when the stop flag rose meanwhile.
    bool lockPatiently();

    IMemAPI* m_model;
    // Standard primitives rather than QWaitCondition: Qt's releases and retakes the mutex inside
    // its own uninstrumented library, which the thread sanitizer cannot follow.
    mutable std::condition_variable m_wake;
    mutable std::mutex m_wakeMutex; // only around the wake test and the wait; held with no other
    std::atomic<bool> m_stop { false };
    mutable std::atomic<qint32> m_wakeCount { 0 };
};
