// The device-independent transport: System Exclusive assembly, readers, port lookups and the
// port list record.
#include "CutShortLog.h"
#include "MPPortList.h"
#include "TMIDITransport.h"
#include "TransportLog.h"
#include "TransportTestSupport.h"

#include "win/objbase.h"

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// Name-based ids: the same text gives the same id on each call, so a test can insert a port under
// uuid("in1") and find it again with a second call instead of keeping the id.
QUuid uuid(const char* text)
{
    return QUuid::createUuidV5(QUuid(), QString::fromLatin1(text));
}

// A transport with two readers, driven through its assembler directly.
class Assembler : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_transport = &MIDITransportInstance(nullptr);
        ASSERT_TRUE(m_transport->valid());
        m_transport->registerMIDIobserver(&m_first);
        m_transport->registerMIDIobserver(&m_second);
        // The counts of one message per reader in the tests below hold only because this repeated
        // registration adds nothing; a second entry would hand m_first each message twice.
        m_transport->registerMIDIobserver(&m_first); // registered once
    }
    void TearDown() override { m_transport->Release(); }
    // Calls the base class's read by its qualified name, so an override in a derived transport
    // takes no part. The whole piece must be reported as consumed, even when the assembler drops
    // it.
    void feed(const QByteArray& piece, bool afterStatus = true)
    {
        EXPECT_EQ(m_transport->TMIDITransport::read(
                      int(piece.size()), piece.constData(), afterStatus, false),
            int(piece.size()));
    }

    TMIDITransport* m_transport = nullptr;
    RecordingReader m_first;
    RecordingReader m_second;
};

TEST_F(Assembler, JoinsPiecesIntoOneMessageForEveryReader)
{
    QByteArray message = sysexMessage(30);
    // The pieces are bytes 0 to 9, bytes 10 to 19 and the rest. Readers see nothing until the
    // piece with the closing F7 has arrived, and then one message.
    feed(message.left(10));
    feed(message.mid(10, 10));
    EXPECT_EQ(m_first.count(), 0u);
    feed(message.mid(20));
    for (RecordingReader* reader : { &m_first, &m_second }) {
        ASSERT_EQ(reader->count(), 1u);
        EXPECT_EQ(reader->received()[0].bytes, message);
        EXPECT_TRUE(reader->received()[0].afterStatus);
    }
}

TEST_F(Assembler, HandsAWholeMessageOverWithoutCopying)
{
    QByteArray message = sysexMessage(12);
    feed(message);
    ASSERT_EQ(m_first.count(), 1u);
    // Compares addresses, not bytes: a message that is complete in one piece must reach the reader
    // in the caller's own buffer. A reader can therefore not count on the data outliving the call.
    EXPECT_EQ(m_first.received()[0].data, message.constData());
}

TEST_F(Assembler, APieceWithoutStartIsDroppedOnlyWhenTheFlagSaysSo)
{
    QByteArray tail = QByteArray::fromHex("0102f7");
    // With the flag set, a piece without F0 is dropped when no message is pending. With it clear,
    // 01 02 opens a message and 01 02 F7 closes it, giving 01 02 01 02 F7, and the reader sees the
    // flag as false.
    feed(tail, true);
    EXPECT_EQ(m_first.count(), 0u);
    feed(QByteArray::fromHex("0102"), false); // starts a message
    feed(tail, false);
    ASSERT_EQ(m_first.count(), 1u);
    EXPECT_EQ(m_first.received()[0].bytes, QByteArray::fromHex("01020102f7"));
    EXPECT_FALSE(m_first.received()[0].afterStatus);
}

TEST_F(Assembler, ChannelMessagesPassAtOnceAndLeaveAPendingMessageAlone)
{
    QByteArray message = sysexMessage(20);
    feed(message.left(8));
    // A short message comes as four bytes, padded with a zero. It arrives between the two halves
    // of the long one, so it is handed on first, although the long message began earlier.
    feed(QByteArray::fromHex("903c6400"));
    feed(message.mid(8));
    EXPECT_EQ(m_first.messages(), (QList<QByteArray> { QByteArray::fromHex("903c6400"), message }));
}

TEST_F(Assembler, RealTimeBytesNeverEndUpInsideAMessage)
{
    QByteArray message = sysexMessage(20);
    feed(QByteArray::fromHex("f8000000")); // between messages
    feed(message.left(8));
    // FE arrives while eight bytes are pending. It must be passed on at once and must not close or
    // extend the pending message, which is compared byte for byte at the end.
    feed(QByteArray::fromHex("fe000000")); // between the pieces of one
    feed(message.mid(8));
    EXPECT_EQ(m_first.messages(),
        (QList<QByteArray> {
            QByteArray::fromHex("f8000000"), QByteArray::fromHex("fe000000"), message }));
}

TEST_F(Assembler, SystemCommonBytesJoinAPendingMessageOrAreDropped)
{
    // With nothing pending, F1 is dropped. Between F0 01 02 and F7 the same piece is appended with
    // all four of its bytes, the two zeros included, hence f00102 f1210000 f7.
    feed(QByteArray::fromHex("f1210000"));
    EXPECT_EQ(m_first.count(), 0u);
    feed(QByteArray::fromHex("f00102"));
    feed(QByteArray::fromHex("f1210000"));
    feed(QByteArray::fromHex("f7"));
    EXPECT_EQ(m_first.messages(), QList<QByteArray> { QByteArray::fromHex("f00102f1210000f7") });
}

// A message cut short (no F7) is dropped when the next one begins: the whole one that follows,
// in one piece or in several, reaches the readers as it was sent.
TEST_F(Assembler, AMessageCutShortDoesNotSwallowTheNext)
{
    // Starts a message but holds no F7, so it stays pending until the next F0. The whole message
    // is built with another second argument, so that bytes left over from the cut one would show
    // up in the comparison.
    const QByteArray cut = sysexMessage(20).left(12);
    const QByteArray whole = sysexMessage(16, 1);
    feed(cut);
    feed(whole);
    feed(cut);
    // The second round splits the whole message after six bytes: the F0 in the first piece has to
    // discard the pending bytes, and the second piece has to join the new message.
    feed(whole.left(6));
    feed(whole.mid(6));
    EXPECT_EQ(m_first.messages(), (QList<QByteArray> { whole, whole }));
    EXPECT_EQ(m_second.messages(), (QList<QByteArray> { whole, whole }));
}

// A device that keeps cutting messages short: the first is logged, the others only counted.
TEST_F(Assembler, AFloodOfMessagesCutShortIsLoggedOnceAndCounted)
{
    const QByteArray cut = sysexMessage(20).left(12);
    const QByteArray whole = sysexMessage(16, 1);
    WarningLog log;
    constexpr int kMessages = 60; // a second of such a device
    // Each round leaves a cut message pending and then ends it with a whole one, so 60 rounds give
    // 60 drops and 60 delivered messages.
    for (int i = 0; i < kMessages; ++i) {
        feed(cut);
        feed(whole);
    }
    EXPECT_EQ(m_first.count(), size_t(kMessages));
    EXPECT_EQ(m_transport->cutShort().count(), quint64(kMessages));
    // Checked while the transport is still alive, so that a total written at its end cannot be
    // among these lines.
    EXPECT_EQ(log.linesWith(QStringLiteral("cut short")).size(), 1)
        << log.lines().join(u'\n').toStdString();
}

TEST(CutShortLog, TellsTheFirstAtOnceAndTheCountAtItsEnd)
{
    WarningLog log;
    {
        // The inner block ends this object's life before the last checks, because the total is
        // written on destruction. Of the drops of 12, 30 and 7 bytes, the first is logged with its
        // size and the other two just raise the count to 3.
        TCutShortLog cutShort(lcTransport);
        for (qsizetype bytes : { 12, 30, 7 })
            cutShort.dropped(bytes);
        // An ASSERT, since first() on an empty list is not allowed.
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().startsWith(
            QStringLiteral("a System Exclusive message cut short after 12 bytes is dropped")))
            << log.lines().first().toStdString();
    }
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines().last(), QStringLiteral("3 System Exclusive messages cut short were dropped"));
}

TEST_F(Assembler, NothingReachesTheReadersOnceTerminated)
{
    m_transport->terminate();
    // After terminate, pieces are still reported as consumed, as feed checks, but neither the
    // assembler nor doEvent passes anything to a reader.
    feed(sysexMessage(8));
    feed(QByteArray::fromHex("903c6400"));
    TMIDIEvent event = sysexMessage(8);
    m_transport->doEvent(event);
    EXPECT_EQ(m_first.count(), 0u);
}

TEST_F(Assembler, DoEventHandsTheMessageToEveryReader)
{
    // The event is already a finished message, so it goes to both readers without passing through
    // read.
    TMIDIEvent event = sysexMessage(9);
    m_transport->doEvent(event);
    EXPECT_EQ(m_first.messages(), QList<QByteArray> { event });
    EXPECT_EQ(m_second.messages(), QList<QByteArray> { event });
}

TEST(Transport, CountsReferencesAndOpensNothingWithoutAPort)
{
    TMIDITransport& transport = MIDITransportInstance(nullptr);
    ASSERT_TRUE(transport.valid());
    // A new transport starts with one reference held by its creator: AddRef makes it 2, the first
    // Release 1 and the last one 0. The reference must not be used after that.
    EXPECT_EQ(transport.AddRef(), 2u);
    EXPECT_EQ(transport.Release(), 1u);
    // Without a port accessor nothing can be opened. Closing a direction that is not open returns
    // -1, sending returns false, and the port lookups give zero or a null id.
    EXPECT_EQ(transport.openInput(0), nullptr);
    EXPECT_EQ(transport.openOutput(-1), nullptr);
    EXPECT_EQ(transport.closeInput(), -1);
    EXPECT_EQ(transport.closeOutput(), -1);
    EXPECT_FALSE(transport.outputData(3, "\x90\x3c\x64"));
    EXPECT_EQ(transport.numberOfInputs(), 0);
    EXPECT_EQ(transport.getInpPortDescriptor(1), QUuid());
    EXPECT_EQ(transport.Release(), 0u);
}

TEST(Transport, EachInstanceIsANewTransport)
{
    TMIDITransport& a = MIDITransportInstance(nullptr);
    TMIDITransport& b = MIDITransportInstance(nullptr);
    EXPECT_NE(&a, &b);
    // The two objects have separate reference counts, so each needs its own Release.
    a.Release();
    b.Release();
}

TEST(Transport, MessageLengthsFollowTheStatusTables)
{
    TMIDITransport& t = MIDITransportInstance(nullptr);
    // Both ends of the ranges are tried: 80 to BF and E0 to EF take three bytes, C0 to DF two.
    // Data bytes below 80 count as one, and so does F0, whose real length is not known from the
    // status.
    const std::pair<int, int> cases[] = { { 0x00, 1 }, { 0x7F, 1 }, { 0x80, 3 }, { 0xBF, 3 },
        { 0xC0, 2 }, { 0xDF, 2 }, { 0xE0, 3 }, { 0xEF, 3 }, { 0xF0, 1 }, { 0xF1, 1 }, { 0xF2, 3 },
        { 0xF3, 2 }, { 0xF4, 1 }, { 0xF8, 1 }, { 0xFF, 1 } };
    for (auto [status, length] : cases)
        EXPECT_EQ(t.midi_msg_length(static_cast<unsigned char>(status)), length) << status;
    t.Release();
}

class PortLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The map's values read "number;name" with a suffix for the direction. The entry for in10
        // has a second semicolon and the one for in2 has no name, to cover both edge cases.
        m_ports.inputs.insert(uuid("in1"), "1;Desk<[Inp]>");
        m_ports.inputs.insert(uuid("in10"), "10;Other;part<[Inp]>");
        m_ports.inputs.insert(uuid("in2"), "2;");
        m_ports.outputs.insert(uuid("out1"), "1;Desk<[Out]>");
        m_transport = &MIDITransportInstance(&m_ports);
    }
    // The transport was given the address of m_ports, so it is released here, before the fixture's
    // members are destroyed.
    void TearDown() override { m_transport->Release(); }
    MapAccessor m_ports;
    TMIDITransport* m_transport = nullptr;
};

TEST_F(PortLookups, FriendlyNamesLoseTheirSuffix)
{
    EXPECT_EQ(m_transport->friendlyName(uuid("in1")), "Desk");
    EXPECT_EQ(m_transport->friendlyName(uuid("out1")), "Desk");
    // The name ends at the next semicolon, so "10;Other;part<[Inp]>" gives "Other".
    EXPECT_EQ(m_transport->friendlyName(uuid("in10")), "Other");
    // An empty name falls back to the id as text, just as an unknown id does.
    EXPECT_EQ(m_transport->friendlyName(uuid("in2")), uuid("in2").toString());
    EXPECT_EQ(m_transport->friendlyName(uuid("none")), uuid("none").toString());
}

TEST_F(PortLookups, PortNumbersAndIdsMapBothWays)
{
    EXPECT_EQ(m_transport->getInpDescriptorPort(uuid("in10")), 10);
    // The two directions are looked up separately: an output's id is unknown among the inputs and
    // gives 0.
    EXPECT_EQ(m_transport->getInpDescriptorPort(uuid("out1")), 0);
    EXPECT_EQ(m_transport->getOutDescriptorPort(uuid("out1")), 1);
    EXPECT_EQ(m_transport->getInpPortDescriptor(2), uuid("in2"));
    EXPECT_EQ(m_transport->getOutPortDescriptor(2), QUuid());
    EXPECT_EQ(m_transport->numberOfInputs(), 3);
    EXPECT_EQ(m_transport->numberOfOutputs(), 1);
}

TEST_F(PortLookups, PortListsComeInTextOrderAndAreFilledOnce)
{
    long before = CoTaskMemLiveBlocks();
    MPPortList list { 0, nullptr };
    TMIDITransport::MIDIPorts(&m_ports, false, &list);
    ASSERT_EQ(list.count, 3u);
    // The entries are ordered by their text, not by number: "10;" comes before "1;" because the
    // character 0 sorts before the semicolon, and "2;" comes last.
    EXPECT_EQ(list.entries[0].number, 10u);
    EXPECT_EQ(list.entries[1].number, 1u);
    EXPECT_EQ(list.entries[2].number, 2u);
    EXPECT_EQ(guidToQUuid(list.entries[1].id), uuid("in1"));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(list.entries[0].name)), "Other");
    // In the list a port without a name has an empty string; the fallback to the id belongs to
    // friendlyName.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(list.entries[2].name)), "");
    MPPortEntry* first = list.entries;
    TMIDITransport::MIDIPorts(&m_ports, true, &list); // the record has entries: untouched
    EXPECT_EQ(entriesOf(list), first);
    EXPECT_EQ(list.count, 3u);
    // Freeing also resets the record to no entries, which is what lets the same record be passed
    // to MIDIPorts again below.
    MPPortListFree(&list);
    EXPECT_EQ(CoTaskMemLiveBlocks(), before);

    MapAccessor none;
    TMIDITransport::MIDIPorts(&none, false, &list);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(entriesOf(list), nullptr);
    TMIDITransport::MIDIPorts(nullptr, false, &list);
    EXPECT_EQ(entriesOf(list), nullptr);
}

} // namespace
