// The virtual console's fault switches.
#include "ConsoleFaults.h"

#include <QMutexLocker>

namespace zt4r::consolesim {

void ConsoleFaults::set(Fault fault, int times, int value)
{
    QMutexLocker lock(&m_lock);
    // A negative count is turned into kForGood, so take() and timesLeft() meet a single negative
    // value. A count of 0 turns the switch off, though value() still gives what was set.
    m_switches[size_t(fault)] = { times < 0 ? kForGood : times, value };
}

void ConsoleFaults::clear(Fault fault)
{
    QMutexLocker lock(&m_lock);
    m_switches[size_t(fault)] = {};
}

void ConsoleFaults::clearAll()
{
    QMutexLocker lock(&m_lock);
    m_switches.fill({});
}

int ConsoleFaults::timesLeft(Fault fault) const
{
    QMutexLocker lock(&m_lock);
    return m_switches[size_t(fault)].times;
}

bool ConsoleFaults::active(Fault fault) const
{
    return timesLeft(fault) != 0;
}

int ConsoleFaults::value(Fault fault) const
{
    QMutexLocker lock(&m_lock);
    return m_switches[size_t(fault)].value;
}

// The test and the countdown share one lock, so two threads can't both use up the last time. Set
// to 2, it returns true twice and then false.
bool ConsoleFaults::take(Fault fault)
{
    QMutexLocker lock(&m_lock);
    Switch& s = m_switches[size_t(fault)];
    if (s.times == 0)
        return false;
    if (s.times > 0)
        --s.times;
    return true;
}

} // namespace zt4r::consolesim
