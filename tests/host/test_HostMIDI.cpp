// The host's MIDI services: its ports with name-based ids, connections that open and close
// ports for a client, incoming SysEx handed to the component's event filter on the delivery
// thread (and freed when not taken), the event output putting the F0 back, and ports that come
// and go.
#include "HostMIDI.h"

#include "TestSupport.h"

#include "MPPortList.h"
#include "hostapi/IMPEventQueue.h"
#include "hostapi/IMPPortConnection.h"
#include "win/objbase.h"
#include "win/olestr.h"
#include "winmm/MidiBackend.h"
#include "winmm/VirtualMidi.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>

using zt4r::test::waitUntil;
using zt4r::winmm::VirtualPortPair;

namespace {

// What the component's filter would do: take up to a number of records per delivery, keep
// a copy of each and free its payload.
class FilterDouble : public IMPEventFilter {
public:
    // What is left of a record after its payload has been freed: the payload is a copy, so a test
    // can read it at leisure.
    struct Taken {
        uint32_t kind;
        bool owned;
        uint32_t port;
        QByteArray payload;
    };

    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // No count is kept. The filter is a member of the fixture and lives as long as the test,
    // whatever HostMIDI does with its references.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT ProcessEvents(IMPEventQueue* queue, void* context) override
    {
        const bool takeEvents
            = static_cast<uint8_t*>(context)[kMPContextFlagsOffset] & kMPContextTakeEvents;
        // Held for the whole delivery, the freeing of payloads included. A test that sees a record
        // through taken() can therefore rely on its payload being freed already.
        std::lock_guard<std::mutex> lock(m_lock);
        // Counted before the early return, so a test can wait for a delivery from which nothing
        // was taken.
        ++m_deliveries;
        unsigned count = 0;
        MPEventRecord record;
        void* position = nullptr;
        int taken = 0;
        // Returning S_OK with the records still in the queue leaves them, and the freeing of their
        // payloads, to the host.
        if (!takeEvents || takeLimit == 0)
            return S_OK;
        // Asks for one record at a time; position is the cursor that firstEvent sets and nextEvent
        // moves on. The loop ends when a call brings no record, when the limit is reached or when
        // the cursor comes back null.
        for (HRESULT r = queue->firstEvent(&count, &record, &position, kMPEventKindMask);
             r == S_OK && count == 1;
             r = queue->nextEvent(&count, &record, &position, kMPEventKindMask)) {
            const uint8_t* data = record.data;
            m_taken.push_back({ MPEventKind(record), (record.flags & kMPEventOwnedPayload) != 0,
                record.port, QByteArray(reinterpret_cast<const char*>(data), int(record.length)) });
            // Whoever takes a record frees its payload. This must follow the copy above, as data
            // points into freed memory from here on.
            CoTaskMemFree(const_cast<uint8_t*>(data));
            if (++taken == takeLimit || !position)
                break;
        }
        return S_OK;
    }
    HRESULT FilterInfo(int*, int*, int*) override { return S_OK; }
    HRESULT CheckKinds(int) override { return S_OK; }

    std::vector<Taken> taken() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_taken;
    }
    int deliveries() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_deliveries;
    }

    // Atomic because the test changes it while the delivery thread reads it. The default is far
    // more than these tests send, so it acts as no limit.
    std::atomic<int> takeLimit { 1000 };

private:
    mutable std::mutex m_lock;
    std::vector<Taken> m_taken;
    int m_deliveries = 0;
};

// Takes int so that values such as 0xF0 can stand in braces; as char they would be a narrowing
// error where char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

class HostMIDITest : public ::testing::Test {
protected:
    HostMIDITest()
    {
        // Hides the machine's own ports before the host lists any. The numbers 1 and 2 that the
        // tests expect then hold on any computer.
        zt4r::winmm::setSystemPortsListed(false);
        m_pairA = std::make_unique<VirtualPortPair>(QStringLiteral("Pair A"));
        m_pairB = std::make_unique<VirtualPortPair>(QStringLiteral("Pair B"));
        // Made after the pairs, so they belong to its first list and an immediate checkPorts
        // reports no change.
        m_midi = std::make_unique<HostMIDI>();
        // Just a distinct address to stand for the client. There is no COM object behind it, so it
        // may be compared or stored but not called.
        m_client = reinterpret_cast<IUnknown*>(&m_clientTag);
    }
    ~HostMIDITest() override
    {
        // Members are destroyed in reverse order, which would take m_filter before m_midi. Ending
        // the host here means it is gone before the filter and the port pairs.
        m_midi.reset();
        zt4r::winmm::setSystemPortsListed(true);
    }

    static QUuid in(const QString& name) { return HostMIDIPorts::portId(name, false); }
    static QUuid out(const QString& name) { return HostMIDIPorts::portId(name, true); }
    HRESULT connect(int action, const QUuid& id, int slot = -1)
    {
        const GUID port = guidFromQUuid(id);
        return m_midi->connectPort(action, &port, m_client, slot);
    }
    // Port numbers start at 1, so 0 can mean that the port is not listed.
    uint32_t number(const QUuid& id, bool output)
    {
        for (const HostMIDIPort& port : m_midi->ports(output))
            if (port.id == id)
                return port.number;
        return 0;
    }

    int m_clientTag = 0;
    IUnknown* m_client;
    std::unique_ptr<VirtualPortPair> m_pairA;
    std::unique_ptr<VirtualPortPair> m_pairB;
    std::unique_ptr<HostMIDI> m_midi;
    FilterDouble m_filter;
};

} // namespace

TEST(HostMIDIPorts, IdsComeFromTheNameAndTheDirection)
{
    // Version 5 ids are hashes of their input, so the same name and direction give the same id in
    // every run without storing anything. Changing the direction, the third argument or the name
    // changes the id.
    const QUuid id = HostMIDIPorts::portId(QStringLiteral("Console"), false);
    EXPECT_EQ(id, HostMIDIPorts::portId(QStringLiteral("Console"), false));
    EXPECT_EQ(id.version(), QUuid::Sha1);
    EXPECT_NE(id, HostMIDIPorts::portId(QStringLiteral("Console"), true));
    EXPECT_NE(id, HostMIDIPorts::portId(QStringLiteral("Console"), false, 2));
    EXPECT_NE(id, HostMIDIPorts::portId(QStringLiteral("Console 2"), false));
}

TEST_F(HostMIDITest, ListsTheVirtualPortsInTaskMemory)
{
    EXPECT_EQ(m_midi->ports(false),
        (QList<HostMIDIPort> { { 1, in("Pair A"), "Pair A" }, { 2, in("Pair B"), "Pair B" } }));
    // The list and its names lie in task memory. Counting live blocks before and after shows that
    // MPPortListFree gives back all that listPorts allocated.
    const long baseline = CoTaskMemLiveBlocks();
    MPPortList list {};
    ASSERT_EQ(m_midi->listPorts(true, &list), S_OK);
    ASSERT_EQ(list.count, 2u);
    QMap<QUuid, QString> listed;
    for (uint32_t i = 0; i < list.count; ++i) {
        const MPPortEntry entry = list.entries[i];
        listed.insert(guidToQUuid(entry.id),
            QString::number(entry.number) + QLatin1Char(';') + qStringFromOle(entry.name));
    }
    EXPECT_EQ(listed,
        (QMap<QUuid, QString> { { out("Pair A"), "1;Pair A" }, { out("Pair B"), "2;Pair B" } }));
    MPPortListFree(&list);
    EXPECT_EQ(CoTaskMemLiveBlocks(), baseline);
}

TEST_F(HostMIDITest, ConnectionsOpenChangeAndClose)
{
    EXPECT_EQ(connect(MPPortOpen, in("Pair A")), S_OK);
    EXPECT_EQ(connect(MPPortOpen, out("Pair A")), S_OK);
    EXPECT_TRUE(m_midi->isOpen(in("Pair A")));
    // A change names just the new port: the output moves from Pair A to Pair B. The client's input
    // stays open, as closing it below still gives S_OK and not S_FALSE.
    EXPECT_EQ(connect(MPPortChange, out("Pair B")), S_OK);
    EXPECT_FALSE(m_midi->isOpen(out("Pair A")));
    EXPECT_TRUE(m_midi->isOpen(out("Pair B")));
    EXPECT_EQ(connect(MPPortClose, out("Pair B")), S_OK);
    EXPECT_EQ(connect(MPPortClose, out("Pair B")), S_FALSE); // not open any more
    EXPECT_EQ(connect(MPPortClose, in("Pair A")), S_OK);
    EXPECT_FALSE(m_midi->isOpen(in("Pair A")));

    // Three ways to fail, each with its own result: an id that no port has, an action that does
    // not exist, and no id at all.
    EXPECT_EQ(connect(MPPortOpen, in("No such port")), E_FAIL);
    EXPECT_EQ(connect(2, in("Pair A")), E_INVALIDARG);
    EXPECT_EQ(m_midi->connectPort(MPPortOpen, nullptr, m_client, -1), E_POINTER);
}

TEST_F(HostMIDITest, IncomingSysExReachesTheFilterWithoutItsF0)
{
    m_midi->setEventFilter(&m_filter);
    ASSERT_EQ(connect(MPPortOpen, in("Pair B")), S_OK);
    const long baseline = CoTaskMemLiveBlocks();
    // A note and a real-time byte stay with the host; the SysEx arrives in two pieces.
    m_pairB->inject(bytes({ 0x90, 0x40, 0x7F, 0xF0, 0x43, 0x10 }));
    m_pairB->inject(bytes({ 0x3E, 0xF8, 0x11, 0x7F, 0xF7 }));
    ASSERT_TRUE(waitUntil([&] { return m_filter.taken().size() == 1; }, 5000));
    const FilterDouble::Taken taken = m_filter.taken().front();
    EXPECT_EQ(taken.kind, kMPEventKindMIDI);
    EXPECT_TRUE(taken.owned);
    EXPECT_EQ(taken.port, 2u);
    // The two pieces are joined into one payload. F0 is left out, the final F7 stays, and the F8
    // that came in the middle of the message is not part of it.
    EXPECT_EQ(taken.payload, bytes({ 0x43, 0x10, 0x3E, 0x11, 0x7F, 0xF7 }));
    EXPECT_EQ(CoTaskMemLiveBlocks(), baseline);
    EXPECT_EQ(m_midi->deliveredCount(), 1);
}

TEST_F(HostMIDITest, WhatNobodyTakesIsFreed)
{
    ASSERT_EQ(connect(MPPortOpen, in("Pair A")), S_OK);
    const long baseline = CoTaskMemLiveBlocks();
    const QByteArray message = bytes({ 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x7F, 0xF7 });
    m_pairA->inject(message); // no filter yet
    m_filter.takeLimit = 0;
    m_midi->setEventFilter(&m_filter);
    // The host may hand over several messages in one delivery, so the wait below asks for at least
    // one delivery and not for five.
    for (int i = 0; i < 5; ++i)
        m_pairA->inject(message);
    ASSERT_TRUE(waitUntil([&] { return m_filter.deliveries() >= 1; }, 5000));
    m_filter.takeLimit = 1; // one per delivery from now on
    // Sent after the limit was raised, so there is surely a delivery left from which the filter
    // can take a record.
    m_pairA->inject(message);
    ASSERT_TRUE(waitUntil([&] { return !m_filter.taken().empty(); }, 5000));
    // Every record before the one taken was freed by the host.
    EXPECT_TRUE(waitUntil([&] { return CoTaskMemLiveBlocks() == baseline; }, 2000));
    m_midi->setEventFilter(nullptr);
}

TEST_F(HostMIDITest, SentRecordsGetTheirF0Back)
{
    std::mutex lock;
    std::vector<QByteArray> received;
    // The callback stores references to lock and received, so the peer is detached before the test
    // ends and they go out of scope.
    m_pairB->attachPeer([&](const unsigned char* data, size_t length) {
        std::lock_guard<std::mutex> guard(lock);
        received.emplace_back(reinterpret_cast<const char*>(data), int(length));
    });
    ASSERT_EQ(connect(MPPortOpen, out("Pair B")), S_OK);
    const uint8_t body[] = { 0x43, 0x10, 0x3E, 0x11, 0x01, 0xF7 };
    MPEventRecord record;
    // Clears the fields not set below, among them the type; the last case shows that a type of 3
    // is refused.
    std::memset(&record, 0, sizeof record);
    record.flags = 1;
    record.port = number(out("Pair B"), true);
    record.length = sizeof body;
    record.data = body;
    EXPECT_EQ(m_midi->sendEvents(&record, 1), S_OK);
    {
        std::lock_guard<std::mutex> guard(lock);
        // No wait is needed: the message has reached the peer when sendEvents returns. The 6 bytes
        // of the body arrive as 7, with F0 in front.
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0], bytes({ 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0xF7 }));
    }
    MPEventRecord elsewhere = record;
    // No listed port has the number 9, as there are just two outputs.
    elsewhere.port = 9;
    EXPECT_EQ(m_midi->sendEvents(&elsewhere, 1), E_FAIL);
    MPEventRecord otherKind = record;
    otherKind.type = 3;
    EXPECT_EQ(m_midi->sendEvents(&otherKind, 1), E_INVALIDARG);
    m_pairB->detachPeer();
}

TEST_F(HostMIDITest, PortsThatComeAndGoAreNoticedAndRenumbered)
{
    QSignalSpy changed(m_midi.get(), &HostMIDI::portsChanged);
    EXPECT_FALSE(m_midi->checkPorts());
    m_midi->setEventFilter(&m_filter);
    ASSERT_EQ(connect(MPPortOpen, in("Pair B")), S_OK);
    ASSERT_EQ(number(in("Pair B"), false), 2u);

    // The connection to Pair B stays open while its number falls from 2 to 1. The SysEx injected
    // below must still arrive, and with the new number in its record.
    m_pairA.reset(); // Pair B moves up to the first place
    EXPECT_TRUE(m_midi->checkPorts());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(number(in("Pair B"), false), 1u);
    m_pairB->inject(bytes({ 0xF0, 0x43, 0x10, 0xF7 }));
    ASSERT_TRUE(waitUntil([&] { return m_filter.taken().size() == 1; }, 5000));
    EXPECT_EQ(m_filter.taken().front().port, 1u);

    auto pairC = std::make_unique<VirtualPortPair>(QStringLiteral("Pair C"));
    // Pair C is listed after Pair B and so gets the number 2, which Pair B had before. A number is
    // thus good until the next change of the list, while the id stays with the port.
    EXPECT_TRUE(m_midi->checkPorts());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(number(in("Pair C"), false), 2u);
    m_midi->setEventFilter(nullptr);
}
