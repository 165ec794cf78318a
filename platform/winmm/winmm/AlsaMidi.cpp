// The machine's MIDI ports through the ALSA sequencer: every port other than our own and the
// system client's that can be read (inputs) or written (outputs) by subscription.
#include "winmm/AlsaMidi.h"

#include "winmm/MidiWire.h"

#include <QLoggingCategory>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcWinmm)

namespace zt4r::winmm::alsa {

// System Exclusive bypasses the decoder: its bytes lie outside the event, behind a pointer, and
// may be far longer than the 16-byte buffer used for other messages. For events without a MIDI
// form the decoder returns a negative number, and nothing is forwarded.
void forwardEvent(snd_midi_event_t* decoder, const snd_seq_event_t& event, InputSink& sink)
{
    if (event.type == SND_SEQ_EVENT_SYSEX) {
        if (event.data.ext.len > 0 && event.data.ext.ptr)
            sink.receive(static_cast<const unsigned char*>(event.data.ext.ptr), event.data.ext.len);
        return;
    }
    unsigned char bytes[16];
    long n = snd_midi_event_decode(decoder, bytes, sizeof bytes, &event);
    if (n > 0)
        sink.receive(bytes, size_t(n));
}

EventEncoder::EventEncoder()
{
    if (snd_midi_event_new(16, &m_encoder) < 0)
        m_encoder = nullptr;
}

EventEncoder::~EventEncoder()
{
    if (m_encoder)
        snd_midi_event_free(m_encoder);
}

// Splits the bytes into System Exclusive runs, which become events directly, and other bytes,
// which go one by one through m_encoder. Both m_inSysex and the encoder's partial message outlive
// the call, so a message may continue in the next one. When send fails, the rest of the data is
// dropped and false is returned.
bool EventEncoder::encode(
    const unsigned char* data, size_t length, const std::function<bool(snd_seq_event_t&)>& send)
{
    if (!m_encoder)
        return false;
    size_t i = 0;
    while (i < length) {
        unsigned char byte = data[i];
        // A data byte belongs to System Exclusive only while such a message is open; otherwise it
        // is part of a short message. F7 counts only as the end of an open message.
        bool sysexByte = byte == 0xF0 || (m_inSysex && (byte < 0x80 || byte == 0xF7));
        if (sysexByte) {
            // A run of System Exclusive bytes up to the end, a real-time byte or another status.
            size_t end = i;
            // The first byte is always taken, so each run has at least one byte and the outer loop
            // advances. A message of 600 bytes goes out as 256, 256 and 88.
            while (end < length && end - i < kSysexPiece) {
                unsigned char c = data[end];
                if (end > i && (c == 0xF0 || ((c & 0x80) && c != 0xF7)))
                    break;
                ++end;
                if (c == 0xF7)
                    break;
            }
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            // The event points into the caller's data and holds no copy, so send must be done with
            // it before it returns.
            snd_seq_ev_set_sysex(&event, unsigned(end - i), const_cast<unsigned char*>(data + i));
            // Without a closing F7 the message stays open. For F0 01 F8 02 F7 the events are F0
            // 01, then F8, then 02 F7, because the real-time byte in between leaves the flag set.
            m_inSysex = data[end - 1] != 0xF7;
            i = end;
            if (!send(event))
                return false;
            continue;
        }
        // Any other status byte ends an unfinished System Exclusive message, so that data bytes
        // after it are read as its own.
        if ((byte & 0x80) && !isRealTime(byte))
            m_inSysex = false;
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        // The result is 1 only when the byte completes a message: for 90 3C 40 the first two bytes
        // give no event and the third gives a note-on.
        int done = snd_midi_event_encode_byte(m_encoder, byte, &event);
        ++i;
        if (done == 1 && !send(event))
            return false;
    }
    return true;
}

namespace {

// Replaces ALSA's own error output, which would go to stderr, with debug logging. Texts longer
// than 255 characters are cut.
void quietErrors(const char* file, int line, const char* function, int err, const char* fmt, ...)
{
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    qCDebug(lcWinmm) << "ALSA:" << file << line << function << err << text;
}

struct PortAddress {
    int client = -1;
    int port = -1;
    QString name;
};

class AlsaBackend;

// An opened sequencer client of our own, with one port; its client id is kept out of the
// device lists while it lives.
class OwnClient {
public:
    // On failure m_port stays negative, which ok() reports; the destructor copes with a client
    // that never opened.
    OwnClient(
        AlsaBackend& backend, int mode, bool blocking, const char* portName, unsigned portCaps);
    ~OwnClient();
    bool ok() const { return m_port >= 0; }
    snd_seq_t* seq() const { return m_seq; }
    int port() const { return m_port; }

private:
    AlsaBackend& m_backend;
    snd_seq_t* m_seq = nullptr;
    int m_client = -1;
    int m_port = -1;
};

// Lists the ports anew for every count, name or open, so an index holds only as long as the set of
// ports does not change.
class AlsaBackend final : public MidiBackend {
public:
    static AlsaBackend* instance()
    {
        // Built once, on first use. A failure is remembered as null and not tried again; a working
        // backend is never deleted, so the references that connections keep to it stay valid.
        static AlsaBackend* backend = [] {
            snd_lib_error_set_handler(quietErrors);
            auto* b = new AlsaBackend;
            if (!b->m_seq) {
                qCDebug(lcWinmm) << "no ALSA sequencer: the machine's MIDI ports are not listed";
                delete b;
                return static_cast<AlsaBackend*>(nullptr);
            }
            return b;
        }();
        return backend;
    }

    int inputCount() override { return int(ports(false).size()); }
    int outputCount() override { return int(ports(true).size()); }
    QString inputName(int index) override { return nameAt(index, false); }
    QString outputName(int index) override { return nameAt(index, true); }
    std::unique_ptr<InputConnection> openInput(int index, InputSink* sink) override;
    std::unique_ptr<OutputConnection> openOutput(int index) override;

    // Returns a copy of the address with m_lock already released, which matters because opening a
    // connection takes that lock again in ownClient.
    bool portAt(int index, bool output, PortAddress* address)
    {
        std::vector<PortAddress> list = ports(output);
        if (index < 0 || index >= int(list.size()))
            return false;
        *address = list[size_t(index)];
        return true;
    }

    void ownClient(int client, bool own)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (own)
            m_own.insert(client);
        else
            m_own.erase(client);
    }

private:
    AlsaBackend()
    {
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
            m_seq = nullptr;
            return;
        }
        snd_seq_set_client_name(m_seq, "ZT4R");
        m_own.insert(snd_seq_client_id(m_seq));
    }
    ~AlsaBackend() override
    {
        if (m_seq)
            snd_seq_close(m_seq);
    }

    // Inputs are the ports we can read from, outputs those we can write to.
    std::vector<PortAddress> ports(bool output)
    {
        // Both bits are required: a port that can be written but not subscribed to could not be
        // connected.
        unsigned need = output ? (SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE)
                               : (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
        std::vector<PortAddress> list;
        std::lock_guard<std::mutex> guard(m_lock);
        snd_seq_client_info_t* client;
        snd_seq_port_info_t* port;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        // The query moves to the next higher id, so -1 makes it start at client 0; the port number
        // below is reset the same way for each client.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(m_seq, client) >= 0) {
            int id = snd_seq_client_info_get_client(client);
            if (id == SND_SEQ_CLIENT_SYSTEM || m_own.count(id))
                continue;
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(m_seq, port) >= 0) {
                unsigned caps = snd_seq_port_info_get_capability(port);
                if ((caps & need) != need || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                    continue;
                list.push_back({ id, snd_seq_port_info_get_port(port),
                    QString::fromUtf8(snd_seq_port_info_get_name(port)) });
            }
        }
        return list;
    }

    QString nameAt(int index, bool output)
    {
        PortAddress address;
        return portAt(index, output, &address) ? address.name : QString();
    }

    // Guards m_own and the walks over m_seq, since connections may open and close on other
    // threads. It is not recursive.
    std::mutex m_lock;
    snd_seq_t* m_seq = nullptr;
    std::set<int> m_own;
};

OwnClient::OwnClient(
    AlsaBackend& backend, int mode, bool blocking, const char* portName, unsigned portCaps)
    : m_backend(backend)
{
    if (snd_seq_open(&m_seq, "default", mode, blocking ? 0 : SND_SEQ_NONBLOCK) < 0) {
        m_seq = nullptr;
        return;
    }
    snd_seq_set_client_name(m_seq, "ZT4R");
    m_client = snd_seq_client_id(m_seq);
    // Registered before the port is created, so a listing made meanwhile does not show our own
    // port.
    m_backend.ownClient(m_client, true);
    m_port = snd_seq_create_simple_port(
        m_seq, portName, portCaps, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
}

OwnClient::~OwnClient()
{
    if (!m_seq)
        return;
    // Closed before the id is released; the other way round, a listing in between could show this
    // port as a device.
    snd_seq_close(m_seq);
    m_backend.ownClient(m_client, false);
}

// Reads the subscribed port's events on a thread of its own.
class AlsaInput final : public InputConnection {
public:
    // The port has write capabilities because the source writes into it. Each step returns early
    // on failure, and since the thread starts last, a running thread is the sign that everything
    // before it succeeded.
    AlsaInput(AlsaBackend& backend, const PortAddress& source, InputSink* sink)
        : m_client(backend, SND_SEQ_OPEN_INPUT, false, "ZT4R input",
            SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE)
        , m_sink(sink)
    {
        if (!m_client.ok() || snd_midi_event_new(16, &m_decoder) < 0)
            return;
        snd_midi_event_no_status(m_decoder, 1); // every message with its status byte
        if (snd_seq_connect_from(m_client.seq(), m_client.port(), source.client, source.port) < 0)
            return;
        m_stop = eventfd(0, EFD_CLOEXEC);
        if (m_stop < 0)
            return;
        m_thread = std::thread([this] { run(); });
    }
    // Writing to m_stop wakes the poll in run(), and the join ensures the sink is not called
    // afterwards. Only then are the descriptor and the decoder, which the thread uses, released.
    ~AlsaInput() override
    {
        if (m_thread.joinable()) {
            uint64_t one = 1;
            if (::write(m_stop, &one, sizeof one) < 0)
                qCWarning(lcWinmm) << "cannot stop the ALSA input thread";
            m_thread.join();
        }
        if (m_stop >= 0)
            ::close(m_stop);
        if (m_decoder)
            snd_midi_event_free(m_decoder);
    }
    bool ok() const { return m_thread.joinable(); }

private:
    void run()
    {
        snd_seq_t* seq = m_client.seq();
        int count = snd_seq_poll_descriptors_count(seq, POLLIN);
        // One slot more than ALSA asks for: the last one watches m_stop.
        std::vector<pollfd> fds(size_t(count) + 1);
        snd_seq_poll_descriptors(seq, fds.data(), unsigned(count), POLLIN);
        fds[size_t(count)] = { m_stop, POLLIN, 0 };
        for (;;) {
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                qCWarning(lcWinmm) << "ALSA input poll failed" << errno;
                return;
            }
            // Tested before reading, so a stop request is not held up by events still waiting.
            if (fds[size_t(count)].revents)
                return;
            // Drains everything waiting until -EAGAIN. This relies on the client being opened
            // non-blocking; a blocking read would sit here and never see m_stop.
            for (;;) {
                snd_seq_event_t* event = nullptr;
                int r = snd_seq_event_input(seq, &event);
                if (r == -EAGAIN)
                    break;
                // The kernel's queue overflowed and events were lost, but the connection still
                // works, so reading goes on.
                if (r == -ENOSPC) {
                    qCWarning(lcWinmm) << "ALSA input overrun: events lost";
                    continue;
                }
                if (r < 0)
                    break;
                if (event)
                    forwardEvent(m_decoder, *event, *m_sink);
            }
        }
    }

    // Declared first and so destroyed last, after the thread that reads from it has been joined.
    OwnClient m_client;
    InputSink* m_sink;
    snd_midi_event_t* m_decoder = nullptr;
    int m_stop = -1;
    std::thread m_thread;
};

// Sends on the caller's thread through a blocking client, so a full queue makes send wait instead
// of dropping the event.
class AlsaOutput final : public OutputConnection {
public:
    AlsaOutput(AlsaBackend& backend, const PortAddress& destination)
        : m_client(backend, SND_SEQ_OPEN_OUTPUT, true, "ZT4R output",
            SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)
    {
        m_ok = m_client.ok() && m_encoder.valid()
            && snd_seq_connect_to(
                   m_client.seq(), m_client.port(), destination.client, destination.port)
                >= 0;
    }
    bool ok() const { return m_ok; }

    bool send(const unsigned char* data, size_t length) override
    {
        return m_encoder.encode(data, length, [this](snd_seq_event_t& event) {
            // Each event goes to the port's subscribers, here the one destination connected in the
            // constructor, and direct delivery skips the sequencer's timing queues.
            snd_seq_ev_set_source(&event, m_client.port());
            snd_seq_ev_set_subs(&event);
            snd_seq_ev_set_direct(&event);
            return snd_seq_event_output_direct(m_client.seq(), &event) >= 0;
        });
    }

private:
    OwnClient m_client;
    EventEncoder m_encoder;
    bool m_ok = false;
};

std::unique_ptr<InputConnection> AlsaBackend::openInput(int index, InputSink* sink)
{
    PortAddress address;
    if (!sink || !portAt(index, false, &address))
        return nullptr;
    // A connection that fails part way is destroyed on return, which closes its client and takes
    // its id off the own list again.
    auto input = std::make_unique<AlsaInput>(*this, address, sink);
    if (!input->ok())
        return nullptr;
    return input;
}

std::unique_ptr<OutputConnection> AlsaBackend::openOutput(int index)
{
    PortAddress address;
    if (!portAt(index, true, &address))
        return nullptr;
    auto output = std::make_unique<AlsaOutput>(*this, address);
    if (!output->ok())
        return nullptr;
    return output;
}

} // namespace

} // namespace zt4r::winmm::alsa

namespace zt4r::winmm {

MidiBackend* systemBackend()
{
    return alsa::AlsaBackend::instance();
}

} // namespace zt4r::winmm
