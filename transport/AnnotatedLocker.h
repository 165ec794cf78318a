// A scoped lock of a recursive mutex whose hand-offs the thread sanitizer is told about (Qt's
// recursive mutex lives in an uninstrumented library).
#pragma once

#include "win/threadsan.h"

#include <QRecursiveMutex>

class AnnotatedLocker {
public:
    explicit AnnotatedLocker(QRecursiveMutex& mutex)
        : m_mutex(mutex)
    {
        m_mutex.lock();
        ZT4R_HAPPENS_AFTER(&m_mutex);
    }
    ~AnnotatedLocker()
    {
        ZT4R_HAPPENS_BEFORE(&m_mutex);
        m_mutex.unlock();
    }
    AnnotatedLocker(const AnnotatedLocker&) = delete;
    AnnotatedLocker& operator=(const AnnotatedLocker&) = delete;

private:
    QRecursiveMutex& m_mutex;
};
