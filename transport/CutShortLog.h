// The log of System Exclusive messages cut short and dropped. A device or cable that keeps
// cutting messages short drops one after another, many a second: the log says so at the first,
// then only counts, and tells the count when it ends.
#pragma once

#include <QLoggingCategory>

#include <atomic>

class TCutShortLog {
public:
    using Category = const QLoggingCategory& (*)();

    explicit TCutShortLog(Category category);
    ~TCutShortLog();
    TCutShortLog(const TCutShortLog&) = delete;
    TCutShortLog& operator=(const TCutShortLog&) = delete;

    // A message cut short after bytes has been dropped.
    void dropped(qsizetype bytes);
    // The messages dropped so far.
    quint64 count() const { return m_count.load(); }

private:
    Category m_category;
    std::atomic<quint64> m_count { 0 };
};
