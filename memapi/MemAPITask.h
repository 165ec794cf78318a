// The change sweep: the thread that turns the model's change marks into messages to the
// console and alerts of the observers.
#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class IMemAPI;

// Woken by alert(); each wake-up gives two full passes over all elements. Between wake-ups
// it waits, at most 750 ms at a time, and sweeps nothing. It never blocks on the model mutex:
// it tries it, sleeps 1 ms while it is taken and leaves once its stop flag is raised, so that
// a thread holding the model lock may wait for it to end. It holds the lock for one element,
// or for one slice of an element's marked addresses, at a time.
class MemAPITask : public QThread {
    Q_OBJECT
public:
    static constexpr unsigned long kIdleWaitMs = 750;
    // Marked addresses swept under one hold of the model lock.
    static constexpr size_t kSliceEntries = 16;

    // One marked address of an element.
    struct TMarkedEntry {
        short parameter;
        short channel;
        bool operator==(const TMarkedEntry&) const = default;
    };

    // Not started; the model starts it with QThread::start() and, before deleting it, calls
    // requestTermination() and waits for it (NS_Utilities::joinThread).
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
    // With the model lock held: the addresses of element that carry the console or the
    // observer mark, parameter by parameter and, within one, channel by channel. This one
    // tests every address; a model that keeps a summary of its marks finds them faster.
    virtual void findMarked(
        int element, unsigned obs, unsigned con, std::vector<TMarkedEntry>& marked);
    IMemAPI* model() const { return m_model; }

private:
    // Waits until the wake counter or the stop flag is raised, at most kIdleWaitMs per wait.
    void waitForWake();
    // Takes the model lock without blocking; false when the stop flag rose meanwhile.
    bool lockPatiently();
    // With the model lock held: sends and clears the console mark of one address, clears its
    // observer mark and alerts its observers, when it still carries either mark.
    void sweepEntry(int element, const TMarkedEntry& entry, unsigned obs, unsigned con);

    IMemAPI* m_model;
    // Standard primitives rather than QWaitCondition: Qt's releases and retakes the mutex inside
    // its own uninstrumented library, which the thread sanitizer cannot follow.
    mutable std::condition_variable m_wake;
    mutable std::mutex m_wakeMutex; // only around the wake test and the wait; held with no other
    std::atomic<bool> m_stop { false };
    mutable std::atomic<qint32> m_wakeCount { 0 };
};
