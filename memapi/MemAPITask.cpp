#include "MemAPITask.h"

#include "IMemAPI.h"
#include "ThreadUtilities.h"
#include "win/threadsan.h"

#include <chrono>

MemAPITask::MemAPITask(IMemAPI* model)
    : m_model(model)
{
    ZT4R_HAPPENS_BEFORE(this); // the thread's start hands the fields over
}

MemAPITask::~MemAPITask()
{
    ZT4R_HAPPENS_AFTER(this); // pairs with the end of run(), seen through QThread::wait
}

void MemAPITask::alert() const
{
    // With alerts counted already, the alert that counted the first of them wakes the task,
    // or the task is sweeping and sees the count when it is done.
    if (m_wakeCount.fetch_add(1) > 0)
        return;
    // Taking the wait's mutex means a wake-up cannot fall between the task's test and its wait.
    std::lock_guard lock(m_wakeMutex);
    m_wake.notify_all();
}

bool MemAPITask::wakeRequest() const
{
    return m_wakeCount.load() > 0;
}

void MemAPITask::requestTermination()
{
    m_stop.store(true, std::memory_order_release);
    alert();
    alert();
}

void MemAPITask::waitForWake()
{
    std::unique_lock lock(m_wakeMutex);
    while (!stopRequested() && !wakeRequest())
        m_wake.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs));
}

void MemAPITask::run()
{
    ZT4R_HAPPENS_AFTER(this);
    short count = 0;
    if (m_model && lockPatiently()) {
        count = m_model->MAPI_elementCount(nullptr);
        m_model->MAPI_lock(false);
    }
    while (!stopRequested()) {
        waitForWake();
        // Alerts that come during a sweep stay counted and give one more sweep.
        while (!stopRequested() && wakeRequest()) {
            m_wakeCount.fetch_sub(m_wakeCount.load());
            for (int pass = 0; pass < 2 && !stopRequested(); ++pass) {
                for (int e = 0; e < count && !stopRequested(); ++e)
                    processSingleElement(e);
            }
        }
    }
    ZT4R_HAPPENS_BEFORE(this);
}

bool MemAPITask::lockPatiently()
{
    while (m_model->MAPI_tryLock() != S_OK) {
        NS_Utilities::milisecondDelay(1);
        if (stopRequested())
            return false;
    }
    return true;
}

void MemAPITask::processSingleElement(int element)
{
    if (!m_model || stopRequested())
        return;
    const unsigned int obs = m_model->MAPI_observerChangeMark(nullptr);
    const unsigned int con = m_model->MAPI_consoleChangeMark(nullptr);
    if (!lockPatiently())
        return;
    std::vector<TMarkedEntry> marked;
    if (m_model->MAPI_elementChanged(short(element), obs | con) == S_OK)
        findMarked(element, obs, con, marked);
    for (size_t i = 0; i < marked.size() && !stopRequested(); ++i) {
        // Between slices others may take the model; an address swept by them meanwhile has no
        // mark left and is passed over.
        if (i > 0 && i % kSliceEntries == 0) {
            m_model->MAPI_lock(false);
            if (!lockPatiently())
                return;
        }
        sweepEntry(element, marked[i], obs, con);
    }
    m_model->MAPI_lock(false);
}

void MemAPITask::findMarked(
    int element, unsigned obs, unsigned con, std::vector<TMarkedEntry>& marked)
{
    const short e = short(element);
    const int parameters = m_model->MAPI_parameterCount(e, nullptr);
    const short channels = m_model->MAPI_channelCount(e, nullptr);
    for (int p = 0; p < parameters && !stopRequested(); ++p) {
        for (short ch = 0; ch < channels; ++ch) {
            if (m_model->MAPI_testChangeMark(e, short(p), ch, con, false) == S_OK
                || m_model->MAPI_testChangeMark(e, short(p), ch, obs, false) == S_OK)
                marked.push_back({ short(p), ch });
        }
    }
}

void MemAPITask::sweepEntry(int element, const TMarkedEntry& entry, unsigned obs, unsigned con)
{
    const short e = short(element), p = entry.parameter, c = entry.channel;
    const bool toConsole = m_model->MAPI_testChangeMark(e, p, c, con, false) == S_OK;
    const bool toObservers = m_model->MAPI_testChangeMark(e, p, c, obs, true) == S_OK;
    if (!toConsole && !toObservers)
        return;
    // A console change found while stopping stays marked: nothing is lost. Otherwise the
    // value is read while its mark is still set, then sent, and only then is the mark
    // cleared: a one-shot trigger reads 1 only while its change is still to be sent. The lock
    // held throughout lets no change in between.
    if (toConsole && !stopRequested()) {
        int value = 0;
        if (m_model->MAPI_readValue(&value, e, p, c) == S_OK)
            m_model->MAPI_sendParameterChange(e, p, c, value);
        m_model->MAPI_testChangeMark(e, p, c, con, true);
    }
    alertProxy(element, p, c);
}

bool MemAPITask::alertProxy(int element, int parameter, int channel)
{
    if (!m_model)
        return false;
    m_model->MAPI_lock(true);
    bool activated = false;
    TObserverProxy* observer
        = m_model->MAPI_findObserver(MAPI_observerKey(element, parameter, channel), nullptr);
    if (observer && m_model->MAPI_blocked() != S_OK) {
        observer->activate(nullptr);
        activated = true;
    }
    m_model->MAPI_lock(false);
    return activated;
}
