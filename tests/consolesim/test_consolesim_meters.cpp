// The virtual console's meter and time code streams, and its keep-alive when the editor starts
// listening.
#include "ConsoleSimTestSupport.h"

#include "ConsoleMeters.h"
#include "ValueTables.h"
#include "mem_desc_names.h"

using namespace zt4r::consolesim;
using namespace zt4r::consolesim::test;
using namespace std::chrono;

namespace {

// The fader value of 0 dB.
int zeroDbFader()
{
    // Scans upwards and gives the first fader value whose level is exactly 0. A table without one
    // gives -1, which the caller has to check before it writes the value to the memory.
    for (int v = 0; v < ValueTables::kFaderValues; ++v)
        if (ValueTables::faderLevel(v) == 0)
            return v;
    return -1;
}

ConsoleSysEx::TMeterRequest meterRequest(int group, int block)
{
    ConsoleSysEx::TMeterRequest r;
    r.group = group;
    r.block = block;
    r.count = 56;
    return r;
}

ConsoleSysEx::TMeterRequest meterStop()
{
    ConsoleSysEx::TMeterRequest r;
    r.stop = true;
    return r;
}

// The meter data messages among messages: group, block, first and data of each.
struct MeterData {
    int group, block, first;
    QByteArray levels;
};
std::vector<MeterData> meterDataOf(const QList<QByteArray>& messages)
{
    // Runs each message through the simulator's own recogniser and drops the other kinds, so a
    // test can pass everything take() returned. The order of the messages is kept.
    std::vector<MeterData> out;
    for (const QByteArray& m : messages) {
        const ConsoleSysEx::TMessage msg
            = ConsoleSysEx::recognise(m.constData(), int(m.size()), false, 0);
        // The payload starts with group, block and first. A shorter one is skipped, as the level
        // count below, payloadLength - 3, would turn negative.
        if (msg.kind != ConsoleSysEx::Kind::MeterData || msg.payloadLength < 3)
            continue;
        // QByteArray copies the bytes, so the levels stay valid after the message list is gone. A
        // payload of 59 bytes gives 56 levels.
        out.push_back({ msg.payload[0], msg.payload[1], msg.payload[2],
            QByteArray(reinterpret_cast<const char*>(msg.payload + 3), msg.payloadLength - 3) });
    }
    return out;
}

class ConsoleMetersTest : public ::testing::Test {
protected:
    // Declared before m_meters, which is constructed from it: members are initialised in this
    // order.
    ConsoleMemory m_memory;
    ConsoleMeters m_meters { m_memory };
    // The tests pass times computed from this one instant instead of sleeping, so results do not
    // depend on how fast the machine runs.
    ConsoleMeters::Clock::time_point m_t0 = ConsoleMeters::Clock::now();
};

} // namespace

TEST_F(ConsoleMetersTest, AGroupStreamsUntilStoppedOrNotRenewed)
{
    // time_point::max() stands for nothing scheduled. The same value is expected again once the
    // last stream has ended.
    EXPECT_EQ(m_meters.nextDue(), ConsoleMeters::Clock::time_point::max());
    m_meters.request(meterRequest(0, 0), m_t0);
    ASSERT_EQ(m_meters.nextDue(), m_t0);
    const auto first = meterDataOf(m_meters.take(m_t0, 0));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].group, 0);
    EXPECT_EQ(first[0].block, 0);
    EXPECT_EQ(first[0].first, 127);
    EXPECT_EQ(first[0].levels.size(), 56); // one level per input
    // The next message is due one interval after the take, not at once, so a caller that sleeps
    // until nextDue() does not spin.
    EXPECT_EQ(m_meters.nextDue(), m_t0 + milliseconds(ConsoleMeters::kIntervalMs));

    // A renewal keeps it on past the life of the first request; without one it ends.
    m_meters.request(meterRequest(0, 0), m_t0 + milliseconds(8000));
    // This is 100 ms after the first request alone would have ended, but still inside the life of
    // the renewal made at 8000 ms.
    const auto renewed = m_t0 + milliseconds(ConsoleMeters::kRequestLifeMs + 100);
    EXPECT_EQ(meterDataOf(m_meters.take(renewed, 0)).size(), 1u);
    // Exactly the renewal's end: a request is already dead at its last instant, not one tick after
    // it.
    const auto expired = m_t0 + milliseconds(8000 + ConsoleMeters::kRequestLifeMs);
    EXPECT_TRUE(meterDataOf(m_meters.take(expired, 0)).empty());
    EXPECT_EQ(m_meters.nextDue(), ConsoleMeters::Clock::time_point::max());

    // A stop ends every group at once; all blocks come position by position.
    m_meters.request(meterRequest(0, 127), m_t0);
    m_meters.request(meterRequest(1, 2), m_t0);
    // One take serves both groups, in group order. Block 127 asks for all blocks of group 0, so
    // its message carries 9 blocks of 56 levels, 504 in all, while group 1 gives the 16 levels of
    // its single block.
    const auto both = meterDataOf(m_meters.take(m_t0, 0));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].levels.size(), 56 * 9);
    EXPECT_EQ(both[1].levels.size(), 16);
    // The stop names no group, and the take 100 ms later must be empty for both.
    m_meters.request(meterStop(), m_t0);
    EXPECT_TRUE(m_meters.take(m_t0 + milliseconds(100), 0).isEmpty());
}

namespace {

// One meter of a level group at a meter point, with its channel's fader up (0 dB) or down
// (minus infinity) and its on switch: lit or dark.
struct MeterPointCase {
    const char* name;
    int group;
    int block; // the meter point
    bool faderUp;
    bool on;
    bool lit;
};

// Rows for points ahead of the fader and switch keep both off and still expect a signal. Post-on
// rows turn off one of the two at a time, so each is shown to silence the meter by itself.
const MeterPointCase kMeterPointCases[] = {
    { "InputPreHpfWhateverTheFader", 0, kMeterInPreHpf, false, false, true },
    { "InputPreFaderWhateverTheFader", 0, kMeterInPreFader, false, false, true },
    { "InputPostEqWhateverTheFader", 0, kMeterInPostEQ, false, true, true },
    { "InputPostOnWithFaderUpAndOn", 0, kMeterInPostOn, true, true, true },
    { "InputPostOnWithFaderDown", 0, kMeterInPostOn, false, true, false },
    { "InputPostOnWhenOff", 0, kMeterInPostOn, true, false, false },
    { "MixPreAttWhateverTheFader", 1, kMeterOutPreAtt, false, false, true },
    { "MixPreFaderWhateverTheFader", 1, kMeterOutPreFader, false, false, true },
    { "MixPostOnWithFaderUpAndOn", 1, kMeterOutPostOn, true, true, true },
    { "MixPostOnWithFaderDown", 1, kMeterOutPostOn, false, true, false },
    { "MixPostOnWhenOff", 1, kMeterOutPostOn, true, false, false },
    { "MatrixPostOnWithFaderDown", 2, kMeterOutPostOn, false, true, false },
    { "MatrixPostOnWithFaderUpAndOn", 2, kMeterOutPostOn, true, true, true },
    { "StereoPostOnWithFaderDown", 3, kMeterOutPostOn, false, true, false },
    { "StereoPreFaderWhateverTheFader", 3, kMeterOutPreFader, false, false, true },
};

class ConsoleMeterPoints : public ConsoleMetersTest,
                           public ::testing::WithParamInterface<MeterPointCase> { };

} // namespace

// Sets the fader and on switch in the memory and reads the levels straight from blockLevels(),
// with no request or stream involved.
TEST_P(ConsoleMeterPoints, LevelFollowsFaderAndOnOnlyAfterThem)
{
    const MeterPointCase& c = GetParam();
    // The fader and on switch of the group's channels.
    const int elements[][2] = { { kInputFader, kInputOn }, { kMixFader, kMixOn },
        { kMatrixFader, kMatrixOn }, { kStereoFader, kStereoOn } };
    const int zeroDb = zeroDbFader();
    ASSERT_GE(zeroDb, 0);
    constexpr int kChannel = 1;
    // The group number indexes the element table, so its rows must stay in group order: input,
    // mix, matrix, stereo.
    m_memory.setValue(elements[c.group][0], kFader, kChannel, c.faderUp ? zeroDb : 0);
    m_memory.setValue(elements[c.group][1], kChannelOn, kChannel, c.on ? 1 : 0);
    // A lit meter swings around kSignalDb by kSwingDb either way. The bounds are converted with
    // the same levelByte() scale as the levels they are compared with.
    const quint8 floor
        = ConsoleMeters::levelByte(ConsoleMeters::kSignalDb - ConsoleMeters::kSwingDb);
    const quint8 top = ConsoleMeters::levelByte(ConsoleMeters::kSignalDb + ConsoleMeters::kSwingDb);
    const QByteArray now = m_meters.blockLevels(c.group, c.block, m_t0);
    const quint8 level = quint8(now[kChannel]);
    if (c.lit) {
        EXPECT_GE(level, floor);
        EXPECT_LE(level, top);
        // A quarter period later the signal has moved.
        const QByteArray later = m_meters.blockLevels(
            c.group, c.block, m_t0 + milliseconds(ConsoleMeters::kPeriodMs / 4));
        EXPECT_NE(now[kChannel], later[kChannel]);
    } else {
        // A dark meter reads exactly 0, not merely something below the swing.
        EXPECT_EQ(level, 0);
    }
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleMeterPoints, ::testing::ValuesIn(kMeterPointCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleMetersTest, AReductionMeterMovesOnlyWhileItsDynamicsAreOn)
{
    // Despite its name this is a quarter of a period after m_t0.
    const auto half = m_t0 + milliseconds(ConsoleMeters::kPeriodMs / 4);
    for (int block : { int(kMeterInDYN1GR), int(kMeterInDYN2GR) }) {
        // Checked before the block's own dynamics are switched on. In the second pass the first
        // dynamics are still on, so this also shows that they do not move the other meter.
        EXPECT_EQ(m_meters.blockLevels(0, block, m_t0)[0], 127) << block; // no reduction
        m_memory.setValue(
            block == kMeterInDYN1GR ? kInputDynamics1 : kInputDynamics2, kDynaOn, 0, 1);
        const QByteArray a = m_meters.blockLevels(0, block, m_t0);
        const QByteArray b = m_meters.blockLevels(0, block, half);
        // One of the two samples may happen to sit at 127, so it is enough that either shows
        // reduction.
        EXPECT_TRUE(quint8(a[0]) < 127 || quint8(b[0]) < 127) << block;
        EXPECT_NE(a[0], b[0]) << block;
    }
}

TEST_F(ConsoleMetersTest, TimeCodeRunsWhileSwitchedOn)
{
    m_meters.setTimeCode(true, m_t0);
    // 61.5 seconds after the start a single message comes, with the current time: missed ticks are
    // not made up.
    const QList<QByteArray> at = m_meters.take(m_t0 + milliseconds(61500), 0);
    ASSERT_EQ(at.size(), 1);
    const ConsoleSysEx::TMessage m
        = ConsoleSysEx::recognise(at[0].constData(), int(at[0].size()), false, 0);
    ASSERT_EQ(m.kind, ConsoleSysEx::Kind::TimeCodeData);
    ASSERT_EQ(m.payloadLength, 4);
    // 61500 ms is 0 hours, 1 minute, 1 second and 500 ms. The last byte, 15, is half a second at
    // 30 frames a second. The explicit length 4 is needed because the literal begins with a zero
    // byte.
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char*>(m.payload), 4), QByteArray("\x00\x01\x01\x0F", 4));
    m_meters.setTimeCode(false, m_t0);
    EXPECT_TRUE(m_meters.take(m_t0 + milliseconds(61600), 0).isEmpty());
    EXPECT_EQ(m_meters.nextDue(), ConsoleMeters::Clock::time_point::max());
}

TEST_F(ConsoleSimTest, AnswersAMeterRequestOverTheWireAndStopsOnAStop)
{
    ConsoleSimulator sim(&m_wire);
    sim.setStreams(true);
    uint8_t buf[ConsoleSysEx::kMeterRequestLength];
    const int n = ConsoleSysEx::buildMeterRequest(buf, sizeof buf, 0, 0, 127, 56);
    ASSERT_TRUE(send(Bytes(buf, buf + n)));
    // Counts the messages received since the last clearGot(). The size test comes first, so the
    // header bytes of a short message are not read out of bounds.
    auto meterMessages = [&] {
        int count = 0;
        for (const Bytes& b : got())
            count += b.size() > 6 && b[4] == 0x11 && b[5] == 0x21;
        return count;
    };
    // Two messages prove a stream; one could be a single answer to the request.
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return meterMessages() >= 2; }, 5000));
    EXPECT_TRUE(sim.sent().isEmpty()); // the stream stays out of the log
    const int m = ConsoleSysEx::buildMeterStop(buf, sizeof buf, 0);
    ASSERT_TRUE(send(Bytes(buf, buf + m)));
    ASSERT_TRUE(sim.waitIdle());
    // Once the stop is handled, no further data is made: a tick later none has come.
    got();
    // Drops the data that was under way before the stop, so the count below sees just what came
    // after it.
    clearGot();
    ASSERT_TRUE(sim.waitIdle());
    // Three intervals are long enough for a stream still running to show itself.
    zt4r::test::processEventsFor(3 * ConsoleMeters::kIntervalMs);
    EXPECT_EQ(meterMessages(), 0);
}

TEST(ConsoleSimListening, AKeepAliveGoesOutWhenTheEditorStartsListening)
{
    zt4r::winmm::VirtualPortPair pair("Virtual console listening test");
    VirtualPortWire wire(pair);
    ConsoleSimulator sim(&wire);
    sim.setKeepAliveInterval(600000); // the interval alone would not bring one
    sim.start(); // nobody listens yet: this one is lost
    // Guards keepAlives, which the port's callback may change on another thread. Both are declared
    // before the editor, so they outlive its callback.
    QMutex lock;
    int keepAlives = 0;
    LoopbackPortProxy editor(pair, [&](const uint8_t* d, int n) {
        QMutexLocker guard(&lock);
        keepAlives += n == 7 && d[5] == 0x7F;
    });
    ASSERT_TRUE(editor.isOpen());
    EXPECT_TRUE(zt4r::test::waitUntil([&] {
        // Flushed before the mutex is taken: it is not recursive, and a callback running during
        // the flush needs it.
        editor.flush();
        QMutexLocker guard(&lock);
        return keepAlives == 1;
    }));
    sim.stop();
}
