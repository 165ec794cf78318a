// The MIDI event intake: the ring of host event records, what the filter takes from the host's
// queue and what it leaves, the pusher handing records to the console port proxy with the model
// locked, bursts beyond the ring's size and switching off, with every owned payload freed.
#include "MIDIHostDouble.h"
#include "MPEventBuffer.h"

#include "TestSupport.h"

#include "win/objbase.h"

#include <QList>

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>

using zt4r::test::waitUntil;

namespace {

// The number makes each body distinct and so traceable: body(12) is 43 10 3E 11, the digits "12",
// then F7.
QByteArray body(int n)
{
    // A SysEx body as the host hands it: the bytes after F0, through F7.
    return QByteArray("\x43\x10\x3E\x11") + QByteArray::number(n) + QByteArray("\xF7", 1);
}

// What the console model was handed, in order.
class ModelReads {
public:
    // The callback runs on the thread that hands events to the model while the test thread polls,
    // hence the lock. It captures this, so it must be removed before this object goes.
    void attach(ModelDouble* model)
    {
        model->onRead = [this](const void* data, int length, bool afterStatus, bool drop) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_reads.append(QByteArray(static_cast<const char*>(data), length));
            // Both flags fold into one bool, so a single false marks a read that came with the
            // wrong arguments.
            m_flags.append(afterStatus && !drop);
            return S_OK;
        };
    }
    // Returns a copy made under the lock, so the caller can walk it while more reads arrive.
    QList<QByteArray> reads() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reads;
    }
    int count() const { return int(reads().size()); }
    // Also true when nothing was read, so check the count first.
    bool allAfterStatus() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return !m_flags.contains(false);
    }

private:
    mutable std::mutex m_lock;
    QList<QByteArray> m_reads;
    QList<bool> m_flags;
};

class EventIntake : public ComponentOnHost {
protected:
    void SetUp() override
    {
        initialise(); // the proxy keeps the host's port lists
        // Taken after initialise(), so blocks the component itself holds are not counted as leaked
        // payloads.
        m_baseline = CoTaskMemLiveBlocks();
        // The records meant for the console below carry port 3. If the host double numbered its
        // ports otherwise, those tests would fail for the wrong reason.
        ASSERT_EQ(proxy()->inputPortNumber(), 3u);
        m_reads.attach(model());
    }
    // One call as the host makes it. takeEvents sets or clears the context bit without which the
    // filter leaves the queue alone.
    HRESULT deliver(EventQueueDouble& queue, bool takeEvents = true)
    {
        HostContext context(takeEvents);
        return filter()->ProcessEvents(&queue, context.bytes);
    }
    // The callback points into m_reads, a member of this fixture that is destroyed before the base
    // part, so it is cleared first.
    void TearDown() override { model()->onRead = nullptr; }

    long m_baseline = 0;
    ModelReads m_reads;
};

} // namespace

TEST(MPEventBuffer, HoldsAtLeastSixteen)
{
    // A smaller request is raised to sixteen, which is why the tests below can count on exactly 16
    // places.
    EXPECT_EQ(MPEventBuffer(4).capacity(), 16);
    EXPECT_EQ(MPEventBuffer(1024).capacity(), 1024);
}

TEST(MPEventBuffer, KeepsOrderAcrossTheWrapAndDropsWhenFull)
{
    const long baseline = CoTaskMemLiveBlocks();
    {
        MPEventBuffer buffer(16);
        // Ten records in and out move the ring's positions on, so that the sixteen put next run
        // past its end and continue at its start.
        for (uint32_t i = 0; i < 10; ++i) {
            MPEventRecord record = ownedRecord(i, body(int(i)));
            ASSERT_TRUE(buffer.put(record));
        }
        for (uint32_t i = 0; i < 10; ++i) {
            MPEventRecord record = buffer.take();
            EXPECT_EQ(record.port, i);
            MPEventBuffer::releasePayload(record);
        }
        for (uint32_t i = 0; i < 16; ++i) {
            MPEventRecord record = ownedRecord(100 + i, body(int(i)));
            ASSERT_TRUE(buffer.put(record));
        }
        EXPECT_TRUE(buffer.isFull());
        MPEventRecord extra = ownedRecord(999, body(999));
        // put() disposes of the payload even when it refuses the record: the data pointer is
        // cleared and the kind becomes 1. The block count therefore stays at the sixteen held, and
        // the caller must not free it again.
        EXPECT_FALSE(buffer.put(extra));
        const uint8_t* released = extra.data; // by value: the field is not aligned
        EXPECT_EQ(released, nullptr);
        EXPECT_EQ(MPEventKind(extra), 1u);
        EXPECT_EQ(CoTaskMemLiveBlocks(), baseline + 16);
        // The oldest record is still first, so a full ring drops the newcomer and overwrites
        // nothing.
        MPEventRecord first = buffer.take();
        EXPECT_EQ(first.port, 100u);
        EXPECT_EQ(
            QByteArray(reinterpret_cast<const char*>(first.data), int(first.length)), body(0));
        MPEventBuffer::releasePayload(first);
        // The rest go with the buffer.
    }
    // One payload was released by hand and the other fifteen by the buffer's destructor.
    EXPECT_EQ(CoTaskMemLiveBlocks(), baseline);

    MPEventBuffer empty(16);
    EXPECT_TRUE(empty.isEmpty());
    // Taking from an empty buffer is allowed and gives a record of kind 1, the same mark a refused
    // record gets.
    EXPECT_EQ(MPEventKind(empty.take()), 1u);
}

TEST(MPEventBuffer, FreesOnlyWhatItOwns)
{
    static uint8_t hostOwned[4] = { 0x43, 0x10, 0x3E, 0xF7 };
    MPEventBuffer buffer(16);
    // None of these flag values marks the payload as owned. The data is a static array, so any
    // attempt to free it would be an error.
    for (uint16_t flags : { uint16_t(0), uint16_t(0x40), uint16_t(0x8000) }) {
        MPEventRecord record;
        std::memset(&record, 0, sizeof record);
        record.flags = flags;
        record.data = hostOwned;
        record.length = 4;
        buffer.put(record);
    }
    // Counted before the owned records are made, so flush() must bring the number back to exactly
    // this.
    const long baseline = CoTaskMemLiveBlocks();
    // Either flag alone makes the buffer the owner. Together with the three records above, this
    // pins down which bits decide.
    for (uint16_t flags : { uint16_t(1), uint16_t(0x20) }) {
        MPEventRecord record = ownedRecord(0, body(1));
        record.flags = flags;
        buffer.put(record);
    }
    buffer.flush(); // the host's blocks stay; AddressSanitizer would report a wrong free
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(CoTaskMemLiveBlocks(), baseline);
    EXPECT_EQ(hostOwned[0], 0x43);
}

TEST_F(ComponentOnHost, FilterAnswersAndKinds)
{
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(filter()->FilterInfo(&a, &b, &c), S_OK);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 7);
    // The argument is a set of bits: 1 and 4 are each accepted, and so is 5, which is both. 8 and
    // 0x18 contain neither and are refused, as is an empty set.
    for (auto [kinds, expected] :
        { std::pair { 0, E_FAIL }, std::pair { 1, S_OK }, std::pair { 4, S_OK },
            std::pair { 5, S_OK }, std::pair { 8, E_FAIL }, std::pair { 0x18, E_FAIL } })
        EXPECT_EQ(filter()->CheckKinds(kinds), expected) << "kinds " << kinds;

    void* out = nullptr;
    EXPECT_EQ(filter()->QueryInterface(IID_IMPEventFilter, &out), S_OK);
    EXPECT_EQ(out, static_cast<IMPEventFilter*>(filter()));
    filter()->Release();
}

// Runs on the base fixture, whose component is not initialised here and so has no model.
TEST_F(ComponentOnHost, WithoutAModelNothingIsTaken)
{
    EventQueueDouble queue;
    queue.records = { ownedRecord(3, body(1)) };
    HostContext context;
    EXPECT_EQ(filter()->ProcessEvents(&queue, context.bytes), E_FAIL);
    EXPECT_EQ(queue.handedOut, 0u);
    // Nothing was handed out, so the payload still belongs to the test.
    CoTaskMemFree(const_cast<uint8_t*>(queue.records[0].data));
}

TEST_F(EventIntake, TakesNothingWithoutTheContextBitOrWhileOff)
{
    EventQueueDouble queue;
    queue.records = { ownedRecord(3, body(1)) };
    // Having nothing to do is not a failure: a cleared context bit, a null context, a null queue
    // and a switched-off filter all answer S_OK and leave the queue untouched.
    EXPECT_EQ(deliver(queue, false), S_OK);
    EXPECT_EQ(filter()->ProcessEvents(&queue, nullptr), S_OK);
    // The temporary context lives until the end of the full expression, so its bytes stay valid
    // throughout the call.
    EXPECT_EQ(filter()->ProcessEvents(nullptr, HostContext().bytes), S_OK);
    m_component->Terminate();
    EXPECT_EQ(deliver(queue), S_OK);
    EXPECT_EQ(queue.handedOut, 0u);
    EXPECT_EQ(filter()->buffer(), nullptr);
    CoTaskMemFree(const_cast<uint8_t*>(queue.records[0].data));
}

TEST_F(EventIntake, TheConsoleInputReachesTheModelAndTheRestIsFreed)
{
    static uint8_t hostOwned[3] = { 0x43, 0x10, 0xF7 };
    MPEventRecord unowned;
    std::memset(&unowned, 0, sizeof unowned);
    unowned.data = hostOwned;
    unowned.length = 3;

    EventQueueDouble queue;
    MPEventRecord otherKind = ownedRecord(3, body(99));
    otherKind.type = 5;
    MPEventRecord unownedOnConsole = unowned;
    unownedOnConsole.port = 3;
    MPEventRecord unownedElsewhere = unowned;
    unownedElsewhere.port = 9;
    // Of the seven records only bodies 1, 3 and 4 may reach the model. The others fail on port 1,
    // on type 5, on a payload that is not owned, or on port 9 as well.
    queue.records = { ownedRecord(3, body(1)), ownedRecord(1, body(2)), otherKind,
        ownedRecord(3, body(3)), unownedOnConsole, unownedElsewhere, ownedRecord(3, body(4)) };

    EXPECT_EQ(deliver(queue), S_OK);
    // All seven leave the host's queue, including those that are dropped.
    EXPECT_EQ(queue.handedOut, queue.records.size());
    EXPECT_EQ(queue.lastMask, kMPEventKindMask);
    // Body 4 was queued last and order is kept, so once it has arrived the records before it have
    // been dealt with.
    ASSERT_TRUE(waitUntil([&] { return m_reads.count() == 3; }, 5000));
    EXPECT_EQ(m_reads.reads(), (QList<QByteArray> { body(1), body(3), body(4) }));
    EXPECT_TRUE(m_reads.allAfterStatus());
    // Every owned payload was freed, at once or after the drain; the host's own ones stay.
    EXPECT_TRUE(waitUntil([&] { return CoTaskMemLiveBlocks() == m_baseline; }, 2000));
    EXPECT_EQ(hostOwned[0], 0x43);
}

TEST_F(EventIntake, ABurstBeyondTheRingKeepsTheFirst1024InOrder)
{
    constexpr int kBurst = CompIMPEventFilter::kBufferRecords + 300;
    EventQueueDouble queue;
    for (int i = 0; i < kBurst; ++i)
        queue.records.push_back(ownedRecord(3, body(i)));
    // Each record owns one block, so the block count shows below how many payloads are still
    // alive.
    ASSERT_EQ(CoTaskMemLiveBlocks(), m_baseline + kBurst);

    // The pusher is held back by the model lock.
    model()->MAPI_lock(true);
    EXPECT_EQ(deliver(queue), S_OK);
    // The filter empties the host's queue even when the ring is full. The last 300 payloads are
    // freed during the call, so only the ring's own remain.
    EXPECT_EQ(queue.handedOut, size_t(kBurst));
    ASSERT_NE(filter()->buffer(), nullptr);
    EXPECT_TRUE(filter()->buffer()->isFull());
    EXPECT_EQ(CoTaskMemLiveBlocks(), m_baseline + CompIMPEventFilter::kBufferRecords);
    EXPECT_EQ(m_reads.count(), 0);
    // The pusher needs this lock to drain, so it must be released before the wait below.
    model()->MAPI_lock(false);

    ASSERT_TRUE(
        waitUntil([&] { return m_reads.count() == CompIMPEventFilter::kBufferRecords; }, 10000));
    const QList<QByteArray> reads = m_reads.reads();
    for (int i = 0; i < CompIMPEventFilter::kBufferRecords; ++i)
        ASSERT_EQ(reads.at(i), body(i)) << "record " << i;
    EXPECT_TRUE(waitUntil([&] { return CoTaskMemLiveBlocks() == m_baseline; }, 2000));

    // The ring takes events again once drained.
    EventQueueDouble next;
    next.records = { ownedRecord(3, body(kBurst)) };
    deliver(next);
    EXPECT_TRUE(
        waitUntil([&] { return m_reads.count() == CompIMPEventFilter::kBufferRecords + 1; }, 5000));
    EXPECT_EQ(m_reads.reads().last(), body(kBurst));
}

TEST_F(EventIntake, SwitchingOffFreesWhatIsQueuedAndHandsNothingMore)
{
    EventQueueDouble queue;
    for (int i = 0; i < 40; ++i)
        queue.records.push_back(ownedRecord(3, body(i)));
    model()->MAPI_lock(true);
    deliver(queue);
    // Exactly 40, because the pusher removes nothing from the ring until it has the model.
    EXPECT_EQ(filter()->buffer()->count(), 40);
    // Switched off by a thread that holds the model lock itself: no wait for the pusher.
    filter()->setEnabled(false);
    EXPECT_TRUE(filter()->buffer()->isEmpty());
    EXPECT_EQ(CoTaskMemLiveBlocks(), m_baseline);
    model()->MAPI_lock(false);
    // Gives a pusher that was stuck on the lock time to hand something over, if it wrongly still
    // could.
    zt4r::test::processEventsFor(50);
    EXPECT_EQ(m_reads.count(), 0);
}

// The component switches the intake off before the model goes: a drain that was waiting for
// the model then must never take it, even once the thread switching off lets the lock go.
TEST_F(EventIntake, APusherWaitingForTheModelWhenTheIntakeGoesOffNeverTakesIt)
{
    EventQueueDouble queue;
    queue.records = { ownedRecord(3, body(1)) };
    model()->MAPI_lock(true);
    const int triesBefore = model()->otherThreadLockTries();
    deliver(queue);
    // Waits until another thread has really tried for the lock. Otherwise the intake could go off
    // before the pusher reached the model, and the test would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return model()->otherThreadLockTries() > triesBefore; }));
    // The time limit turns a deadlock between the two threads into a failed test.
    zt4r::test::returnsWithin(
        "switching the intake off", 3000, [&] { filter()->setEnabled(false); });
    // Read while the lock is still held, when no other thread can take it, so any rise afterwards
    // happened after the switch-off.
    const int taken = model()->otherThreadLocksTaken();
    model()->MAPI_lock(false);
    zt4r::test::processEventsFor(50);
    EXPECT_EQ(model()->otherThreadLocksTaken(), taken)
        << "the model was taken after the intake went off";
    EXPECT_EQ(m_reads.count(), 0);
}

TEST_F(EventIntake, ManyHostThreadsAndThePusherLoseNothing)
{
    constexpr int kThreads = 4;
    // 800 records in all. A full ring drops what comes in, so the total has to stay within
    // kBufferRecords for "lose nothing" to hold however slowly the pusher runs.
    constexpr int kPerThread = 200;
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t) {
        hosts.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                EventQueueDouble queue;
                // Thread 2's record 5 is body(2005). The numbers stay distinct as long as
                // kPerThread does not exceed 1000.
                queue.records = { ownedRecord(3, body(t * 1000 + i)) };
                HostContext context;
                filter()->ProcessEvents(&queue, context.bytes);
            }
        });
    }
    for (std::thread& host : hosts)
        host.join();
    ASSERT_TRUE(waitUntil([&] { return m_reads.count() == kThreads * kPerThread; }, 10000));
    // Each host thread's events arrive in its own order.
    const QList<QByteArray> reads = m_reads.reads();
    for (int t = 0; t < kThreads; ++t) {
        // Looks for the thread's bodies as a subsequence, since those of other threads may lie
        // between them. If one is missing or late, next stops there and ends below 200: reads 0,
        // 2, 1 leave it at 2.
        int next = 0;
        for (const QByteArray& read : reads)
            if (read == body(t * 1000 + next))
                ++next;
        EXPECT_EQ(next, kPerThread) << "host thread " << t;
    }
    EXPECT_TRUE(waitUntil([&] { return CoTaskMemLiveBlocks() == m_baseline; }, 2000));
}
