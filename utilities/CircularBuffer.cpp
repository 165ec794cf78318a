/*
 * Passes bytes from a writer to a reader through a ring, copying in at most two runs: up to the
 * end of the storage, then on from its start. The byte count is what joins the two sides: the
 * writer derives the free space from it, the reader the bytes it may take. Neither side waits; a
 * full or empty ring shortens the transfer, down to 0.
 */
#include "CircularBuffer.h"

#include "win/interlocked.h"

#include <algorithm>
#include <cstring>

namespace {

LONG interlockedRead(const volatile LONG* value)
{
    // Adding 0 returns the value unchanged as an interlocked read; the cast is needed because the
    // call takes a non-const pointer.
    return InterlockedExchangeAdd(const_cast<volatile LONG*>(value), 0);
}

} // namespace

CircularBuffer::CircularBuffer(LONG capacity)
    : m_capacity(std::max<LONG>(capacity, 0))
{
    m_storage = new unsigned char[m_capacity > 0 ? m_capacity : 1];
}

CircularBuffer::~CircularBuffer()
{
    delete[] m_storage;
}

LONG CircularBuffer::avail() const
{
    return interlockedRead(&m_count);
}

LONG CircularBuffer::head() const
{
    return interlockedRead(&m_head);
}

LONG CircularBuffer::tail() const
{
    return interlockedRead(&m_tail);
}

LONG CircularBuffer::write(const unsigned char* src, LONG length)
{
    if (!src || length <= 0)
        return 0;
    const LONG written = std::min(length, m_capacity - avail());
    LONG remaining = written;
    while (remaining > 0) {
        const LONG at = head();
        // With capacity 8 and head 6, writing 5 bytes copies 2 to the end, wraps the head to 0,
        // then copies 3 and leaves it at 3.
        const LONG run = std::min(remaining, m_capacity - at);
        std::memcpy(m_storage + at, src, run);
        src += run;
        remaining -= run;
        if (InterlockedExchangeAdd(&m_head, run) + run >= m_capacity)
            InterlockedExchangeAdd(&m_head, -m_capacity);
    }
    // Published only now: the reader never sees bytes that are not copied yet.
    InterlockedExchangeAdd(&m_count, written);
    return written;
}

LONG CircularBuffer::read(unsigned char* dst, LONG length)
{
    if (length <= 0)
        return 0;
    const LONG taken = std::min(length, avail());
    LONG remaining = taken;
    while (remaining > 0) {
        const LONG at = tail();
        const LONG run = std::min(remaining, m_capacity - at);
        if (dst) {
            std::memcpy(dst, m_storage + at, run);
            dst += run;
        }
        remaining -= run;
        if (InterlockedExchangeAdd(&m_tail, run) + run >= m_capacity)
            InterlockedExchangeAdd(&m_tail, -m_capacity);
    }
    // Lowered only now: the writer never overwrites bytes that are not copied out yet.
    InterlockedExchangeAdd(&m_count, -taken);
    return taken;
}

unsigned char* CircularBuffer::contiguous(LONG length)
{
    if (length < 0 || length > avail())
        return nullptr;
    const LONG at = tail();
    // With capacity 8 and tail 6, a length of 3 gives null even when 3 bytes are held; read still
    // takes them.
    if (at + length > m_capacity)
        return nullptr;
    return m_storage + at;
}
