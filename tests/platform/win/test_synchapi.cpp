// Named kernel events, the process heap and Sleep.
#include "win/heapapi.h"
#include "win/synchapi.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <thread>

namespace {

// Exercises the Win32-shaped event and heap calls by their return values. The event tests go from
// one thread using one handle, through several handles sharing a name, to two threads handing a
// number over 200 times. Names are passed as UTF-16 pointers into a QString, so the string has to
// outlive the call.
const OLECHAR* ole(const QString& text)
{
    return reinterpret_cast<const OLECHAR*>(text.utf16());
}

TEST(Events, AnAutoResetEventLetsOneWaitThroughPerSignal)
{
    HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0); // initially signalled
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT); // and reset by the wait
    EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(event));
    // An event is a flag and not a counter: two signals in a row let a single wait through, and
    // the next one times out.
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
    // Once closed, the handle is refused by closing, signalling and waiting alike; the wait
    // reports failure, not a timeout.
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
}

TEST(Events, ANameIsSharedUntilItsLastHandleCloses)
{
    const QString name = QStringLiteral("zt4r test event");
    // Opening does not create an event, so an unknown name gives null.
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, ole(name)), nullptr);
    HANDLE first = CreateEventW(nullptr, FALSE, FALSE, ole(name));
    HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, ole(name));
    HANDLE created = CreateEventW(nullptr, FALSE, TRUE, ole(name)); // the existing one
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(WaitForSingleObject(created, 0), WAIT_TIMEOUT); // initial state left alone
    SetEvent(opened);
    // A signal sent through one handle is seen through another, as all three refer to one event.
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    CloseHandle(first);
    CloseHandle(created);
    HANDLE again = OpenEventW(EVENT_ALL_ACCESS, FALSE, ole(name)); // one handle is still open
    EXPECT_NE(again, nullptr);
    CloseHandle(again);
    CloseHandle(opened);
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, ole(name)), nullptr); // the name has gone
}

TEST(Events, AWaitingThreadWakesOnEverySignal)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> rounds { 0 };
    int shared = 0; // handed over through the event alone
    std::thread waiter([&] {
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
            EXPECT_EQ(shared, i + 1);
            rounds.store(i + 1);
        }
    });
    for (int i = 0; i < 200; ++i) {
        shared = i + 1;
        SetEvent(event);
        // Waiting for the round to finish keeps two signals from merging into one, which would
        // leave the waiter a wake-up short and blocked for good. It also keeps the next write to
        // shared from overlapping the waiter's read.
        while (rounds.load() != i + 1)
            Sleep(0);
    }
    waiter.join();
    CloseHandle(event);
}

TEST(Heap, ZeroedBlocksComeAndGo)
{
    HANDLE heap = GetProcessHeap();
    ASSERT_NE(heap, nullptr);
    auto* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 4096));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(block[i], 0);
    EXPECT_TRUE(HeapFree(heap, 0, block));
    // Freeing null counts as success.
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

} // namespace
