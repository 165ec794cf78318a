// The lock-free byte ring: cutting to free space and held bytes, wrap-around, contiguous runs,
// and one writer and one reader thread moving a long stream intact.
#include "CircularBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace {

// Gives bytes that count up from a start value, so a lost, doubled or swapped byte shows in a
// comparison. The cast makes the count wrap from 255 to 0.
std::vector<unsigned char> sequence(int from, int count)
{
    std::vector<unsigned char> bytes(count);
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(from + i);
    return bytes;
}

TEST(CircularBuffer, WriteIsCutToTheFreeSpace)
{
    CircularBuffer ring(16);
    const auto bytes = sequence(0, 10);
    ASSERT_EQ(ring.write(bytes.data(), 10), 10);
    // After ten bytes 16 - 10 = 6 places are free, so six of the next ten go in. avail() then
    // reports 16: the ring can be filled completely, with no place kept back to tell full from
    // empty.
    EXPECT_EQ(ring.write(bytes.data(), 10), 6);
    EXPECT_EQ(ring.avail(), 16);
    EXPECT_EQ(ring.write(bytes.data(), 1), 0);
}

TEST(CircularBuffer, ReadFromAnEmptyRingCopiesNothing)
{
    CircularBuffer ring(8);
    // A marker value, so that a read that touched the buffer despite returning 0 would be seen.
    unsigned char dst[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(ring.read(dst, 4), 0);
    EXPECT_EQ(dst[0], 0xAA);
    EXPECT_EQ(ring.avail(), 0);
}

TEST(CircularBuffer, ReadIsCutToTheHeldBytes)
{
    CircularBuffer ring(8);
    const auto bytes = sequence(1, 3);
    ring.write(bytes.data(), 3);
    unsigned char dst[8] = {};
    EXPECT_EQ(ring.read(dst, 8), 3);
    EXPECT_EQ(std::vector<unsigned char>(dst, dst + 3), bytes);
    EXPECT_EQ(ring.avail(), 0);
}

TEST(CircularBuffer, WriteAcrossTheEndWrapsAndKeepsTheOrder)
{
    CircularBuffer ring(16);
    const auto first = sequence(0, 12);
    ring.write(first.data(), 12);
    unsigned char skip[12];
    ASSERT_EQ(ring.read(skip, 12), 12);
    // The ring is empty now, but both positions stand at 12 and not at the start. That is what
    // makes the next write cross the end.
    ASSERT_EQ(ring.head(), 12);

    const auto second = sequence(100, 10);   // 4 bytes to the end, 6 from the start
    EXPECT_EQ(ring.write(second.data(), 10), 10);
    // Positions are reported inside the ring and not as running totals: 12 + 10 - 16 = 6. The read
    // below takes the tail the same way.
    EXPECT_EQ(ring.head(), 6);
    EXPECT_EQ(ring.tail(), 12);

    std::vector<unsigned char> out(10);
    EXPECT_EQ(ring.read(out.data(), 10), 10);
    EXPECT_EQ(out, second);
    EXPECT_EQ(ring.tail(), 6);
}

TEST(CircularBuffer, ContiguousOnlyForOneRunOfHeldBytes)
{
    CircularBuffer ring(16);
    const auto first = sequence(0, 14);
    ring.write(first.data(), 14);
    EXPECT_EQ(ring.contiguous(15), nullptr);   // not all held
    // A null destination drops bytes without copying them, but still moves the tail.
    ring.read(nullptr, 14);                    // skipped, tail at 14

    const auto split = sequence(50, 4);        // 2 bytes before the end, 2 after
    ring.write(split.data(), 4);
    // Four bytes are held, at indices 14, 15, 0 and 1. They are not one run in memory, so no
    // pointer can cover them and the caller would have to copy with read().
    EXPECT_EQ(ring.contiguous(4), nullptr);
    unsigned char* run = ring.contiguous(2);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run[0], 50);
    EXPECT_EQ(run[1], 51);
    EXPECT_EQ(ring.avail(), 4);                // contiguous does not consume

    // Skipping 50 and 51 takes the tail past the end to index 0. The remaining two bytes now lie
    // side by side, so a request for them succeeds.
    EXPECT_EQ(ring.read(nullptr, 2), 2);
    run = ring.contiguous(2);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run[0], 52);
}

TEST(CircularBuffer, BadArgumentsMoveNothing)
{
    CircularBuffer ring(8);
    unsigned char byte = 1;
    EXPECT_EQ(ring.write(nullptr, 4), 0);
    EXPECT_EQ(ring.write(&byte, -1), 0);
    EXPECT_EQ(ring.read(&byte, -1), 0);
    EXPECT_EQ(ring.contiguous(-1), nullptr);
    // A ring without capacity is allowed and behaves as one that is always full.
    CircularBuffer none(0);
    EXPECT_EQ(none.write(&byte, 1), 0);
}

// One writer and one reader on two threads, chunk sizes that do not divide the capacity, so
// every wrap position is crossed many times; the stream arrives complete and in order.
TEST(CircularBuffer, OneWriterOneReaderMoveALongStreamIntact)
{
    constexpr LONG kCapacity = 4099;
    constexpr long kTotal = 4L * 1024 * 1024;
    CircularBuffer ring(kCapacity);

    std::thread writer([&ring] {
        std::vector<unsigned char> chunk(997);
        long sent = 0;
        unsigned step = 0;
        while (sent < kTotal) {
            // Sizes run 1, 132, 263 and so on, modulo the chunk size of 997, so writes start at
            // changing positions. The minimum trims the last chunk, so that exactly kTotal bytes
            // are sent.
            const long want = std::min<long>(1 + (step++ * 131) % chunk.size(), kTotal - sent);
            // Each byte depends on its place in the stream. The product alone would repeat after
            // 256 bytes; adding the place shifted by 8 makes byte 256 a 1 where byte 0 is a 0, so
            // a shift by a whole block is noticed too.
            for (long i = 0; i < want; ++i)
                chunk[i] = static_cast<unsigned char>((sent + i) * 7 + ((sent + i) >> 8));
            long done = 0;
            // A write may take just part of the chunk. The rest is offered again from where it
            // stopped, and a full ring gives the reader a turn.
            while (done < want) {
                const LONG n = ring.write(chunk.data() + done, static_cast<LONG>(want - done));
                if (n == 0)
                    std::this_thread::yield();
                done += n;
            }
            sent += want;
        }
    });

    long received = 0;
    // Differences are counted and not asserted in the loop. Leaving the function before join()
    // would destroy a running std::thread, which ends the process.
    long mismatches = 0;
    std::vector<unsigned char> chunk(1500);
    unsigned step = 0;
    while (received < kTotal) {
        const LONG want = static_cast<LONG>(1 + (step++ * 193) % chunk.size());
        const LONG n = ring.read(chunk.data(), want);
        if (n == 0) {
            std::this_thread::yield();
            continue;
        }
        for (LONG i = 0; i < n; ++i) {
            // n may be smaller than want, so the place in the stream comes from what has really
            // arrived, not from what was asked for.
            const long at = received + i;
            if (chunk[i] != static_cast<unsigned char>(at * 7 + (at >> 8)))
                ++mismatches;
        }
        received += n;
    }
    // The writer uses ring by reference, so it has to finish before ring goes out of scope.
    writer.join();
    EXPECT_EQ(received, kTotal);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(ring.avail(), 0);
}

} // namespace
