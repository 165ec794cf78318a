// The virtual console's bulk traffic: requests answered with packets, dumps taken in and
// acknowledged, library slots cleared, and the fault switches on that traffic.
#include "ConsoleSimTestSupport.h"

#include "BulkBlockDirectory.h"
#include "ConsoleSysEx.h"

#include <QByteArray>

#include <functional>
#include <string>

using namespace zt4r::consolesim;
using namespace zt4r::consolesim::test;
using namespace ConsoleSysEx;

namespace {

// Drives a virtual console with bulk requests, dumps and library commands, and checks what comes
// back and what its memory then holds. Messages are built with the SysEx helpers and delivered one
// at a time; the recorded answers are read back into packets or replies and compared with the
// console's own block images. A second console without a wire supplies images that differ from the
// first one's. Later tests switch on faults or fast mode before sending. Since answers pile up in
// one record, a test clears it before each exchange it wants to judge alone.
constexpr int kScene = 0; // the scene library; its current data is index 512
constexpr int kGeq = 8; // a library without presets
constexpr int kInputEq = 5; // a library with presets

// One message the console sent, read as a bulk packet.
struct Packet {
    bool valid = false; // length and checksum right
    TBulkPacket head;
    QByteArray data;
    int number = -1; // S as it stands on the wire
};

// Any message that is not a bulk dump, or that fails its checks, comes back with valid false and
// no data, so callers can treat both alike. The buffer has room for the largest packet and is cut
// to the length the header reports.
Packet readPacket(const Bytes& b)
{
    Packet p;
    const TMessage m = recognise(b.data(), int(b.size()), false, 0);
    if (m.kind != Kind::BulkDump)
        return p;
    p.number = b.size() > 11 ? b[11] : -1;
    QByteArray data(kMaxPacketData, '\0');
    p.valid = readBulkPacket(m, reinterpret_cast<uint8_t*>(data.data()), int(data.size()), &p.head);
    if (p.valid)
        p.data = data.left(p.head.dataLength);
    return p;
}

// The buffer starts at the full request length and is then cut to the length the builder returns.
Bytes bulkRequest(char code, int index)
{
    Bytes b(kBulkRequestLength);
    b.resize(size_t(buildBulkRequest(b.data(), int(b.size()), 0, code, index)));
    return b;
}

// A block as the editor dumps it: packets of 3556 bytes.
std::vector<Bytes> dumpPackets(char code, int index, const QByteArray& image)
{
    // Rounds up, and an empty image still makes one packet. With 3556 bytes to a packet, 7112
    // bytes give 2 packets and 7113 give 3, the last carrying a single byte.
    const int count = int(qMax<qsizetype>(1, (image.size() + kMaxPacketData - 1) / kMaxPacketData));
    std::vector<Bytes> out;
    for (int p = 0; p < count; ++p) {
        const int offset = p * kMaxPacketData;
        Bytes b(kMaxMessage);
        b.resize(size_t(buildBulkPacket(b.data(), int(b.size()), 0, code, index, count, p,
            reinterpret_cast<const uint8_t*>(image.constData()) + offset,
            int(qMin<qsizetype>(kMaxPacketData, image.size() - offset)))));
        out.push_back(b);
    }
    return out;
}

class ConsoleBulk : public DrivenConsoleTest {
protected:
    // Reads all that has arrived since the last clearGot, in order of arrival.
    std::vector<Packet> packets()
    {
        std::vector<Packet> out;
        for (const Bytes& b : got())
            out.push_back(readPacket(b));
        return out;
    }

    // The data of packets 0 to K in order, or empty when they are not that.
    static QByteArray joined(const std::vector<Packet>& ps)
    {
        // An empty result can mean a broken sequence, no packets at all or one packet without
        // data. Tests that compare it with an image therefore make sure somewhere that the image
        // is not empty.
        QByteArray out;
        for (size_t i = 0; i < ps.size(); ++i) {
            // Each packet has to sit at its own number and announce as many packets as arrived, so
            // a lost, doubled or swapped packet spoils the whole.
            if (!ps[i].valid || ps[i].head.packetNumber != int(i)
                || ps[i].head.packetCount != int(ps.size()))
                return {};
            out += ps[i].data;
        }
        return out;
    }
};

} // namespace

TEST_F(ConsoleBulk, EveryBlockIsAnsweredInOrderedPacketsCutAt3556Bytes)
{
    // The scene's current data, by hand.
    deliver({ 0xF0, 0x43, 0x20, 0x3E, 0x11, 0x4D, 0x04, 0x00, 0xF7 });
    std::vector<Packet> ps = packets();
    // With a single packet, the order and the cut would not be tested at all.
    ASSERT_GT(ps.size(), 1u);
    EXPECT_EQ(joined(ps), m_sim.blockImage(kScene, 512));

    // Goes through the directory up to its end row and asks for each index of each block. A block
    // has two numberings: row->number is the one used on the wire, row->first the one the model
    // uses. The Mixer Setting, for instance, is 513 on the wire and 512 in the model.
    for (const TBulkBlockRow* row = bulkBlockDirectory(BulkBlocks::kProtocol);
         row->kind != BulkBlocks::kEndKind; ++row) {
        for (int i = 0; i < row->count; ++i) {
            SCOPED_TRACE(std::string(row->title) + " " + std::to_string(row->number + i));
            clearGot();
            deliver(bulkRequest(char(row->code), row->number + i));
            ps = packets();
            ASSERT_FALSE(ps.empty());
            // All packets but the last must be full. Writing p + 1 < size avoids subtracting from
            // an unsigned size.
            for (size_t p = 0; p + 1 < ps.size(); ++p)
                EXPECT_EQ(ps[p].data.size(), kMaxPacketData);
            for (const Packet& p : ps) {
                EXPECT_EQ(p.head.code, char(row->code));
                EXPECT_EQ(p.head.index, row->number + i); // the wire index
            }
            // Answered from the block at the model index.
            const QByteArray image = m_sim.blockImage(row->id, row->first + i);
            // An empty image would equal the empty result that joined gives for a broken sequence.
            ASSERT_FALSE(image.isEmpty());
            EXPECT_EQ(joined(ps), image);
        }
    }
}

TEST_F(ConsoleBulk, EntriesTravelWholeOrAsOneEmptyPacket)
{
    // Entry 5 has not been stored yet, and this library has no presets. The console still answers,
    // with a valid packet that carries no data, so the asker can tell an empty entry from silence.
    deliver(bulkRequest('F', 5));
    std::vector<Packet> ps = packets();
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_TRUE(ps[0].valid);
    EXPECT_EQ(ps[0].head.packetCount, 1);
    EXPECT_TRUE(ps[0].data.isEmpty());

    ASSERT_EQ(m_sim.storeLibraryEntry(kGeq, 5), 0);
    clearGot();
    deliver(bulkRequest('F', 5));
    EXPECT_FALSE(m_sim.blockImage(kGeq, 5).isEmpty());
    EXPECT_EQ(joined(packets()), m_sim.blockImage(kGeq, 5));

    // Nothing answers an index past the last entry and below the current data, an index past
    // the current data or a code without a block.
    clearGot();
    for (const Bytes& r : { bulkRequest('F', 400), bulkRequest('F', 520), bulkRequest('Z', 1) })
        deliver(r);
    // deliver waits until the console is idle, so an empty record means that no answer was sent,
    // not that one is still to come.
    EXPECT_TRUE(got().empty());
}

TEST_F(ConsoleBulk, WholeDumpsAreStoredAndEachPacketAcknowledged)
{
    // A console whose current scene differs: its image is dumped into this one.
    ConsoleSimulator other(nullptr);
    other.setValue(1, 0, 0, 0x41424344); // the scene comment
    const QByteArray image = other.blockImage(kScene, 512);
    // If both consoles held the same scene, the comparison after the dump would pass without
    // anything being stored.
    ASSERT_NE(image, m_sim.blockImage(kScene, 512));
    const std::vector<Bytes> dump = dumpPackets('M', 512, image);
    ASSERT_GT(dump.size(), 1u);
    for (const Bytes& p : dump)
        deliver(p);
    EXPECT_EQ(m_sim.blockImage(kScene, 512), image);
    EXPECT_EQ(m_sim.value(1, 0, 0), 0x41424344);
    const std::vector<Reply> replies = readReplies(got());
    ASSERT_EQ(replies.size(), dump.size());
    // k is the number of the last packet, one less than the count. For three packets the replies
    // are RBulkPkt with 512, 2, 0 and with 512, 2, 1, then RBulkRcv with 512 and status 0: the
    // last packet is answered for the whole dump.
    const int k = int(dump.size()) - 1;
    for (int s = 0; s < k; ++s) {
        EXPECT_EQ(replies[size_t(s)].first, "RBulkPkt");
        EXPECT_EQ(replies[size_t(s)].second, "SCENE___");
        EXPECT_EQ(replies[size_t(s)].args, (std::vector<int32_t> { 512, k, s }));
    }
    EXPECT_EQ(replies.back().first, "RBulkRcv");
    EXPECT_EQ(replies.back().args, (std::vector<int32_t> { 512, 0 }));

    // Current data is acknowledged with its model index: the Mixer Setting travels as 513.
    clearGot();
    for (const Bytes& p : dumpPackets('S', 513, m_sim.blockImage(-23, 512)))
        deliver(p);
    // The Mixer Setting fits into one packet, so the closing reply is the only one.
    ASSERT_EQ(readReplies(got()).size(), 1u);
    EXPECT_EQ(readReplies(got())[0].first, "RBulkRcv");
    EXPECT_EQ(readReplies(got())[0].second, "MIXERSET");
    EXPECT_EQ(readReplies(got())[0].args, (std::vector<int32_t> { 512, 0 }));
}

TEST_F(ConsoleBulk, BrokenDumpsAreNotKept)
{
    ConsoleSimulator other(nullptr);
    other.setValue(1, 0, 0, 0x41424344);
    const QByteArray image = other.blockImage(kScene, 512);
    const QByteArray before = m_sim.blockImage(kScene, 512);
    struct Case {
        const char* what;
        std::function<std::vector<Bytes>()> packets;
        bool refused; // answered by a refusal, else not answered at its end
    };
    const Case cases[] = {
        { "an image failing its own checksum",
            [&] {
                QByteArray bad = image;
                // One bit is flipped before the packets are built, so their SysEx checksums are
                // right and just the check of the whole image can fail. That is noticed once all
                // packets are in, which is why this case gets a refusal.
                bad[40] = char(bad[40] ^ 0x01);
                return dumpPackets('M', 512, bad);
            },
            true },
        { "a packet with a wrong SysEx checksum",
            [&] {
                std::vector<Bytes> ps = dumpPackets('M', 512, image);
                // The checksum is the byte before the closing F7. Flipping its lowest bit keeps it
                // below 0x80, so it remains a data byte and the message is still framed correctly.
                ps.back()[ps.back().size() - 2] ^= 0x01;
                return ps;
            },
            false },
        { "packets out of order",
            [&] {
                std::vector<Bytes> ps = dumpPackets('M', 512, image);
                // Packet 1 arrives before packet 0, so the dump never completes and gets no
                // closing reply.
                std::swap(ps[0], ps[1]);
                return ps;
            },
            false },
    };
    // All cases run on the same console, so each one also starts from whatever the broken dump
    // before it left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearGot();
        for (const Bytes& p : c.packets())
            deliver(p);
        EXPECT_EQ(m_sim.blockImage(kScene, 512), before);
        const std::vector<Reply> replies = readReplies(got());
        // A refusal is a closing reply whose status is negative.
        const bool refused = !replies.empty() && replies.back().first == "RBulkRcv"
            && replies.back().args.size() == 2 && replies.back().args[1] < 0;
        EXPECT_EQ(refused, c.refused);
        // Where no refusal is expected, acknowledgements of single packets are all that may
        // arrive. A closing reply with status 0 would fail here, as it would claim that the dump
        // was stored.
        for (const Reply& r : replies)
            EXPECT_TRUE(r.first == "RBulkPkt" || refused);
    }
}

TEST_F(ConsoleBulk, ClearsLibraryEntriesItMay)
{
    // Sends the clear command for one entry and returns its single reply. The reply repeats the
    // three numbers of the command and adds a status, 0 when the entry was cleared.
    auto clear = [&](const char* block, int entry) {
        clearGot();
        deliver(editorFunction("LibClr__", block, { entry, entry, entry }));
        const std::vector<Reply> replies = readReplies(got());
        EXPECT_EQ(replies.size(), 1u);
        return replies.empty() ? Reply() : replies[0];
    };
    ASSERT_EQ(m_sim.storeLibraryEntry(kGeq, 7), 0);
    ASSERT_TRUE(m_sim.libraryEntryUsed(kGeq, 7));
    const Reply cleared = clear("GEQ_____", 7);
    EXPECT_EQ(cleared.first, "RLibClr_");
    EXPECT_EQ(cleared.args, (std::vector<int32_t> { 7, 7, 7, 0 }));
    EXPECT_FALSE(m_sim.libraryEntryUsed(kGeq, 7));
    // A preset stays: the console refuses to clear it.
    ASSERT_TRUE(m_sim.libraryEntryUsed(kInputEq, 1));
    // A negative status reports the refusal, and the entry must still be in use afterwards.
    EXPECT_EQ(clear("INEQ____", 1).args.back(), -5);
    EXPECT_TRUE(m_sim.libraryEntryUsed(kInputEq, 1));
}

// ---- Faults ------------------------------------------------------------------------------------

namespace {

// What arrived for two requests of the current scene (K + 1 = n packets each): the packet
// numbers in arrival order, -1 for a packet that fails its checks.
using Numbers = std::vector<int>;
// The end is not included: inOrder(1, 4) gives 1, 2, 3, and equal bounds give an empty list.
Numbers inOrder(int from, int to)
{
    Numbers out;
    for (int s = from; s < to; ++s)
        out.push_back(s);
    return out;
}
// Joins two lists, so that Numbers { 0 } + inOrder(0, 3) reads 0, 0, 1, 2. The first list is taken
// by value because it is extended.
Numbers operator+(Numbers a, const Numbers& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One fault, how often it acts, its value, and what two requests in a row should bring. The
// expectations are functions of n because the scene's packet count is known only when the test
// runs.
struct FaultCase {
    const char* name;
    Fault fault;
    int times;
    int value;
    // The packet numbers expected after the first and after the second request.
    std::function<Numbers(int n)> first;
    std::function<Numbers(int n)> second;
};

// GoogleTest builds the test's name from this, so the names in the table must be unique and made
// of letters, digits or underscores.
std::string faultName(const ::testing::TestParamInfo<FaultCase>& info)
{
    return info.param.name;
}

// Some faults are spent on answers and some on packets. SilentOnce swallows the whole first
// answer, while DropThree uses up its three turns within that answer, which then starts at packet
// 3. A fault with a count has run out by the second request, so its answer is complete again.
const FaultCase kFaultCases[] = {
    { "SilentOnce", Fault::Silent, 1, 0, [](int) { return Numbers(); },
        [](int n) { return inOrder(0, n); } },
    { "SilentForGood", Fault::Silent, ConsoleSimulator::kForGood, 0, [](int) { return Numbers(); },
        [](int) { return Numbers(); } },
    { "DropOnce", Fault::DropPacket, 1, 0, [](int n) { return inOrder(1, n); },
        [](int n) { return inOrder(0, n); } },
    { "DropThree", Fault::DropPacket, 3, 0, [](int n) { return inOrder(3, n); },
        [](int n) { return inOrder(0, n); } },
    { "DuplicateOnce", Fault::DuplicatePacket, 1, 0,
        [](int n) { return Numbers { 0 } + inOrder(0, n); }, [](int n) { return inOrder(0, n); } },
    { "ReorderOnce", Fault::ReorderPacket, 1, 0,
        [](int n) {
            // The first two packets change places and the rest follow in order: 1, 0, 2, 3 for n =
            // 4.
            return Numbers { 1, 0 } + inOrder(2, n);
        },
        [](int n) { return inOrder(0, n); } },
    { "BadSysExChecksumOnce", Fault::BadSysExChecksum, 1, 0,
        [](int n) { return Numbers { -1 } + inOrder(1, n); }, [](int n) { return inOrder(0, n); } },
    // The answer to the first request leaves when the second arrives, before its own.
    { "StaleOnce", Fault::StaleAcknowledgement, 1, 0, [](int) { return Numbers(); },
        [](int n) { return inOrder(0, n) + inOrder(0, n); } },
    { "WireForGood", Fault::Wire, ConsoleSimulator::kForGood, 200000,
        [](int n) { return inOrder(0, n); }, [](int n) { return inOrder(0, n); } },
};

class ConsoleFaultTable : public ConsoleBulk, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Asks for the current scene once and returns the packet numbers as they arrived.
    Numbers request()
    {
        clearGot();
        deliver(bulkRequest('M', 512));
        Numbers out;
        for (const Packet& p : packets())
            out.push_back(p.valid ? p.head.packetNumber : -1);
        return out;
    }
};

} // namespace

TEST_P(ConsoleFaultTable, ActsOnTheAnswersAsOftenAsSet)
{
    const FaultCase& c = GetParam();
    const int n = int((m_sim.blockImage(kScene, 512).size() + kMaxPacketData - 1) / kMaxPacketData);
    // DropThree needs at least three packets, or its last turn would spill into the second answer.
    // ReorderOnce also needs one after the swapped pair to show that the rest keeps its order.
    ASSERT_GT(n, 2);
    m_sim.setFault(c.fault, c.times, c.value);
    EXPECT_EQ(request(), c.first(n));
    EXPECT_EQ(request(), c.second(n));
    // A fault set for good has no count to run down.
    if (c.times > 0) {
        EXPECT_EQ(m_sim.faultTimesLeft(c.fault), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ConsoleFaultTable, ::testing::ValuesIn(kFaultCases), faultName);

TEST_F(ConsoleBulk, SlowAnswersLeaveAfterWhatTheConsoleSendsMeanwhile)
{
    m_sim.setFault(Fault::Slow, 1, 1500);
    // Uses send rather than deliver, because deliver would wait for the slow answer and the
    // keep-alive could then no longer overtake it.
    ASSERT_TRUE(send(bulkRequest('F', 5)));
    m_sim.sendKeepAlive();
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return got().size() == 2; }, 10000));
    EXPECT_EQ(got()[0], (Bytes { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x7F, 0xF7 }));
    EXPECT_TRUE(readPacket(got()[1]).valid);
}

TEST_F(ConsoleBulk, ImagesWithABadChecksumTravelInSoundPackets)
{
    m_sim.setFault(Fault::BadImageChecksum, 1);
    ConsoleSimulator fresh(nullptr);
    // The fault acts once. The image of round 0 arrives in valid packets but is rejected when
    // loaded into the fresh console; the image of round 1 is accepted with status 0.
    for (int round = 0; round < 2; ++round) {
        clearGot();
        deliver(bulkRequest('M', 512));
        const QByteArray image = joined(packets());
        ASSERT_FALSE(image.isEmpty()); // every packet sound
        EXPECT_EQ(fresh.setBlockImage(kScene, 512, image) == 0, round == 1);
    }
}

TEST_F(ConsoleBulk, RefusedDumpsAreAnsweredWithTheStatusAndNotKept)
{
    ConsoleSimulator other(nullptr);
    other.setValue(1, 0, 0, 0x41424344);
    const QByteArray before = m_sim.blockImage(kScene, 512);
    // The dump itself is in order; the fault alone makes the console refuse it, and its value
    // comes back as the status.
    m_sim.setFault(Fault::Refusal, 1, -11);
    for (const Bytes& p : dumpPackets('M', 512, other.blockImage(kScene, 512)))
        deliver(p);
    EXPECT_EQ(readReplies(got()).back().args, (std::vector<int32_t> { 512, -11 }));
    EXPECT_EQ(m_sim.blockImage(kScene, 512), before);
}

TEST_F(ConsoleBulk, AStaleAcknowledgementLeavesWhenTheRetryArrives)
{
    ConsoleSimulator other(nullptr);
    other.setValue(1, 0, 0, 0x41424344);
    const std::vector<Bytes> dump = dumpPackets('M', 512, other.blockImage(kScene, 512));
    m_sim.setFault(Fault::StaleAcknowledgement, 1);
    // Only packet 0 is sent, and its acknowledgement is held back.
    deliver(dump[0]);
    EXPECT_TRUE(got().empty()); // held past the sender's time-out
    // The retry starts at packet 0: the held acknowledgement goes first.
    deliver(dump[0]);
    const std::vector<Reply> replies = readReplies(got());
    // One reply is the held one and the other answers the retry. Both name packet 0 of the same
    // dump, so their contents cannot tell them apart.
    ASSERT_EQ(replies.size(), 2u);
    for (const Reply& r : replies)
        EXPECT_EQ(r.args, (std::vector<int32_t> { 512, int(dump.size()) - 1, 0 }));
}

// ---- Fast synchronisation and console information ------------------------------------------

namespace {

constexpr int kCodecElement = 460;
constexpr int kCodecActive = 1;

// A codec of the console's and the test's: zlib through Qt.
ConsoleSimulator::FastSyncCodec zlibCodec()
{
    // The first function encodes and the second decodes. Both report failure by an empty result,
    // which is also what qUncompress returns for data it cannot read.
    return { [](const QByteArray& in, QByteArray* out) {
                *out = qCompress(in);
                return !out->isEmpty();
            },
        [](const QByteArray& in, QByteArray* out) {
            *out = qUncompress(in);
            return !out->isEmpty();
        } };
}

} // namespace

TEST_F(ConsoleBulk, FastModePacketsCarryTheFlagAndTravelEncodedWithACodec)
{
    const QByteArray image = m_sim.blockImage(kScene, 512);
    // Fast mode has to be on before the requests, since it decides the packet form they are
    // answered in.
    m_sim.setValue(kCodecElement, kCodecActive, 0, 1);
    // Runs without a codec first and with one last. The order matters: the codec of the last round
    // stays set, and the encoded dump further down needs it.
    for (bool withCodec : { false, true }) {
        SCOPED_TRACE(withCodec ? "with a codec" : "without one");
        m_sim.setFastSyncCodec(withCodec ? zlibCodec() : ConsoleSimulator::FastSyncCodec());
        clearGot();
        deliver(bulkRequest('M', 512));
        QByteArray joinedData;
        int s = 0;
        for (const Bytes& b : got()) {
            QByteArray data(kMaxPacketData, '\0');
            TBulkPacket head;
            bool encoded = false;
            ASSERT_TRUE(readFastBulkPacket(recognise(b.data(), int(b.size()), false, 0),
                reinterpret_cast<uint8_t*>(data.data()), int(data.size()), &head, &encoded));
            EXPECT_EQ(head.packetNumber, s++);
            EXPECT_EQ(encoded, withCodec); // the scene's image shrinks well
            // The rest of the buffer is padding and must not get into the joined image.
            data.truncate(head.dataLength);
            // Each packet is encoded by itself, so it is decoded before it is joined to the
            // others.
            joinedData += encoded ? qUncompress(data) : data;
            // A whole plain packet with its flag is 4080 bytes long.
            if (!encoded && head.dataLength == kMaxPacketData) {
                EXPECT_EQ(b.size(), 4080u);
            }
        }
        EXPECT_EQ(joinedData, image);
    }

    // A dump in fast mode, encoded where that is shorter, is decoded and stored.
    ConsoleSimulator other(nullptr);
    other.setValue(1, 0, 0, 0x41424344);
    const QByteArray changed = other.blockImage(kScene, 512);
    const int count = int((changed.size() + kMaxPacketData - 1) / kMaxPacketData);
    clearGot();
    for (int p = 0; p < count; ++p) {
        // The image is cut into plain pieces first and each piece is then encoded, so offsets
        // always count plain bytes, however short the payload becomes.
        const QByteArray plain = changed.mid(qsizetype(p) * kMaxPacketData, kMaxPacketData);
        const QByteArray packed = qCompress(plain);
        // Encoding is used only where it saves bytes, so a payload never grows beyond the plain
        // piece and always fits into a packet.
        const bool encoded = packed.size() < plain.size();
        const QByteArray& payload = encoded ? packed : plain;
        Bytes b(kMaxMessage);
        b.resize(size_t(buildFastBulkPacket(b.data(), int(b.size()), 0, 'M', 512, count, p, encoded,
            reinterpret_cast<const uint8_t*>(payload.constData()), int(payload.size()))));
        deliver(b);
    }
    EXPECT_EQ(m_sim.blockImage(kScene, 512), changed);
    EXPECT_EQ(readReplies(got()).back().args, (std::vector<int32_t> { 512, 0 }));
}

TEST_F(ConsoleBulk, ConsoleInformationIsAnsweredAsSet)
{
    struct Row {
        int element, parameter;
        int32_t value;
    };
    // Codec type and state, start-up sync and loading status, each in the width the memory
    // gives it.
    const Row rows[] = { { 460, 0, 7 }, { 460, 1, 1 }, { 461, 2, 0x80 }, { 461, 3, 0x01 } };
    // Each value is set directly, read back, and then asked for over the wire, so a mismatch shows
    // whether the memory or the answer is at fault.
    for (const Row& r : rows) {
        m_sim.setValue(r.element, r.parameter, 0, r.value);
        EXPECT_EQ(m_sim.value(r.element, r.parameter, 0), r.value);
        Bytes request(kParameterRequestLength);
        buildParameterRequest(request.data(), int(request.size()), 0, r.element, r.parameter, 0);
        clearGot();
        deliver(request);
        const std::vector<Bytes> answers = got();
        ASSERT_EQ(answers.size(), 1u);
        TParameterMessage answer;
        ASSERT_TRUE(
            readParameter(recognise(answers[0].data(), int(answers[0].size()), false, 0), &answer));
        EXPECT_EQ(answer.element, r.element);
        // The 0x80 in the rows needs more than seven bits. It must come back as 128, neither cut
        // off nor read as a negative number.
        EXPECT_EQ(parameterValue(answer, 0), r.value);
    }
}
