// The virtual console over a virtual port pair, driven from the editor end of the pair.
#include "ConsoleSimTestSupport.h"

#include <atomic>
#include <thread>

using namespace zt4r::consolesim;
using namespace zt4r::consolesim::test;

namespace {

const Bytes kKeepAlive0 = { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x7F, 0xF7 };

} // namespace

TEST_F(ConsoleSimTest, KeepAliveAtStartThenEveryIntervalUntilSilent)
{
    ASSERT_TRUE(m_proxy.isOpen());
    ConsoleSimulator sim(&m_wire);
    sim.setKeepAliveInterval(20);
    sim.start();
    ASSERT_FALSE(got().empty());
    EXPECT_EQ(got().front(), kKeepAlive0);
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return got().size() >= 3; }, 2000));
    for (const Bytes& b : got())
        EXPECT_EQ(b, kKeepAlive0);

    sim.setSilent(true);
    clearGot();
    zt4r::test::processEventsFor(100);
    EXPECT_TRUE(got().empty());
    sim.setSilent(false);
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return !got().empty(); }, 2000));
    sim.stop();
    EXPECT_FALSE(sim.running());
}

TEST_F(ConsoleSimTest, SpeaksOnItsOwnChannel)
{
    ConsoleSimulator sim(&m_wire, 3);
    sim.sendKeepAlive();
    ASSERT_EQ(got().size(), 1u);
    EXPECT_EQ(got()[0], (Bytes { 0xF0, 0x43, 0x13, 0x3E, 0x11, 0x7F, 0xF7 }));
}

TEST_F(ConsoleSimTest, AnswersRequestsFromItsMemory)
{
    ConsoleSimulator sim(&m_wire);
    sim.setValue(50, 0, 3, 100); // input fader, channel 4
    ASSERT_TRUE(
        send({ 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x01, 0x00, 0x32, 0x00, 0x00, 0x00, 0x03, 0xF7 }));
    EXPECT_EQ(sim.receivedCount(ConsoleSysEx::Kind::ParameterRequest), 1);
    // The answer leaves after the request's send has returned.
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return !got().empty(); }, 2000));
    EXPECT_EQ(got()[0],
        (Bytes { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x32, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
            0x00, 0x00, 0x64, 0xF7 }));
    // Requests on another channel, or for an address the memory lacks (element 300 has one
    // channel), are recorded but not answered.
    clearGot();
    ASSERT_TRUE(
        send({ 0xF0, 0x43, 0x31, 0x3E, 0x11, 0x01, 0x00, 0x32, 0x00, 0x00, 0x00, 0x03, 0xF7 }));
    ASSERT_TRUE(
        send({ 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x01, 0x02, 0x2C, 0x00, 0x00, 0x00, 0x03, 0xF7 }));
    ASSERT_TRUE(sim.waitIdle());
    EXPECT_TRUE(got().empty());
    EXPECT_EQ(sim.receivedCount(), 3);
}

TEST_F(ConsoleSimTest, AppliesChangesAndSendsItsOwn)
{
    ConsoleSimulator sim(&m_wire);
    // Input EQ band 1 gain (16 bits, signed), channel 2: -0.1 dB, which the console's rules put
    // on its 0.5 dB steps.
    ASSERT_TRUE(send({ 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x3C, 0x00, 0x0A, 0x00, 0x01, 0x0F,
        0x7F, 0x7F, 0x7F, 0x7F, 0xF7 }));
    ASSERT_TRUE(sim.waitIdle());
    EXPECT_EQ(sim.value(60, 10, 1), -5);
    // A change is not answered; what the rules made of it is.
    EXPECT_EQ(got(),
        (std::vector<Bytes> { { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x3C, 0x00, 0x0A, 0x00,
            0x01, 0x0F, 0x7F, 0x7F, 0x7F, 0x7B, 0xF7 } }));
    clearGot();
    ASSERT_TRUE(send({ 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x3C, 0x00, 0x0A, 0x00, 0x01, 0x0F,
        0x7F, 0x7F, 0x7F, 0x71, 0xF7 })); // -1.5 dB: on a step
    ASSERT_TRUE(sim.waitIdle());
    EXPECT_EQ(sim.value(60, 10, 1), -15);
    EXPECT_TRUE(got().empty());

    sim.sendParameterChange(50, 0, 7, 823);
    EXPECT_EQ(sim.value(50, 0, 7), 823);
    ASSERT_EQ(got().size(), 1u);
    EXPECT_EQ(got()[0],
        (Bytes { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x32, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00,
            0x00, 0x06, 0x37, 0xF7 }));

    clearGot();
    sim.sendParameterBroadcast(60, 10, { 1, 2 });
    ASSERT_EQ(got().size(), 1u);
    EXPECT_EQ(got()[0],
        (Bytes { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x3C, 0x00, 0x0A, 0x00, 0x7E, 0, 0, 0, 0,
            1, 0, 0, 0, 0, 2, 0xF7 }));
    EXPECT_EQ(sim.value(60, 10, 1), 2);
}

TEST_F(ConsoleSimTest, RecordsEverythingAndSurvivesGarbage)
{
    ConsoleSimulator sim(&m_wire);
    ASSERT_TRUE(send({ 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0xF7 })); // cut short
    ASSERT_TRUE(send({ 0xF0, 0x00, 0xF7 }));
    EXPECT_EQ(sim.receivedCount(), 2);
    EXPECT_EQ(sim.receivedCount(ConsoleSysEx::Kind::ParameterChange), 0);
    sim.clearReceived();
    EXPECT_EQ(sim.receivedCount(), 0);
}

TEST_F(ConsoleSimTest, TellsWhichEntriesItHolds)
{
    ConsoleSimulator sim(&m_wire);
    // The GEQ library has no presets: only what is stored here is used.
    for (int e : { 3, 4, 5, 6, 7, 8, 9, 10, 20, 21, 22, 23, 24, 25 })
        ASSERT_EQ(sim.storeLibraryEntry(8, e), 0);
    auto ask = [&](int index) {
        clearGot();
        Bytes request { 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x00 };
        for (const char* n : { "LibExist", "GEQ_____" })
            request.insert(request.end(), n, n + 8);
        request.push_back(uint8_t(index >> 7));
        request.push_back(uint8_t(index & 0x7F));
        request.push_back(0xF7);
        EXPECT_TRUE(send(request));
        EXPECT_TRUE(zt4r::test::waitUntil([&] { return !got().empty(); }, 2000));
        const Bytes answer = got().empty() ? Bytes() : got()[0];
        // 00 "LibExist" block, found, a number, first, last, F7.
        return answer.size() == 30 ? Bytes(answer.begin() + 22, answer.end()) : answer;
    };
    EXPECT_EQ(ask(1), (Bytes { 1, 0, 0, 0, 3, 0, 10, 0xF7 }));
    EXPECT_EQ(ask(11), (Bytes { 1, 0, 0, 0, 20, 0, 25, 0xF7 }));
    EXPECT_EQ(ask(26), (Bytes { 0, 0, 0, 0, 0, 0, 0, 0xF7 }));
}

TEST_F(ConsoleSimTest, SendsFunctionsWholeOrCutShort)
{
    ConsoleSimulator sim(&m_wire);
    const QByteArray whole = sim.sendFunction("ColUnStr", "MIXERSET", { 3 });
    ASSERT_EQ(got().size(), 1u);
    EXPECT_EQ(Bytes(whole.begin(), whole.end()), got()[0]);
    EXPECT_EQ(whole.size(), 25);
    clearGot();
    sim.sendFunction("ColUnStr", "MIXERSET", { 3 }, 10);
    ASSERT_EQ(got().size(), 1u);
    EXPECT_EQ(got()[0].size(), 11u);
    EXPECT_EQ(got()[0].back(), 0xF7);
    EXPECT_TRUE(sim.sendFunction("NoSuch__", "MIXERSET", { 3 }).isEmpty());
}

// A message cut short on the cable (no F7) is dropped when the next one begins; the whole one
// that follows reaches the reader as it was sent.
TEST_F(ConsoleSimTest, AMessageCutShortDoesNotSwallowTheNext)
{
    const QByteArray whole = QByteArray::fromHex("f043103e11010014000200000000000001f7");
    m_pair.inject(whole.left(9) + whole);
    m_pair.inject(whole.left(5) + QByteArray::fromHex("903c64") + whole);
    const Bytes expected(whole.begin(), whole.end());
    EXPECT_EQ(got(), (std::vector<Bytes> { expected, expected }));
}

// A cable that keeps cutting messages short: the first is logged, the others only counted.
TEST_F(ConsoleSimTest, AFloodOfMessagesCutShortIsLoggedOnceAndCounted)
{
    const QByteArray whole = QByteArray::fromHex("f043103e11010014000200000000000001f7");
    zt4r::test::WarningLog log;
    constexpr int kMessages = 60; // a second of such a cable
    for (int i = 0; i < kMessages; ++i)
        m_pair.inject(whole.left(9) + whole);
    ASSERT_EQ(got().size(), size_t(kMessages));
    EXPECT_EQ(m_proxy.cutShort().count(), quint64(kMessages));
    EXPECT_EQ(log.linesWith(QStringLiteral("cut short")).size(), 1)
        << log.lines().join(u'\n').toStdString();
}

TEST(LoopbackPortProxy, AReaderThatWaitsLosesNothing)
{
    zt4r::winmm::VirtualPortPair pair("Virtual console slow reader");
    VirtualPortWire wire(pair);
    std::atomic<bool> open { false };
    std::atomic<int> read { 0 };
    LoopbackPortProxy proxy(pair, [&](const uint8_t*, int) {
        // The first message holds the reader, as a model busy under its lock would.
        while (!open)
            std::this_thread::yield();
        ++read;
    });
    ConsoleSimulator sim(&wire);
    // More messages than the input has buffers.
    constexpr int kMessages = 40;
    for (int i = 0; i < kMessages; ++i)
        sim.sendParameterChange(50, 0, i % 56, i);
    open = true;
    proxy.flush();
    EXPECT_EQ(read, kMessages);
}
