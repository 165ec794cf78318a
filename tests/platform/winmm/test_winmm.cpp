// The WinMM-shaped calls over the virtual port pairs: device lists, the input parser and its
// buffers, outputs to the loopback and to a peer.
#include "winmm/MidiBackend.h"
#include "winmm/VirtualMidi.h"
#include "winmm/mmsystem.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <mutex>
#include <thread>
#include <vector>

using zt4r::winmm::VirtualPortPair;

namespace {

// Drives the WinMM-shaped MIDI calls against virtual port pairs, so no hardware is needed. Bytes
// enter through inject() or through an output looped back to the input, are cut into short
// messages and queued buffers, and reach Collector, whose labelled entries are compared with an
// expected list. OpenInput owns the input and its buffers, InputParser runs it over a table of
// byte streams, and PairOutput adds the output side. A buffer is prepared and then added, and the
// input has to be started before bytes count; reset and unprepare come before close.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The seed shifts the filler so that two senders can be told apart: seed 1 begins F0 08 0F, seed 2
// begins F0 09 10. The length must be at least 2, for the start and end bytes.
QByteArray sysex(int length, int seed = 0)
{
    QByteArray out(length, '\0');
    out[0] = char(0xF0);
    for (int i = 1; i < length - 1; ++i)
        out[i] = char((i * 7 + seed) & 0x7F);
    out[length - 1] = char(0xF7);
    return out;
}

// What the input callback was given, in order: "D" + short message bytes or "L" + buffer.
struct Collector {
    // Guards both lists, since one test reads them from a second thread while inject() is still
    // delivering.
    std::mutex lock;
    std::vector<QByteArray> events;
    // Headers handed back and not yet queued again. The pointers are borrowed; the fixture owns
    // the headers.
    std::vector<MIDIHDR*> returned;

    static void callback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR)
    {
        auto* self = reinterpret_cast<Collector*>(instance);
        std::lock_guard<std::mutex> guard(self->lock);
        if (message == MIM_DATA) {
            QByteArray e("D");
            DWORD value = DWORD(p1);
            int status = value & 0xFF;
            // The callback gets no length, so it is worked out from the status byte. Real-time
            // messages and F6 have one byte; C0 to DF, F1 and F3 have two; the rest have three.
            int n = status >= 0xF8 || status == 0xF6                                    ? 1
                : (status >= 0xC0 && status < 0xE0) || status == 0xF1 || status == 0xF3 ? 2
                                                                                        : 3;
            // Unpacks from the lowest byte up: 0x643C90 gives 90, 3C, 64.
            for (int i = 0; i < n; ++i)
                e.append(char(value >> (8 * i)));
            self->events.push_back(e);
        } else if (message == MIM_LONGDATA) {
            auto* header = reinterpret_cast<MIDIHDR*>(p1);
            // By the time the callback runs, the header must already be marked done and out of the
            // queue, so that it may be queued again.
            EXPECT_TRUE(header->dwFlags & MHDR_DONE);
            EXPECT_FALSE(header->dwFlags & MHDR_INQUEUE);
            // Takes the recorded bytes and not the buffer's full length, because a message may end
            // before the buffer is full.
            self->events.push_back("L" + QByteArray(header->lpData, int(header->dwBytesRecorded)));
            self->returned.push_back(header);
        }
    }
    // Empties the list as it returns it, so a later call shows just what has arrived since.
    std::vector<QByteArray> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::exchange(events, {});
    }
};

// A virtual pair with its input open, started, and count buffers of size bytes queued.
class OpenInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Leaves the machine's own ports out of the device lists, so the tests do not depend on
        // what is plugged in. The setting is shared by the whole process, and TearDown turns it
        // back on.
        zt4r::winmm::setSystemPortsListed(false);
        m_pair = std::make_unique<VirtualPortPair>(QStringLiteral("Loop A"));
        ASSERT_EQ(midiInOpen(&m_in, UINT(m_pair->inputDevice()),
                      reinterpret_cast<DWORD_PTR>(&Collector::callback),
                      reinterpret_cast<DWORD_PTR>(&m_got), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
    }
    void TearDown() override
    {
        // The handle is null when opening failed or when a test has closed the input itself.
        if (m_in) {
            // Without the reset, buffers still queued would make unprepare and close answer
            // MIDIERR_STILLPLAYING.
            midiInReset(m_in);
            for (auto& h : m_headers)
                midiInUnprepareHeader(m_in, h.get(), sizeof(MIDIHDR));
            EXPECT_EQ(midiInClose(m_in), MMSYSERR_NOERROR);
        }
        m_pair.reset();
        zt4r::winmm::setSystemPortsListed(true);
    }
    MIDIHDR* newHeader(DWORD size)
    {
        // The queue keeps raw pointers to header and data, so neither may move. When m_buffers
        // grows, its inner vectors are moved but keep their storage, and the headers are allocated
        // one by one.
        m_buffers.emplace_back(size, '\0');
        auto header = std::make_unique<MIDIHDR>();
        *header = MIDIHDR {};
        header->lpData = m_buffers.back().data();
        header->dwBufferLength = size;
        m_headers.push_back(std::move(header));
        return m_headers.back().get();
    }
    void queueBuffers(int count, DWORD size)
    {
        for (int i = 0; i < count; ++i) {
            MIDIHDR* h = newHeader(size);
            ASSERT_EQ(midiInPrepareHeader(m_in, h, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
            ASSERT_EQ(midiInAddBuffer(m_in, h, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        }
    }
    // Puts every returned buffer back in the queue.
    void requeue()
    {
        // The list is taken under the lock, but the buffers are added after it is released: adding
        // one can let waiting data through, and the callback needs the same lock. The headers are
        // still prepared, so adding is enough.
        std::vector<MIDIHDR*> back;
        {
            std::lock_guard<std::mutex> guard(m_got.lock);
            back = std::exchange(m_got.returned, {});
        }
        for (MIDIHDR* h : back)
            ASSERT_EQ(midiInAddBuffer(m_in, h, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }

    std::unique_ptr<VirtualPortPair> m_pair;
    HMIDIIN m_in = nullptr;
    Collector m_got;
    std::vector<std::vector<char>> m_buffers;
    std::vector<std::unique_ptr<MIDIHDR>> m_headers;
};

struct ParserCase {
    const char* name;
    std::vector<QByteArray> pieces; // injected one after the other
    // Written as Collector records them: "D" and the bytes of a short message, or "L" and the
    // content of a buffer.
    std::vector<QByteArray> expected;
};

// GoogleTest finds this overload by argument lookup and shows a failing case by its name instead
// of raw bytes.
void PrintTo(const ParserCase& c, std::ostream* os)
{
    *os << c.name;
}

class InputParser : public OpenInput, public ::testing::WithParamInterface<ParserCase> { };

TEST_P(InputParser, TurnsTheByteStreamIntoShortMessagesAndBuffers)
{
    queueBuffers(8, 8); // small buffers, so that long messages span several
    ASSERT_EQ(midiInStart(m_in), MMSYSERR_NOERROR);
    for (const QByteArray& piece : GetParam().pieces)
        m_pair->inject(piece);
    // Nothing waits here, so the messages must have been delivered by the time inject() returns.
    EXPECT_EQ(m_got.take(), GetParam().expected);
}

// After 90 3C 64, the bytes 3E 00 reuse status 90. A 20-byte System Exclusive message fills
// buffers with 8, 8 and 4 bytes. Real-time bytes are reported at once, ahead of the message they
// interrupt, and leave it and the running status intact. In the last case 10 20 F7 has no start
// and is dropped; F2 takes two data bytes and leaves no running status, so the final 03 is dropped
// too.
const ParserCase kParserCases[] = {
    { "note_and_program", { bytes({ 0x90, 0x3C, 0x64, 0xC1, 0x05 }) },
        { "D" + bytes({ 0x90, 0x3C, 0x64 }), "D" + bytes({ 0xC1, 0x05 }) } },
    { "running_status", { bytes({ 0x90, 0x3C, 0x64, 0x3E, 0x00 }) },
        { "D" + bytes({ 0x90, 0x3C, 0x64 }), "D" + bytes({ 0x90, 0x3E, 0x00 }) } },
    { "message_split_across_deliveries", { bytes({ 0xB0, 0x07 }), bytes({ 0x7F }) },
        { "D" + bytes({ 0xB0, 0x07, 0x7F }) } },
    { "sysex_in_one_buffer", { bytes({ 0xF0, 0x43, 0x10, 0x3E, 0xF7 }) },
        { "L" + bytes({ 0xF0, 0x43, 0x10, 0x3E, 0xF7 }) } },
    { "sysex_pieces_fill_one_buffer",
        { bytes({ 0xF0, 0x43 }), bytes({ 0x10 }), bytes({ 0x3E, 0xF7 }) },
        { "L" + bytes({ 0xF0, 0x43, 0x10, 0x3E, 0xF7 }) } },
    { "sysex_longer_than_a_buffer", { sysex(20) },
        { "L" + sysex(20).left(8), "L" + sysex(20).mid(8, 8), "L" + sysex(20).mid(16) } },
    { "real_time_inside_sysex_comes_first", { bytes({ 0xF0, 0x43, 0xF8, 0x10, 0xFE, 0xF7 }) },
        { "D" + bytes({ 0xF8 }), "D" + bytes({ 0xFE }), "L" + bytes({ 0xF0, 0x43, 0x10, 0xF7 }) } },
    { "real_time_keeps_running_status", { bytes({ 0x90, 0x3C, 0xF8, 0x64 }) },
        { "D" + bytes({ 0xF8 }), "D" + bytes({ 0x90, 0x3C, 0x64 }) } },
    { "status_ends_an_unterminated_sysex", { bytes({ 0xF0, 0x01, 0x02, 0x80, 0x3C, 0x00 }) },
        { "L" + bytes({ 0xF0, 0x01, 0x02 }), "D" + bytes({ 0x80, 0x3C, 0x00 }) } },
    { "system_common", { bytes({ 0xF1, 0x21, 0xF2, 0x10, 0x20, 0xF3, 0x05, 0xF6 }) },
        { "D" + bytes({ 0xF1, 0x21 }), "D" + bytes({ 0xF2, 0x10, 0x20 }),
            "D" + bytes({ 0xF3, 0x05 }), "D" + bytes({ 0xF6 }) } },
    { "stray_data_and_end_dropped", { bytes({ 0x10, 0x20, 0xF7, 0xF2, 0x01, 0x02, 0x03 }) },
        { "D" + bytes({ 0xF2, 0x01, 0x02 }) } },
};

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, InputParser, ::testing::ValuesIn(kParserCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenInput, DropsEverythingUntilStartedAndAfterStop)
{
    queueBuffers(2, 16);
    // Buffers are queued, but the input has not been started, so the note is lost and not kept for
    // later.
    m_pair->inject(bytes({ 0x90, 0x3C, 0x64 }));
    EXPECT_TRUE(m_got.take().empty());
    midiInStart(m_in);
    m_pair->inject(bytes({ 0xF0, 0x01 }));
    // Stopping gives back the buffer being filled, with what it holds; the empty one stays.
    ASSERT_EQ(midiInStop(m_in), MMSYSERR_NOERROR);
    EXPECT_EQ(m_got.take(), std::vector<QByteArray> { "L" + bytes({ 0xF0, 0x01 }) });
    m_pair->inject(bytes({ 0x02, 0xF7, 0x90, 0x3C, 0x64 }));
    EXPECT_TRUE(m_got.take().empty());
    // Started again, the cut message is not continued.
    midiInStart(m_in);
    // 02 and F7 belong to the message cut by the stop and are dropped. F0 05 F7 then starts afresh
    // in the second buffer.
    m_pair->inject(bytes({ 0x02, 0xF7, 0xF0, 0x05, 0xF7 }));
    EXPECT_EQ(m_got.take(), std::vector<QByteArray> { "L" + bytes({ 0xF0, 0x05, 0xF7 }) });
}

TEST_F(OpenInput, ResetGivesBackEveryBufferAndCloseWaitsForThem)
{
    queueBuffers(3, 16);
    midiInStart(m_in);
    // A queued buffer can be neither unprepared nor abandoned by closing; both calls are refused
    // and change nothing.
    EXPECT_EQ(
        midiInUnprepareHeader(m_in, m_headers[0].get(), sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiInClose(m_in), MIDIERR_STILLPLAYING);
    ASSERT_EQ(midiInReset(m_in), MMSYSERR_NOERROR);
    // The input received no bytes, so these are three empty entries, one for each buffer.
    EXPECT_EQ(m_got.take().size(), 3u);
    for (auto& h : m_headers) {
        // Comparing the whole value, not single bits, also proves that the in-queue flag is gone.
        // The prepared flag stays, so the header could be queued again.
        EXPECT_EQ(h->dwFlags, MHDR_DONE | MHDR_PREPARED);
        EXPECT_EQ(h->dwBytesRecorded, 0u);
    }
}

TEST_F(OpenInput, RefusesHeadersThatAreNotReady)
{
    MIDIHDR* h = newHeader(16);
    EXPECT_EQ(midiInAddBuffer(m_in, h, sizeof(MIDIHDR)), MIDIERR_UNPREPARED);
    // A structure size one byte short is refused.
    EXPECT_EQ(midiInPrepareHeader(m_in, h, sizeof(MIDIHDR) - 1), MMSYSERR_INVALPARAM);
    ASSERT_EQ(midiInPrepareHeader(m_in, h, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInAddBuffer(m_in, h, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    // The header is already in the queue and must not enter it twice.
    EXPECT_EQ(midiInAddBuffer(m_in, h, sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);
    // Has neither a data pointer nor a length, so there is nothing to prepare.
    MIDIHDR empty {};
    EXPECT_EQ(midiInPrepareHeader(m_in, &empty, sizeof(MIDIHDR)), MMSYSERR_INVALPARAM);
}

TEST_F(OpenInput, SysexWaitsForTheReaderToQueueABuffer)
{
    // One buffer of 4 bytes has to carry a 7-byte message: 4 bytes at first, then the remaining 3
    // in the same buffer.
    queueBuffers(1, 4);
    midiInStart(m_in);
    // The first buffer fills up; the rest of the message waits until it is queued again.
    std::thread reader([this] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> guard(m_got.lock);
            // Leaving the loop also ends the guard's scope. That matters because requeue() locks
            // the same mutex.
            if (!m_got.returned.empty())
                break;
        }
        requeue();
    });
    // The buffer is put back by the other thread, so it returns even while this call is still
    // waiting for room.
    m_pair->inject(sysex(7));
    reader.join();
    EXPECT_EQ(
        m_got.take(), (std::vector<QByteArray> { "L" + sysex(7).left(4), "L" + sysex(7).mid(4) }));
}

TEST(VirtualDevices, AreListedInCreationOrderAndVanishWithTheirPair)
{
    zt4r::winmm::setSystemPortsListed(false);
    // Positions are counted from here, so the test holds whatever number of devices is already
    // listed.
    UINT before = midiInGetNumDevs();
    // Held by pointer so that it can be destroyed halfway through, while the second pair lives on.
    auto first = std::make_unique<VirtualPortPair>(QStringLiteral("Console A"));
    VirtualPortPair second(QStringLiteral("A name far longer than thirty-one units"));
    ASSERT_EQ(midiInGetNumDevs(), before + 2);
    ASSERT_EQ(midiOutGetNumDevs(), before + 2);
    EXPECT_EQ(second.inputDevice(), first->inputDevice() + 1);

    MIDIINCAPSW in;
    ASSERT_EQ(midiInGetDevCapsW(UINT_PTR(first->inputDevice()), &in, sizeof in), MMSYSERR_NOERROR);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(in.szPname)), "Console A");
    MIDIOUTCAPSW out;
    ASSERT_EQ(
        midiOutGetDevCapsW(UINT_PTR(second.outputDevice()), &out, sizeof out), MMSYSERR_NOERROR);
    // A device name is cut to leave room for the terminating zero within MAXPNAMELEN units.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(out.szPname)),
        QString("A name far longer than thirty-one units").left(MAXPNAMELEN - 1));
    // The two pairs take the numbers before and before + 1, so before + 2 is one past the end.
    EXPECT_EQ(midiInGetDevCapsW(before + 2, &in, sizeof in), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(midiInGetDevCapsW(0, &in, sizeof in - 1), MMSYSERR_INVALPARAM);

    first.reset();
    EXPECT_EQ(midiInGetNumDevs(), before + 1);
    // Device numbers are positions and not fixed ids: with the first pair gone, the second moves
    // down by one. A number has to be asked for again after pairs change.
    EXPECT_EQ(second.inputDevice(), int(before));
    HMIDIIN none = nullptr;
    EXPECT_EQ(midiInOpen(&none, before + 1, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(none, nullptr);
    zt4r::winmm::setSystemPortsListed(true);
}

TEST(VirtualDevices, HandlesThatAreNotOpenAreRefused)
{
    // No such handle was ever opened. The calls must recognise that by looking it up, since using
    // 0x1234 as a pointer could not yield an error code.
    auto* bogusIn = reinterpret_cast<HMIDIIN>(0x1234);
    auto* bogusOut = reinterpret_cast<HMIDIOUT>(0x1234);
    EXPECT_EQ(midiInStart(bogusIn), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiInClose(bogusIn), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutShortMsg(bogusOut, 0x643C90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutClose(nullptr), MMSYSERR_INVALHANDLE);
    HMIDIIN in = nullptr;
    // No pair is created here, so device 0 may not exist; the unknown callback flag has to be
    // reported ahead of that.
    EXPECT_EQ(midiInOpen(&in, 0, 0, 0, 0x00050000u), MMSYSERR_INVALFLAG);
}

// The output of a pair: back to its own input, or to a peer.
class PairOutput : public OpenInput {
protected:
    void SetUp() override
    {
        // The base goes first because it creates the pair whose output is opened here. TearDown
        // runs the other way round and closes the output before the pair goes.
        OpenInput::SetUp();
        ASSERT_EQ(midiOutOpen(&m_out, UINT(m_pair->outputDevice()), 0, 0, CALLBACK_NULL),
            MMSYSERR_NOERROR);
    }
    void TearDown() override
    {
        if (m_out) {
            EXPECT_EQ(midiOutClose(m_out), MMSYSERR_NOERROR);
        }
        OpenInput::TearDown();
    }
    // Takes its own copy of the message because the header needs a writable pointer.
    MMRESULT sendLong(QByteArray message)
    {
        MIDIHDR h {};
        h.lpData = message.data();
        h.dwBufferLength = DWORD(message.size());
        // The first attempt is made before preparing, and has to be refused.
        EXPECT_EQ(midiOutLongMsg(m_out, &h, sizeof h), MIDIERR_UNPREPARED);
        EXPECT_EQ(midiOutPrepareHeader(m_out, &h, sizeof h), MMSYSERR_NOERROR);
        MMRESULT result = midiOutLongMsg(m_out, &h, sizeof h);
        // The header must be done when the call returns, even if sending failed. That is what
        // allows it and the data to be locals.
        EXPECT_TRUE(h.dwFlags & MHDR_DONE);
        EXPECT_EQ(midiOutUnprepareHeader(m_out, &h, sizeof h), MMSYSERR_NOERROR);
        return result;
    }
    HMIDIOUT m_out = nullptr;
};

TEST_F(PairOutput, LoopsBackToTheInput)
{
    queueBuffers(4, 64);
    midiInStart(m_in);
    EXPECT_EQ(midiOutShortMsg(m_out, 0x00643C90), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(m_out, 0x000000F8), MMSYSERR_NOERROR);
    // The lowest byte, 0x10, is a data byte. Short messages need a status there; running status is
    // not accepted on this side.
    EXPECT_EQ(midiOutShortMsg(m_out, 0x00000010), MMSYSERR_INVALPARAM);
    EXPECT_EQ(sendLong(sysex(10)), MMSYSERR_NOERROR);
    EXPECT_EQ(m_got.take(),
        (std::vector<QByteArray> {
            "D" + bytes({ 0x90, 0x3C, 0x64 }), "D" + bytes({ 0xF8 }), "L" + sysex(10) }));
}

TEST_F(PairOutput, APeerGetsEveryMessageWholeInPlaceOfTheInput)
{
    queueBuffers(4, 64);
    midiInStart(m_in);
    std::vector<QByteArray> peerGot;
    m_pair->attachPeer([&](const unsigned char* data, size_t length) {
        peerGot.push_back(QByteArray(reinterpret_cast<const char*>(data), int(length)));
        // The peer answers on the pair's input, as a console would.
        m_pair->inject(bytes({ 0xF0, 0x7E, 0xF7 }));
    });
    QByteArray large = sysex(65536);
    // 0x0005C1 is C1 05, a two-byte message, and the peer must get exactly two bytes without the
    // unused zero.
    EXPECT_EQ(midiOutShortMsg(m_out, 0x0005C1), MMSYSERR_NOERROR);
    EXPECT_EQ(sendLong(large), MMSYSERR_NOERROR);
    EXPECT_EQ(peerGot, (std::vector<QByteArray> { bytes({ 0xC1, 0x05 }), large }));
    // These are the peer's two replies. Had the sent messages been looped back as well, there
    // would be four.
    EXPECT_EQ(m_got.take().size(), 2u);

    m_pair->detachPeer();
    // With the peer detached, the same message goes to the pair's own input again, and the peer's
    // list stays at two.
    EXPECT_EQ(midiOutShortMsg(m_out, 0x0005C1), MMSYSERR_NOERROR);
    EXPECT_EQ(peerGot.size(), 2u);
    EXPECT_EQ(m_got.take(), std::vector<QByteArray> { "D" + bytes({ 0xC1, 0x05 }) });
}

TEST_F(PairOutput, SendingToAVanishedPairFails)
{
    HMIDIOUT out = m_out;
    m_pair->attachPeer(
        [](const unsigned char*, size_t) { ADD_FAILURE() << "the peer went with its pair"; });
    midiInReset(m_in);
    EXPECT_EQ(midiInClose(m_in), MMSYSERR_NOERROR);
    // Tells TearDown that the input is already closed.
    m_in = nullptr;
    m_pair.reset();
    // The output handle outlives its pair: sending reports a missing device, and TearDown still
    // expects closing it to succeed.
    EXPECT_EQ(midiOutShortMsg(out, 0x00643C90), MIDIERR_NODEVICE);
    EXPECT_EQ(sendLong(sysex(6)), MIDIERR_NODEVICE);
}

TEST(VirtualDevices, ConcurrentSendersNeverInterleaveInsideAMessage)
{
    zt4r::winmm::setSystemPortsListed(false);
    VirtualPortPair pair(QStringLiteral("Shared"));
    Collector got;
    HMIDIIN in = nullptr;
    ASSERT_EQ(
        midiInOpen(&in, UINT(pair.inputDevice()), reinterpret_cast<DWORD_PTR>(&Collector::callback),
            reinterpret_cast<DWORD_PTR>(&got), CALLBACK_FUNCTION),
        MMSYSERR_NOERROR);
    // 64 buffers are more than the 60 messages, so no sender has to wait for one, and 256 bytes
    // hold any 100-byte message whole.
    std::vector<std::vector<char>> buffers(64, std::vector<char>(256));
    std::vector<MIDIHDR> headers(64);
    for (int i = 0; i < 64; ++i) {
        headers[i] = MIDIHDR {};
        headers[i].lpData = buffers[i].data();
        headers[i].dwBufferLength = 256;
        midiInPrepareHeader(in, &headers[i], sizeof(MIDIHDR));
        midiInAddBuffer(in, &headers[i], sizeof(MIDIHDR));
    }
    midiInStart(in);
    // Two threads, 30 whole messages each: every buffer holds one whole message of one thread.
    auto send = [&](int seed) {
        for (int i = 0; i < 30; ++i)
            pair.inject(sysex(100, seed));
    };
    std::thread a(send, 1), b(send, 2);
    a.join();
    b.join();
    // Taken before the reset below, which hands back the four unused buffers and would add an
    // empty entry for each.
    std::vector<QByteArray> events = got.take();
    ASSERT_EQ(events.size(), 60u);
    // Bytes of both threads mixed in one buffer would match neither seed's message.
    for (const QByteArray& e : events)
        EXPECT_TRUE(e == "L" + sysex(100, 1) || e == "L" + sysex(100, 2));
    midiInReset(in);
    for (auto& h : headers)
        midiInUnprepareHeader(in, &h, sizeof(MIDIHDR));
    EXPECT_EQ(midiInClose(in), MMSYSERR_NOERROR);
    zt4r::winmm::setSystemPortsListed(true);
}

} // namespace
