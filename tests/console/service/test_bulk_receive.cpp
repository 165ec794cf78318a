// The receiver of one requested block: which packets it takes, the answers that end a try, and
// that the model changes only when the whole block arrived intact.
#include "ConsoleSysEx.h"
#include "ConsoleTestSupport.h"
#include "RecallTestSupport.h"
#include "TBulkRcvResponseHandler.h"
#include "TTotalRecallTask.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QCoreApplication>

#include <functional>

using namespace zt4r::test;
using namespace ConsoleSysEx;

namespace {

constexpr int kScene = 0; // the scene library; index 512 is the current scene
constexpr int kCurrent = 512;
constexpr short kFaderChannel = 2;

using Packets = std::vector<Bytes>;

// The block cut into packets as a console sends it.
Packets packetsOf(const Bytes& block, char code, int index)
{
    const int count = std::max(1, int((block.size() + kMaxPacketData - 1) / kMaxPacketData));
    Packets out;
    for (int p = 0; p < count; ++p) {
        const size_t from = size_t(p) * kMaxPacketData;
        const int length
            = int(std::min(block.size() - std::min(from, block.size()), size_t(kMaxPacketData)));
        Bytes m(kMaxMessage);
        m.resize(size_t(buildBulkPacket(
            m.data(), kMaxMessage, 0, code, index, count, p, block.data() + from, length)));
        out.push_back(m);
    }
    return out;
}

class BulkReceive : public ::testing::Test {
protected:
    BulkReceive()
    {
        api()->MAPI_setValue(kInputFader, kFader, kFaderChannel, 700, 2031, 0);
        m_image = image();
        api()->MAPI_setValue(kInputFader, kFader, kFaderChannel, 0, 2031, 0);
    }
    ~BulkReceive() override { QCoreApplication::processEvents(); } // deletes the waiters

    IMemAPI* api() const { return m_model.api(); }
    Bytes image() const
    {
        unsigned size = 0;
        api()->MAPI_getBlockData(0, kScene, kCurrent, 0, nullptr, 0, &size);
        Bytes out(size);
        EXPECT_EQ(api()->MAPI_getBlockData(0, kScene, kCurrent, 0, out.data(), size, nullptr), 0);
        return out;
    }
    int fader() const
    {
        return api()->MAPI_getValue(kInputFader, kFader, kFaderChannel, 0, nullptr);
    }
    // Hands every message to a fresh receiver as the dispatcher does; its answer.
    LONG receive(const Packets& messages)
    {
        auto* waiter = new TBulkRcvResponseHandler(
            QStringLiteral("%3:%4:%5"), nullptr, *api(), kCurrent, kCurrent, 'M', kScene);
        for (const Bytes& m : messages)
            waiter->match(m.data() + 5, int(m.size()) - 5); // from the second length byte
        return waiter->wait(nullptr, 0, 0);
    }

    ModelHolder m_model;
    Bytes m_image;
};

} // namespace

TEST_F(BulkReceive, HandWrittenPacketReachesTheStore)
{
    // 80 01 FF as one 'M' 512 packet: length 10, packed 50 00 01 7F, checksum over 11 .. 7F.
    const Bytes golden { 0xF0, 0x43, 0x00, 0x3E, 0x00, 0x0A, 0x11, 0x4D, 0x04, 0x00, 0x00, 0x00,
        0x50, 0x00, 0x01, 0x7F, 0x4E, 0xF7 };
    unsigned char three[] = { 0x80, 0x01, 0xFF };
    ModelHolder other;
    const LONG direct = other.api()->MAPI_setBlockData(kScene, kCurrent, 0, three, 3, true);
    ASSERT_NE(direct, 0); // three bytes are no scene: the store's own refusal comes back
    EXPECT_EQ(receive({ golden }), direct);
}

TEST_F(BulkReceive, WholeBlockInOrderIsStored)
{
    const Packets packets = packetsOf(m_image, 'M', kCurrent);
    ASSERT_GE(packets.size(), 2u) << "the scene should need more than one packet";
    EXPECT_EQ(receive(packets), 0);
    EXPECT_EQ(fader(), 700);
    EXPECT_EQ(image(), m_image);
}

struct ReceiveCase {
    const char* what;
    std::function<Packets(Packets)> mutate;
    LONG answer; // 1460: the try waits on, as for a block that never came
};

class BulkReceiveFaults : public BulkReceive, public ::testing::WithParamInterface<ReceiveCase> { };

TEST_P(BulkReceiveFaults, NothingIsStoredUnlessWholeAndIntact)
{
    const ReceiveCase& c = GetParam();
    const LONG answer = receive(c.mutate(packetsOf(m_image, 'M', kCurrent)));
    EXPECT_EQ(answer, c.answer);
    if (answer != 0) {
        EXPECT_EQ(fader(), 0);
    } else {
        EXPECT_EQ(image(), m_image);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BulkReceiveFaults,
    ::testing::Values(ReceiveCase { "second packet first",
                          [](Packets p) {
                              return Packets { p[1], p[0] };
                          },
                          1460 },
        ReceiveCase { "first packet twice",
            [](Packets p) {
                p.insert(p.begin(), p[0]);
                return p;
            },
            0 },
        ReceiveCase { "last packet missing",
            [](Packets p) { return Packets(p.begin(), p.end() - 1); }, 1460 },
        ReceiveCase { "bad checksum",
            [](Packets p) {
                p[1][p[1].size() - 2] ^= 0x01;
                return p;
            },
            23 },
        ReceiveCase { "corrupt data byte",
            [](Packets p) {
                p[0][100] ^= 0x01;
                return p;
            },
            23 },
        ReceiveCase { "length field beyond the message",
            [](Packets p) {
                p[0][5] += 1;
                return p;
            },
            9 },
        ReceiveCase { "other index",
            [](Packets p) {
                for (Bytes& m : p) {
                    m[9] += 1; // index low byte; the checksum is not looked at before
                }
                return p;
            },
            1460 },
        ReceiveCase { "other block code",
            [](Packets p) {
                for (Bytes& m : p)
                    m[7] = 'S';
                return p;
            },
            1460 },
        ReceiveCase { "packet count changes",
            [](Packets p) {
                p[1][10] += 1; // K of the second packet
                return p;
            },
            1460 },
        ReceiveCase { "a function message between",
            [](Packets p) {
                const Bytes f { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x00, 'R', 'B', 'u', 'l', 'k', 'P',
                    'k', 't', 'S', 'C', 'E', 'N', 'E', '_', '_', '_', 0x04, 0x00, 0x00, 0x00,
                    0xF7 };
                p.insert(p.begin() + 1, f);
                return p;
            },
            0 }),
    [](const auto& info) { return testName(info.param.what); });

TEST_F(BulkReceive, EmptyEntryIsOnePacketWithoutData)
{
    // The current scene stored as scene 5; entry 5 then arrives empty and is cleared.
    Bytes store(m_image);
    ASSERT_EQ(
        api()->MAPI_setBlockData(kScene, 5, 0, store.data(), unsigned(store.size()), true), 0);
    ASSERT_FALSE(entryImage(api(), kScene, 5).isEmpty());
    auto* waiter = new TBulkRcvResponseHandler(
        QStringLiteral("%3:%4:%5"), nullptr, *api(), 5, 5, 'M', kScene);
    Bytes m(32);
    m.resize(size_t(buildBulkPacket(m.data(), 32, 0, 'M', 5, 1, 0, nullptr, 0)));
    waiter->match(m.data() + 5, int(m.size()) - 5); // from the second length byte
    EXPECT_EQ(waiter->wait(nullptr, 0, 0), 0);
    EXPECT_TRUE(entryImage(api(), kScene, 5).isEmpty());
}

namespace {

// The block's packets as a console sends them in fast mode: a flag byte, then the codec's form
// when it is shorter, else the plain data.
Packets fastPacketsOf(const Bytes& block, RunLengthCodec& codec, bool corrupt)
{
    const int count = int((block.size() + kMaxPacketData - 1) / kMaxPacketData);
    Packets out;
    for (int p = 0; p < count; ++p) {
        const size_t from = size_t(p) * kMaxPacketData;
        const unsigned length = unsigned(std::min(block.size() - from, size_t(kMaxPacketData)));
        Bytes payload(2 * kMaxPacketData);
        unsigned encoded = unsigned(payload.size());
        codec.encode(block.data() + from, length, payload.data(), &encoded);
        const bool shorter = encoded < length;
        if (shorter) {
            payload.resize(encoded);
            if (corrupt)
                payload[0] = 0; // a run of length 0 does not decode
        } else {
            payload.assign(block.begin() + long(from), block.begin() + long(from + length));
        }
        Bytes m(kMaxMessage);
        m.resize(size_t(buildFastBulkPacket(m.data(), kMaxMessage, 0, 'M', kCurrent, count, p,
            shorter, payload.data(), int(payload.size()))));
        out.push_back(m);
    }
    return out;
}

} // namespace

TEST_F(BulkReceive, FastModePacketsAreDecodedWithTheCodec)
{
    MapPrefs prefs;
    CodecServices services;
    RunLengthCodec codec;
    services.codec = &codec;
    api()->MAPI_associate(nullptr, &prefs, 0, &services);
    TTotalRecallTask task(nullptr, m_model.model(), false, 0, nullptr, 0, &services.owner);
    ASSERT_EQ(task.codec(), &codec);
    api()->MAPI_setValue(kCodec, kCodecActive, 0, 1, 2031, 0);
    for (bool corrupt : { true, false }) {
        auto* waiter = new TBulkRcvResponseHandler(
            QStringLiteral("%3:%4:%5"), &task, *api(), kCurrent, kCurrent, 'M', kScene);
        for (const Bytes& m : fastPacketsOf(m_image, codec, corrupt))
            waiter->match(m.data() + 5, int(m.size()) - 5);
        EXPECT_EQ(waiter->wait(nullptr, 0, 0), corrupt ? 23 : 0);
        EXPECT_EQ(fader(), corrupt ? 0 : 700);
    }
    EXPECT_GT(codec.decoded, 0);
    api()->MAPI_associate(nullptr, nullptr, 0, nullptr);
}

// Block copy in refuses a block larger than its image with -1 and one without data with -3, in
// a memory block, a library entry and the current data alike.
TEST_F(BulkReceive, BlockCopyInRefusalCodes)
{
    constexpr int kMemoryBlock = -23;
    unsigned memorySize = 0;
    ASSERT_EQ(api()->MAPI_getBlockData(1, kMemoryBlock, kCurrent, 0, nullptr, 0, &memorySize), 0);
    Bytes memory(memorySize + 16);
    ASSERT_EQ(
        api()->MAPI_getBlockData(1, kMemoryBlock, kCurrent, 0, memory.data(), memorySize, nullptr),
        0);
    Bytes scene(m_image);
    scene.resize(m_image.size() + 16);
    const struct {
        const char* what;
        int block;
        int index;
        unsigned char* data;
        unsigned size;
        LONG answer;
    } cases[] = {
        { "memory block without data", kMemoryBlock, kCurrent, nullptr, memorySize, -3 },
        { "memory block of size 0", kMemoryBlock, kCurrent, memory.data(), 0, -3 },
        { "memory block beyond its image", kMemoryBlock, kCurrent, memory.data(), memorySize + 16,
            -1 },
        { "entry without data", kScene, 5, nullptr, unsigned(m_image.size()), -3 },
        { "entry beyond its image", kScene, 5, scene.data(), unsigned(scene.size()), -1 },
        { "current data without data", kScene, kCurrent, nullptr, unsigned(m_image.size()), -3 },
        { "current data of size 0", kScene, kCurrent, scene.data(), 0, -3 },
        { "current data beyond its image", kScene, kCurrent, scene.data(), unsigned(scene.size()),
            -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(api()->MAPI_setBlockData(c.block, c.index, 0, c.data, c.size, true), c.answer)
            << c.what;
}
