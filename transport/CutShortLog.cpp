/*
 * Logs a warning at the first dropped message and, on destruction, the total once it exceeds one.
 */
#include "CutShortLog.h"

TCutShortLog::TCutShortLog(Category category)
    : m_category(category)
{
}

TCutShortLog::~TCutShortLog()
{
    if (const quint64 dropped = m_count.load(); dropped > 1)
        qCWarning(m_category) << dropped << "System Exclusive messages cut short were dropped";
}

void TCutShortLog::dropped(qsizetype bytes)
{
    // fetch_add returns the count before the addition, so exactly one call sees 0 and logs, even
    // when threads race.
    if (m_count.fetch_add(1) == 0)
        qCWarning(m_category) << "a System Exclusive message cut short after" << bytes
                              << "bytes is dropped (further ones are counted, and the count is "
                                 "logged at the end)";
}
