/*
 * Keeps event records in a fixed ring, oldest at the head, and passes payload ownership along with
 * them: put hands it to the ring, or frees the payload when the ring is full, and take hands it to
 * the caller. One mutex guards head and count.
 */
#include "MPEventBuffer.h"

#include "win/objbase.h"

#include <algorithm>
#include <cstring>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

MPEventRecord noMessage()
{
    MPEventRecord record;
    std::memset(&record, 0, sizeof record);
    record.type = 1;
    return record;
}

} // namespace

MPEventBuffer::MPEventBuffer(int capacity)
    : m_capacity(std::max(capacity, kMinimumCapacity))
    , m_records(new MPEventRecord[size_t(m_capacity)])
{
}

MPEventBuffer::~MPEventBuffer()
{
    flush();
}

bool MPEventBuffer::put(MPEventRecord& record)
{
    Lock lock(m_mutex);
    if (m_count == m_capacity) {
        releasePayload(record);
        return false;
    }
    // The first free slot, wrapped round: with capacity 16, head 14 and 3 records queued, it is 17
    // % 16 = 1. The caller's record still points to the payload but must not free it.
    std::memcpy(&m_records[(m_head + m_count) % m_capacity], &record, sizeof record);
    ++m_count;
    return true;
}

MPEventRecord MPEventBuffer::take()
{
    Lock lock(m_mutex);
    if (m_count == 0)
        return noMessage();
    MPEventRecord record;
    std::memcpy(&record, &m_records[m_head], sizeof record);
    m_head = (m_head + 1) % m_capacity;
    --m_count;
    return record;
}

void MPEventBuffer::flush()
{
    Lock lock(m_mutex);
    while (m_count > 0) {
        // take locks again on the same thread, which the recursive mutex allows.
        MPEventRecord record = take();
        releasePayload(record);
    }
}

bool MPEventBuffer::isEmpty() const
{
    Lock lock(m_mutex);
    return m_count == 0;
}

bool MPEventBuffer::isFull() const
{
    Lock lock(m_mutex);
    return m_count == m_capacity;
}

int MPEventBuffer::count() const
{
    Lock lock(m_mutex);
    return m_count;
}

bool MPEventBuffer::ownsPayload(const MPEventRecord& record)
{
    return (record.flags & kMPEventOwnedPayload) != 0;
}

void MPEventBuffer::releasePayload(MPEventRecord& record)
{
    if (ownsPayload(record) && record.data)
        CoTaskMemFree(const_cast<uint8_t*>(record.data));
    record.data = nullptr;
    record.type = 1;
    record.flags = 0;
}
