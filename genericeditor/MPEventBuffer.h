// MPEventBuffer: the ring of host MIDI event records between the host's delivering thread and
// the event pusher.
#pragma once

#include "hostapi/MPEventRecord.h"

#include <memory>
#include <mutex>

class MPEventBuffer {
public:
    static constexpr int kMinimumCapacity = 16;

    // Holds capacity records, at least kMinimumCapacity; the ring is allocated here, once.
    explicit MPEventBuffer(int capacity);
    // Releases the payloads of the records still queued.
    ~MPEventBuffer();
    MPEventBuffer(const MPEventBuffer&) = delete;
    MPEventBuffer& operator=(const MPEventBuffer&) = delete;

    // Queues a copy of record, which from then on owns its payload; when full, the record's
    // payload is released instead and false returned.
    bool put(MPEventRecord& record);
    // The oldest record, removed; a record of kind 1 when empty (callers test isEmpty first).
    MPEventRecord take();
    // Takes every record and releases its payload.
    void flush();
    bool isEmpty() const;
    bool isFull() const;
    int count() const;
    int capacity() const { return m_capacity; }

    // Whether the receiver of record owns its data block (any of flag bits 0 to 5).
    static bool ownsPayload(const MPEventRecord& record);
    // Frees an owned data block, clears the pointer and makes the record kind 1, so that it no
    // longer counts as a message. Takes no lock: the record is in the caller's hands.
    static void releasePayload(MPEventRecord& record);

private:
    mutable std::recursive_mutex m_mutex;
    const int m_capacity;
    int m_head = 0;
    int m_count = 0;
    std::unique_ptr<MPEventRecord[]> m_records;
};
