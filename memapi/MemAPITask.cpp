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
    m_wakeCount.fetch_add(1);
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
    const short count = m_model ? m_model->MAPI_elementCount(nullptr) : 0;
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
    const LONG changed = m_model->MAPI_elementChanged(short(element), obs | con);
    m_model->MAPI_lock(false);
    if (changed != S_OK)
        return;

    const int parameters = m_model->MAPI_parameterCount(short(element), nullptr);
    const short channels = m_model->MAPI_channelCount(short(element), nullptr);
    for (int p = 0; p < parameters && !stopRequested(); ++p) {
        for (int ch = 0; ch < channels && !stopRequested(); ++ch) {
            if (!lockPatiently())
                return;
            const short e = short(element), pp = short(p), c = short(ch);
            const bool toConsole = m_model->MAPI_testChangeMark(e, pp, c, con, false) == S_OK;
            const bool toObservers = m_model->MAPI_testChangeMark(e, pp, c, obs, true) == S_OK;
            if (toConsole || toObservers) {
                // A console change found while stopping stays marked: nothing is lost.
                if (toConsole && !stopRequested()) {
                    int value = 0;
                    if (m_model->MAPI_readValue(&value, e, pp, c) == S_OK)
                        m_model->MAPI_sendParameterChange(e, pp, c, value);
                    m_model->MAPI_testChangeMark(e, pp, c, con, true);
                }
                alertProxy(element, p, ch);
            }
            m_model->MAPI_lock(false);
        }
    }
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
