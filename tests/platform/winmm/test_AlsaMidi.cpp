// The ALSA sequencer backend: the event translation (runs everywhere), and the machine's ports
// end to end (runs only where a sequencer exists).
#include "winmm/AlsaMidi.h"
#include "winmm/mmsystem.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>

#include <mutex>
#include <vector>

#include <poll.h>

using namespace zt4r::winmm;

namespace {

// Checks that MIDI bytes survive the way into and out of ALSA sequencer events. The AlsaEvents
// tests need no sequencer: they run the encoder and forwardEvent on data built in memory. The
// AlsaPorts fixture opens a sequencer client of its own, finds it by name among the WinMM devices
// and passes messages in both directions. Long messages come from a generator that puts patterned
// filler between the start byte 0xF0 and the end byte 0xF7.
QByteArray sysex(int length)
{
    QByteArray out(length, '\0');
    out[0] = char(0xF0);
    // The mask keeps the filler below 0x80, because a higher byte would read as a status byte. At
    // i = 26 the product is 130, which is stored as 2.
    for (int i = 1; i < length - 1; ++i)
        out[i] = char((i * 5) & 0x7F);
    out[length - 1] = char(0xF7);
    return out;
}

// Joins all bytes but counts the calls apart, so a test can check both the content and how many
// deliveries it took.
struct ByteSink final : InputSink {
    QByteArray got;
    int calls = 0;
    void receive(const unsigned char* data, size_t length) override
    {
        got.append(reinterpret_cast<const char*>(data), qsizetype(length));
        ++calls;
    }
};

struct EncodedEvent {
    int type;
    QByteArray sysex;
};

std::vector<EncodedEvent> encode(alsa::EventEncoder& encoder, const QByteArray& bytes)
{
    std::vector<EncodedEvent> events;
    encoder.encode(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
        [&](snd_seq_event_t& e) {
            EncodedEvent out { e.type, {} };
            // A System Exclusive event holds just a pointer and a length, so the bytes are copied
            // while the callback is running.
            if (e.type == SND_SEQ_EVENT_SYSEX)
                out.sysex
                    = QByteArray(static_cast<const char*>(e.data.ext.ptr), int(e.data.ext.len));
            events.push_back(out);
            return true;
        });
    return events;
}

TEST(AlsaEvents, OutgoingSysexLeavesWholeInPieces)
{
    alsa::EventEncoder encoder;
    ASSERT_TRUE(encoder.valid());
    QByteArray message = sysex(65536);
    std::vector<EncodedEvent> events = encode(encoder, message);
    QByteArray joined;
    for (const EncodedEvent& e : events) {
        ASSERT_EQ(e.type, SND_SEQ_EVENT_SYSEX);
        // No piece may exceed the limit, while the pieces joined in order must give back all 65536
        // bytes.
        EXPECT_LE(size_t(e.sysex.size()), alsa::kSysexPiece);
        joined += e.sysex;
    }
    EXPECT_EQ(joined, message);
}

TEST(AlsaEvents, RealTimeAndShortMessagesAreEventsOfTheirOwn)
{
    alsa::EventEncoder encoder;
    // The clock byte F8 sits in the middle of a System Exclusive message. It becomes an event of
    // its own and splits the message around it: F0 43 10, then F8, then 3E F7, then the note 90 3C
    // 64.
    QByteArray bytes = QByteArray::fromHex("f04310f83ef7903c64");
    std::vector<EncodedEvent> events = encode(encoder, bytes);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].sysex, QByteArray::fromHex("f04310"));
    EXPECT_EQ(events[1].type, SND_SEQ_EVENT_CLOCK);
    EXPECT_EQ(events[2].sysex, QByteArray::fromHex("3ef7"));
    EXPECT_EQ(events[3].type, SND_SEQ_EVENT_NOTEON);
    // A System Exclusive message may go out in several buffers.
    events = encode(encoder, QByteArray::fromHex("f00102"));
    // The encoder has to remember the open message from the call before; on their own, 03 and 04
    // would be data bytes without a status.
    std::vector<EncodedEvent> rest = encode(encoder, QByteArray::fromHex("0304f7"));
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].sysex, QByteArray::fromHex("0304f7"));
}

TEST(AlsaEvents, IncomingEventsReachTheSinkAsBytes)
{
    snd_midi_event_t* decoder = nullptr;
    // The decoder's 16 bytes are far fewer than a 256-byte piece, and the pieces still have to
    // reach the sink whole.
    ASSERT_GE(snd_midi_event_new(16, &decoder), 0);
    // Turns running status off, so that a decoded note carries its status byte even when it
    // repeats the last one.
    snd_midi_event_no_status(decoder, 1);
    ByteSink sink;
    QByteArray message = sysex(600);
    for (int at = 0; at < message.size(); at += 256) {
        QByteArray piece = message.mid(at, 256);
        snd_seq_event_t e;
        snd_seq_ev_clear(&e);
        snd_seq_ev_set_sysex(&e, unsigned(piece.size()), piece.data());
        alsa::forwardEvent(decoder, e, sink);
    }
    snd_seq_event_t note;
    snd_seq_ev_clear(&note);
    snd_seq_ev_set_noteon(&note, 0, 0x3C, 0x64);
    alsa::forwardEvent(decoder, note, sink);
    snd_seq_event_t other;
    snd_seq_ev_clear(&other);
    // A subscription notice is no MIDI message and must add nothing to the sink.
    other.type = SND_SEQ_EVENT_PORT_SUBSCRIBED;
    alsa::forwardEvent(decoder, other, sink);
    EXPECT_EQ(sink.got, message + QByteArray::fromHex("903c64"));
    // 600 bytes make three pieces of 256, 256 and 88; the note is the fourth call.
    EXPECT_EQ(sink.calls, 4);
    snd_midi_event_free(decoder);
}

// A client of the test's own on the sequencer: the "device" the backend lists.
class AlsaPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!systemBackend())
            GTEST_SKIP() << "no ALSA sequencer on this machine (snd_seq_open fails, e.g. no "
                            "/dev/snd/seq): the machine's MIDI ports cannot be tested here";
        ASSERT_GE(snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
        snd_seq_set_client_name(m_seq, "zt4r test device");
        // The read capabilities let the backend subscribe to what this port sends, and the write
        // ones let it send here, so one port serves as input and output.
        m_port = snd_seq_create_simple_port(m_seq, "zt4r test device",
            SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE
                | SND_SEQ_PORT_CAP_SUBS_WRITE,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE);
        ASSERT_GE(m_port, 0);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when the sequencer was never opened.
        if (m_seq)
            snd_seq_close(m_seq);
    }
    int device(bool output)
    {
        UINT count = output ? midiOutGetNumDevs() : midiInGetNumDevs();
        for (UINT i = 0; i < count; ++i) {
            MIDIINCAPSW in;
            MIDIOUTCAPSW out;
            // Points into a structure that the next call fills, so the name may be read only once
            // that call has succeeded.
            const OLECHAR* name = output ? out.szPname : in.szPname;
            MMRESULT r = output ? midiOutGetDevCapsW(i, &out, sizeof out)
                                : midiInGetDevCapsW(i, &in, sizeof in);
            if (r == MMSYSERR_NOERROR
                && QString::fromUtf16(reinterpret_cast<const char16_t*>(name))
                    == "zt4r test device")
                return int(i);
        }
        return -1;
    }
    void sendEvent(snd_seq_event_t& e)
    {
        snd_seq_ev_set_source(&e, m_port);
        // Addresses whoever has subscribed to the port instead of a fixed destination, and
        // set_direct below bypasses the queues. The direct output call then needs no separate
        // drain.
        snd_seq_ev_set_subs(&e);
        snd_seq_ev_set_direct(&e);
        ASSERT_GE(snd_seq_event_output_direct(m_seq, &e), 0);
    }

    snd_seq_t* m_seq = nullptr;
    int m_port = -1;
};

struct LongCollector {
    std::mutex lock;
    QByteArray longData;
    int buffers = 0;
    std::vector<DWORD> shorts;
    // The API takes a plain function pointer, so the collector travels as the instance value. The
    // lock is needed because the test polls the same fields while callbacks may arrive.
    static void callback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR)
    {
        auto* self = reinterpret_cast<LongCollector*>(instance);
        std::lock_guard<std::mutex> guard(self->lock);
        if (message == MIM_DATA) {
            self->shorts.push_back(DWORD(p1));
        } else if (message == MIM_LONGDATA) {
            auto* h = reinterpret_cast<MIDIHDR*>(p1);
            self->longData.append(h->lpData, int(h->dwBytesRecorded));
            // A reset returns unused buffers with zero bytes; leaving them out makes the count
            // that of buffers holding data.
            if (h->dwBytesRecorded)
                ++self->buffers;
        }
    }
};

TEST_F(AlsaPorts, ASplitSysexArrivesAsOneBuffer)
{
    int in = device(false);
    ASSERT_GE(in, 0) << "the test client's port is not listed as an input";
    LongCollector got;
    HMIDIIN handle = nullptr;
    ASSERT_EQ(midiInOpen(&handle, UINT(in), reinterpret_cast<DWORD_PTR>(&LongCollector::callback),
                  reinterpret_cast<DWORD_PTR>(&got), CALLBACK_FUNCTION),
        MMSYSERR_NOERROR);
    // 4096 bytes leave room for the 1000-byte message, so its ten pieces can all gather in one
    // buffer.
    std::vector<char> buffer(4096);
    MIDIHDR header {};
    header.lpData = buffer.data();
    header.dwBufferLength = 4096;
    midiInPrepareHeader(handle, &header, sizeof header);
    midiInAddBuffer(handle, &header, sizeof header);
    midiInStart(handle);

    QByteArray message = sysex(1000);
    for (int at = 0; at < message.size(); at += 100) {
        QByteArray piece = message.mid(at, 100);
        snd_seq_event_t e;
        snd_seq_ev_clear(&e);
        snd_seq_ev_set_sysex(&e, unsigned(piece.size()), piece.data());
        sendEvent(e);
    }
    // The note serves as an end marker: it is sent last from the same port, so its arrival means
    // the pieces before it have been handled.
    snd_seq_event_t note;
    snd_seq_ev_clear(&note);
    snd_seq_ev_set_noteon(&note, 0, 0x3C, 0x64);
    sendEvent(note);

    QDeadlineTimer deadline(5000);
    auto done = [&] {
        std::lock_guard<std::mutex> guard(got.lock);
        return !got.shorts.empty();
    };
    while (!done() && !deadline.hasExpired())
        QThread::msleep(5);
    // The reset gives back buffers still queued, which unpreparing and closing require.
    midiInReset(handle);
    midiInUnprepareHeader(handle, &header, sizeof header);
    EXPECT_EQ(midiInClose(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(got.longData, message);
    EXPECT_EQ(got.buffers, 1);
    ASSERT_EQ(got.shorts.size(), 1u);
    // Short messages are packed with the status in the lowest byte: 90, 3C, 64 become 0x643C90.
    EXPECT_EQ(got.shorts[0], 0x643C90u);
}

TEST_F(AlsaPorts, ALongSysexLeavesWhole)
{
    int out = device(true);
    ASSERT_GE(out, 0) << "the test client's port is not listed as an output";
    HMIDIOUT handle = nullptr;
    ASSERT_EQ(midiOutOpen(&handle, UINT(out), 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    QByteArray message = sysex(10000);
    MIDIHDR header {};
    header.lpData = message.data();
    header.dwBufferLength = DWORD(message.size());
    midiOutPrepareHeader(handle, &header, sizeof header);
    EXPECT_EQ(midiOutLongMsg(handle, &header, sizeof header), MMSYSERR_NOERROR);

    QByteArray got;
    QDeadlineTimer deadline(5000);
    // 0xF7 is a sure sign of the end, as the filler stays below 0x80. The deadline stops the loop
    // if it never comes.
    while (!got.endsWith(char(0xF7)) && !deadline.hasExpired()) {
        pollfd fds[4];
        int n = snd_seq_poll_descriptors(m_seq, fds, 4, POLLIN);
        // The wait of 100 ms is short enough for the deadline to be looked at regularly.
        if (poll(fds, nfds_t(n), 100) <= 0)
            continue;
        snd_seq_event_t* e = nullptr;
        // The sequencer was opened in blocking mode, so reading without pending input would hang
        // past the deadline.
        while (snd_seq_event_input_pending(m_seq, 1) > 0 && snd_seq_event_input(m_seq, &e) >= 0) {
            // Other events are passed over. The data is appended at once because it lies in the
            // input buffer of the sequencer handle, which later reads use again.
            if (e && e->type == SND_SEQ_EVENT_SYSEX)
                got.append(static_cast<const char*>(e->data.ext.ptr), int(e->data.ext.len));
        }
    }
    midiOutUnprepareHeader(handle, &header, sizeof header);
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(got, message);
}

} // namespace
