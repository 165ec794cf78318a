#pragma once

// The CPU clocks the benchmarks read: the whole process's, and each thread's by its kernel id,
// so that a peer running in the same process (a virtual console) can be told apart.
#include <QDir>
#include <QString>

#include <set>

#include <ctime>

namespace zt4r::bench {

// The kernel ids of the process's threads now.
inline std::set<int> threadIds()
{
    std::set<int> out;
    for (const QString& t :
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        out.insert(t.toInt());
    return out;
}

// The CPU seconds of another thread of this process, by its kernel id (0 once it has ended).
inline double threadSeconds(int tid)
{
    const clockid_t clock = clockid_t((~unsigned(tid) << 3) | 6); // per thread, scheduler time
    timespec ts {};
    if (clock_gettime(clock, &ts) != 0)
        return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

inline double threadSeconds(const std::set<int>& tids)
{
    double sum = 0;
    for (int tid : tids)
        sum += threadSeconds(tid);
    return sum;
}

inline double processSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace zt4r::bench
