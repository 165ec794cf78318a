// The transport over the WinMM calls, end to end through a virtual port pair: what is injected
// at the pair's input reaches the readers, what the transport sends reaches the pair's peer.
#include "TMIDITransport.h"
#include "TransportTestSupport.h"
#include "UniIMIDIPortAccessor.h"

#include "win/settingslocation.h"
#include "winmm/MidiBackend.h"
#include "winmm/VirtualMidi.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace zt4r::test;
using zt4r::winmm::VirtualPortPair;

namespace {

class Loopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This setting outlives the fixture, so TearDown turns it back on for the tests that
        // follow.
        zt4r::winmm::setSystemPortsListed(false);
        m_pair = std::make_unique<VirtualPortPair>(QStringLiteral("ZT4R Loop"));
        m_accessor = MIDIPortAccessor(
            kZt4rSettingsOrganization, QStringLiteral("transport-loopback-tests"));
        m_transport = &MIDITransportInstance(m_accessor);
        ASSERT_TRUE(m_transport->valid());
        m_transport->registerMIDIobserver(&m_reader);
        // The transport counts its ports from 1 and the pair counts its devices from 0, so device
        // 0 is port 1.
        m_port = m_pair->inputDevice() + 1;
        // The port ids of the pair lead to its port numbers.
        QUuid in = m_accessor->portIdentity(QStringLiteral("ZT4R Loop<[Inp]>"), false);
        ASSERT_EQ(m_transport->getInpDescriptorPort(in), m_port);
        ASSERT_NE(m_transport->openInput(m_port), nullptr);
    }
    void TearDown() override
    {
        // Null when the test has already released the transport itself. The transport goes first,
        // while the accessor it was created with and the pair whose port it has open still exist.
        if (m_transport)
            m_transport->Release();
        m_accessor->Release();
        m_pair.reset();
        zt4r::winmm::setSystemPortsListed(true);
    }
    // Succeeds as soon as at least count messages have come. The tests therefore compare the exact
    // list afterwards, which also catches extra messages received by then.
    bool waitForMessages(size_t count)
    {
        return waitUntil([&] { return m_reader.count() >= count; }, 20000);
    }

    std::unique_ptr<VirtualPortPair> m_pair;
    IMIDIPortAccessor* m_accessor = nullptr;
    TMIDITransport* m_transport = nullptr;
    RecordingReader m_reader;
    int m_port = 0;
};

class SysexSizes : public Loopback, public ::testing::WithParamInterface<int> { };

TEST_P(SysexSizes, ReachTheReaderWholeAndOnce)
{
    QByteArray message = sysexMessage(GetParam());
    m_pair->inject(message);
    ASSERT_TRUE(waitForMessages(1));
    // Works on one copy of the received list, so that the size check and the accesses by index see
    // the same state.
    std::vector<RecordingReader::Received> got = m_reader.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, message);
    EXPECT_TRUE(got[0].afterStatus);
}

// The sizes 4095, 4096 and 4097 lie just below, at and just above one boundary, where an error of
// one byte would show; the others are well away from it on both sides.
INSTANTIATE_TEST_SUITE_P(
    Loopback, SysexSizes, ::testing::Values(6, 100, 4095, 4096, 4097, 10000, 65536));

TEST_F(Loopback, ShortMessagesAndRealTimeBytesKeepTheirOrder)
{
    QByteArray message = sysexMessage(9000);
    QByteArray withClock = message;
    withClock.insert(5000, char(0xF8)); // a clock byte in the middle of the message
    m_pair->inject(QByteArray::fromHex("903c64"));
    m_pair->inject(withClock);
    m_pair->inject(QByteArray::fromHex("fa"));
    m_pair->inject(QByteArray::fromHex("b00740"));
    // Four injections give five messages, because the clock byte leaves the long message and
    // arrives on its own. It comes first, since the long message is complete only after its last
    // byte. Short messages reach the reader padded to four bytes.
    ASSERT_TRUE(waitForMessages(5));
    EXPECT_EQ(m_reader.messages(),
        (QList<QByteArray> { QByteArray::fromHex("903c6400"), QByteArray::fromHex("f8000000"),
            message, QByteArray::fromHex("fa000000"), QByteArray::fromHex("b0074000") }));
}

TEST_F(Loopback, ABurstIsNeitherLostNorMerged)
{
    QList<QByteArray> sent;
    for (int i = 0; i < 1500; ++i) {
        // Lengths run from 6 up to 305 bytes: i = 1 gives 43, i = 9 gives 6 + 333 % 300 = 39.
        // Passing i along varies the content, so lost or swapped messages show up.
        sent << sysexMessage(6 + (i * 37) % 300, i);
        if (i % 3 == 0)
            sent << QByteArray::fromHex("90") + char(i & 0x7F) + char(0x40) + char(0);
    }
    // The list holds what the reader should get, so a note's padding byte is cut off before it is
    // injected. The cast to char is needed because char may be signed, and 0x90 as an int would
    // then never match.
    std::thread source([&] {
        for (const QByteArray& m : sent)
            m_pair->inject(m.at(0) == char(0x90) ? m.left(3) : m);
    });
    // Joined before the first ASSERT: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the whole process.
    source.join();
    ASSERT_TRUE(waitForMessages(size_t(sent.size())));
    QList<QByteArray> got = m_reader.messages();
    ASSERT_EQ(got.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i)
        ASSERT_EQ(got[i], sent[i]) << "message " << i;
}

TEST_F(Loopback, ClosingWithMessagesInFlightLosesNothingButWhatWasCut)
{
    std::atomic<bool> running { true };
    // Two messages that differ in length and content, sent in turn, so that a truncated one or a
    // mixture of both equals neither.
    QByteArray patterns[2] = { sysexMessage(5000, 1), sysexMessage(50, 2) };
    std::thread source([&] {
        for (int i = 0; running.load(); ++i)
            m_pair->inject(patterns[i & 1]);
    });
    for (int round = 0; round < 30; ++round) {
        // EXPECT rather than ASSERT while the source thread runs, because an early return would
        // skip the join. SetUp has opened the input, so the first close succeeds too.
        EXPECT_EQ(m_transport->closeInput(), 0);
        EXPECT_NE(m_transport->openInput(m_port), nullptr);
    }
    // Ended with its input open and messages arriving.
    m_transport->Release();
    // Tells TearDown that the reference is already given back. The source keeps injecting for a
    // moment after the transport has gone.
    m_transport = nullptr;
    running.store(false);
    source.join();
    // No number of messages is checked, since whatever was cut by a close may be lost; those that
    // arrived must be complete.
    for (const QByteArray& m : m_reader.messages())
        ASSERT_TRUE(m == patterns[0] || m == patterns[1])
            << "a message of " << m.size() << " bytes";
}

TEST_F(Loopback, ReopeningAnInputSwitchesToTheNewPort)
{
    VirtualPortPair other(QStringLiteral("ZT4R Other"));
    ASSERT_NE(m_transport->openInput(other.inputDevice() + 1), nullptr);
    // Sent to the old port before the new one: if the first input were still being read, this
    // message would turn up in the list below.
    m_pair->inject(sysexMessage(8, 1));
    other.inject(sysexMessage(8, 2));
    ASSERT_TRUE(waitForMessages(1));
    EXPECT_EQ(m_reader.messages(), QList<QByteArray> { sysexMessage(8, 2) });
    EXPECT_EQ(m_transport->openInput(0), m_transport->openInput(0)); // unchanged
}

TEST_F(Loopback, APortThatDoesNotOpenLeavesTheDirectionClosed)
{
    // No such port exists. The attempt still gives up the input opened in SetUp, which is why the
    // close that follows finds nothing open.
    EXPECT_EQ(m_transport->openInput(m_port + 5), nullptr);
    EXPECT_EQ(m_transport->closeInput(), -1);
    EXPECT_EQ(m_transport->openOutput(m_port + 5), nullptr);
    EXPECT_FALSE(m_transport->outputData(3, "\x90\x3c\x64"));
}

class LoopbackOutput : public Loopback {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because it creates the pair and the transport used below.
        Loopback::SetUp();
        // The tests read m_peerGot right after sending, without waiting or locking, so they rely
        // on the peer being called before outputData returns.
        m_pair->attachPeer([this](const unsigned char* data, size_t length) {
            m_peerGot << QByteArray(reinterpret_cast<const char*>(data), qsizetype(length));
        });
        ASSERT_NE(m_transport->openOutput(m_port), nullptr);
    }
    QList<QByteArray> m_peerGot;
};

TEST_F(LoopbackOutput, ShortMessagesGoOutPackedStatusFirst)
{
    EXPECT_TRUE(m_transport->outputData(3, "\x90\x3c\x64"));
    EXPECT_TRUE(m_transport->outputData(2, "\xc1\x05"));
    EXPECT_FALSE(m_transport->outputData(2, "\x10\x20")); // no status: the device refuses it
    // A length of zero is refused even though the buffer holds a status byte. Neither refused call
    // may leave anything at the peer.
    EXPECT_FALSE(m_transport->outputData(0, "\x90"));
    EXPECT_EQ(m_peerGot,
        (QList<QByteArray> { QByteArray::fromHex("903c64"), QByteArray::fromHex("c105") }));
}

TEST_F(LoopbackOutput, LongMessagesOfAnyLengthLeaveWhole)
{
    // Covers the shortest System Exclusive message, a single real-time byte and sizes around and
    // far above 4096. Three rounds make 15 messages, so output headers have to be used again.
    QList<QByteArray> sent { QByteArray::fromHex("f0f7"), QByteArray::fromHex("f8"),
        sysexMessage(4096), sysexMessage(4097), sysexMessage(65536) };
    for (int round = 0; round < 3; ++round) { // more messages than output headers
        for (const QByteArray& m : sent)
            EXPECT_TRUE(m_transport->outputData(int(m.size()), m.constData()));
    }
    EXPECT_EQ(m_peerGot, sent + sent + sent);
}

TEST_F(LoopbackOutput, WithoutAPeerTheOutputComesBackToTheInput)
{
    // With the peer gone, output returns through the input that the base SetUp opened, so the test
    // waits for the reader instead of looking at m_peerGot.
    m_pair->detachPeer();
    QByteArray message = sysexMessage(20000);
    EXPECT_TRUE(m_transport->outputData(int(message.size()), message.constData()));
    EXPECT_TRUE(m_transport->outputData(3, "\x90\x3c\x64"));
    ASSERT_TRUE(waitForMessages(2));
    EXPECT_EQ(
        m_reader.messages(), (QList<QByteArray> { message, QByteArray::fromHex("903c6400") }));
    EXPECT_EQ(m_transport->closeOutput(), 0);
    // The second close finds the output no longer open and returns -1.
    EXPECT_EQ(m_transport->closeOutput(), -1);
    EXPECT_FALSE(m_transport->outputData(3, "\x90\x3c\x64"));
}

} // namespace
