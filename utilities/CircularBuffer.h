// A fixed-size byte ring for exactly one writer thread and one reader thread, without a lock.
#pragma once

#include "win/wintypes.h"

class CircularBuffer {
public:
    explicit CircularBuffer(LONG capacity);
    ~CircularBuffer();
    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    // Bytes held now.
    LONG avail() const;
    // Write and read offsets into the storage.
    LONG head() const;
    LONG tail() const;

    // Writer side: copies as much of src as fits; returns the bytes written.
    LONG write(const unsigned char* src, LONG length);
    // Reader side: takes up to length bytes into dst, or skips them when dst is null;
    // returns the bytes taken.
    LONG read(unsigned char* dst, LONG length);
    // Reader side: the next length bytes at the tail when all are held in one run before the
    // end of the storage, else null. Does not consume them.
    unsigned char* contiguous(LONG length);

private:
    // The writer moves only the head, the reader only the tail; both change the count with
    // interlocked additions, the writer after copying in and the reader after copying out.
    volatile LONG m_head = 0;
    volatile LONG m_tail = 0;
    volatile LONG m_count = 0;
    unsigned char* m_storage = nullptr;
    LONG m_capacity = 0;
};
