// The WinMM-shaped calls over the backends: the device lists, the input handles that turn the
// received byte stream into short messages and filled buffers, and the output handles.
#include "winmm/mmsystem.h"

#include "winmm/MidiBackend.h"
#include "winmm/MidiWire.h"

#include <QLoggingCategory>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

// Warnings show by default; the debug lines for opening and closing need the category enabled.
Q_LOGGING_CATEGORY(lcWinmm, "zt4r.winmm", QtWarningMsg)

namespace zt4r::winmm {

InputConnection::~InputConnection() = default;
OutputConnection::~OutputConnection() = default;
MidiBackend::~MidiBackend() = default;

namespace {
std::atomic<bool> s_systemListed { true };
}

void setSystemPortsListed(bool listed)
{
    // Changing this renumbers the virtual devices: with two system inputs, the first virtual input
    // is device 2 while they are listed and device 0 while they are not.
    s_systemListed.store(listed);
}

bool systemPortsListed()
{
    return s_systemListed.load();
}

} // namespace zt4r::winmm

using namespace zt4r::winmm;

namespace {

// A device number resolved to its backend and the backend's own port number.
struct DeviceRef {
    MidiBackend* backend = nullptr;
    int index = -1;
};

int portCount(MidiBackend* backend, bool output)
{
    return output ? backend->outputCount() : backend->inputCount();
}

bool resolveDevice(UINT_PTR device, bool output, DeviceRef* ref)
{
    // Checked before narrowing to int, so a huge number such as an all-ones device id is refused
    // and does not wrap to a negative index.
    if (device > UINT_PTR(INT_MAX))
        return false;
    int rest = int(device);
    MidiBackend* backends[]
        = { systemPortsListed() ? systemBackend() : nullptr, &virtualBackend() };
    for (MidiBackend* backend : backends) {
        if (!backend)
            continue;
        // Each backend takes the numbers after the one before it. With two system inputs and three
        // virtual ones, device 3 leaves rest at 1 after the system backend and resolves to virtual
        // index 1; device 5 matches nothing.
        int n = portCount(backend, output);
        if (rest < n) {
            *ref = { backend, rest };
            return true;
        }
        rest -= n;
    }
    return false;
}

UINT deviceCount(bool output)
{
    UINT total = 0;
    if (MidiBackend* system = systemPortsListed() ? systemBackend() : nullptr)
        total += UINT(portCount(system, output));
    return total + UINT(portCount(&virtualBackend(), output));
}

void copyName(const QString& name, OLECHAR* out)
{
    // Counts UTF-16 units and leaves room for the terminator: a name of 40 units is cut to 31,
    // with the zero at index 31.
    int n = qMin(int(name.size()), MAXPNAMELEN - 1);
    std::memcpy(out, name.utf16(), size_t(n) * sizeof(OLECHAR));
    out[n] = 0;
}

QString deviceName(UINT_PTR device, bool output)
{
    DeviceRef ref;
    // A null string marks a number that names no device. Callers test it with isNull, so a name
    // that is empty but not null still counts as a device.
    if (!resolveDevice(device, output, &ref))
        return QString();
    return output ? ref.backend->outputName(ref.index) : ref.backend->inputName(ref.index);
}

// How long a device with System Exclusive bytes waits for the reader to queue a buffer
// before it drops them, as a device without buffers does.
constexpr auto kBufferWait = std::chrono::seconds(2);

// An open input. Bytes from the backend run through a MIDI parser: real-time bytes and
// complete short messages go to the callback as MIM_DATA at once; System Exclusive bytes fill
// the queued buffers, each given back through MIM_LONGDATA when full or at the message's end.
class MidiIn final : public InputSink {
public:
    MIDIINPROC m_callback = nullptr;
    DWORD_PTR m_instance = 0;
    std::unique_ptr<InputConnection> m_connection;

    // One receive at a time, across its waits for a buffer.
    std::mutex m_delivery;
    // Everything below; the callback runs under it.
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Raw pointers to the caller's headers: each header and its data must stay alive until it is
    // given back.
    std::deque<MIDIHDR*> m_queue;
    MIDIHDR* m_filling = nullptr; // taken from the queue, still marked queued
    bool m_started = false;
    bool m_closed = false;
    unsigned m_epoch = 0; // advanced by stop, reset and close
    std::chrono::steady_clock::time_point m_startTime;

    // The parser.
    unsigned char m_runningStatus = 0;
    // Long enough for any short message, as midiMessageLength returns at most 3.
    unsigned char m_message[3] = {};
    // Counts the status byte too; 0 means no short message is under way.
    int m_have = 0;
    int m_need = 0;
    bool m_inSysex = false;
    bool m_sysexLost = false;

    HMIDIIN handle() { return reinterpret_cast<HMIDIIN>(this); }

    void receive(const unsigned char* data, size_t length) override
    {
        // Waiting for a buffer releases m_lock, so this second mutex keeps another sender's bytes
        // from slipping into the middle of the message meanwhile.
        std::lock_guard<std::mutex> one(m_delivery);
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_started || m_closed)
            return;
        // Comparing m_started would not be enough: a stop followed by a start during a wait leaves
        // it true, yet the rest of this data belongs to the earlier run. The epoch differs after
        // any stop.
        unsigned epoch = m_epoch;
        for (size_t i = 0; i < length; ++i) {
            parse(data[i], lock);
            if (m_epoch != epoch)
                return; // stopped or closed while waiting for a buffer
        }
    }

    // Under m_lock.
    void stop()
    {
        m_started = false;
        ++m_epoch;
        // A partly filled buffer goes back with the bytes it has, while buffers still in the queue
        // stay there for a later start.
        if (m_filling)
            giveBack(m_filling);
        resetParser();
        // Wakes a receive that is waiting for a buffer; it sees the new epoch and drops the rest
        // of its data.
        m_changed.notify_all();
    }

    void giveBackQueued()
    {
        while (!m_queue.empty()) {
            MIDIHDR* header = m_queue.front();
            // Popped before the callback runs, so the queue no longer holds a header the
            // application has been given.
            m_queue.pop_front();
            giveBack(header);
        }
    }

private:
    DWORD_PTR timestamp() const
    {
        using namespace std::chrono;
        return DWORD_PTR(duration_cast<milliseconds>(steady_clock::now() - m_startTime).count());
    }

    void call(UINT message, DWORD_PTR param1)
    {
        if (m_callback)
            m_callback(handle(), message, m_instance, param1, timestamp());
    }

    void giveBack(MIDIHDR* header)
    {
        if (header == m_filling)
            m_filling = nullptr;
        // The flags change before the callback, which therefore already sees the header as done
        // and no longer queued. The callback runs under m_lock, so calling a midiIn function on
        // this handle from it would deadlock.
        header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        call(MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(header));
    }

    void resetParser()
    {
        m_have = 0;
        m_need = 0;
        m_runningStatus = 0;
        m_inSysex = false;
        m_sysexLost = false;
    }

    void shortMessage(const unsigned char* bytes, int count)
    {
        DWORD packed = 0;
        // The first byte lands lowest: 90 3C 64 becomes 0x643C90.
        for (int i = 0; i < count; ++i)
            packed |= DWORD(bytes[i]) << (8 * i);
        call(MIM_DATA, packed);
    }

    bool takeBuffer(std::unique_lock<std::mutex>& lock)
    {
        if (m_filling)
            return true;
        if (m_queue.empty()) {
            // Remembered because the wait releases m_lock, which lets a stop, reset or close run
            // in between.
            unsigned epoch = m_epoch;
            m_changed.wait_for(
                lock, kBufferWait, [&] { return !m_queue.empty() || m_epoch != epoch; });
            // The epoch counts even when a buffer is there: one queued after a stop must not
            // receive bytes from before it. An empty queue here means the wait timed out.
            if (m_epoch != epoch || m_queue.empty())
                return false;
        }
        m_filling = m_queue.front();
        m_queue.pop_front();
        return true;
    }

    void sysexByte(unsigned char byte, std::unique_lock<std::mutex>& lock)
    {
        // Once one wait has timed out, the rest of the message is dropped at once, even if a
        // buffer arrives meanwhile. Otherwise every further byte could wait the full time again.
        if (m_sysexLost)
            return;
        unsigned epoch = m_epoch;
        if (!takeBuffer(lock)) {
            if (m_epoch != epoch)
                return; // stopped meanwhile: the parser starts afresh
            qCWarning(lcWinmm) << "no input buffer: System Exclusive bytes dropped";
            m_sysexLost = true;
            return;
        }
        // There is room for at least one byte, since only headers with a length above 0 are
        // queued, with the count reset to 0. A 10-byte message over 4-byte buffers comes back as
        // 4, 4 and 2 bytes.
        m_filling->lpData[m_filling->dwBytesRecorded++] = char(byte);
        if (m_filling->dwBytesRecorded >= m_filling->dwBufferLength)
            giveBack(m_filling);
    }

    void endSysex()
    {
        // Nothing is being filled if the last byte completed a buffer, so a message of exactly 8
        // bytes in 4-byte buffers yields two returns and no empty third one.
        if (m_filling)
            giveBack(m_filling);
        m_inSysex = false;
        m_sysexLost = false;
    }

    void parse(unsigned char byte, std::unique_lock<std::mutex>& lock)
    {
        // Handled before everything else and without touching the parser's state, so such a byte
        // may fall inside another message: 90 3C F8 64 reports F8 first and then the whole note.
        if (isRealTime(byte)) {
            shortMessage(&byte, 1);
            return;
        }
        if (byte == 0xF0) {
            if (m_inSysex)
                endSysex();
            // The state is set before sysexByte, because a stop during its wait resets the parser
            // and nothing here may overwrite that afterwards.
            m_inSysex = true;
            m_runningStatus = 0;
            m_have = 0;
            sysexByte(byte, lock);
            return;
        }
        if (byte == 0xF7) {
            // The end byte is stored as part of the message before the buffer goes back. Outside a
            // System Exclusive message it is ignored and leaves the running status alone.
            if (m_inSysex) {
                sysexByte(byte, lock);
                endSysex();
            }
            return;
        }
        if (byte & 0x80) {
            if (m_inSysex)
                endSysex(); // a status byte ends an unterminated System Exclusive
            // Only channel messages can be continued without repeating their status; a system
            // message clears it, so stray data bytes after one are dropped. A short message still
            // incomplete at this point is discarded.
            m_runningStatus = byte < 0xF0 ? byte : 0;
            m_message[0] = byte;
            m_have = 1;
            m_need = midiMessageLength(byte);
            if (m_need == 1) {
                shortMessage(m_message, 1);
                m_have = 0;
            }
            return;
        }
        if (m_inSysex) {
            sysexByte(byte, lock);
            return;
        }
        if (m_have == 0) {
            // Data bytes after a complete message reuse its status: 90 3C 64 3C 00 gives 0x643C90
            // and then 0x003C90.
            if (!m_runningStatus)
                return; // a data byte without a status
            m_message[0] = m_runningStatus;
            m_have = 1;
            m_need = midiMessageLength(m_runningStatus);
        }
        m_message[m_have++] = byte;
        if (m_have == m_need) {
            shortMessage(m_message, m_need);
            // The running status stays, so the next data byte can begin another message.
            m_have = 0;
        }
    }
};

class MidiOut {
public:
    std::mutex m_lock;
    std::unique_ptr<OutputConnection> m_connection;
};

// Open handles; a call on a handle that is not open gets MMSYSERR_INVALHANDLE.
template <typename T> class HandleTable {
public:
    void insert(const std::shared_ptr<T>& object)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Keyed by the object's address, which is also the handle value. A lookup compares it
        // without dereferencing, so an unknown handle is just not found.
        m_objects.emplace(object.get(), object);
    }
    std::shared_ptr<T> find(const void* handle)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }
    void erase(const void* handle)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_objects.erase(handle);
    }

private:
    std::mutex m_lock;
    std::unordered_map<const void*, std::shared_ptr<T>> m_objects;
};

HandleTable<MidiIn>& inputs()
{
    static HandleTable<MidiIn> t;
    return t;
}

HandleTable<MidiOut>& outputs()
{
    static HandleTable<MidiOut> t;
    return t;
}

bool validHeader(const MIDIHDR* header, UINT size)
{
    return header && size >= sizeof(MIDIHDR) && header->lpData && header->dwBufferLength > 0;
}

MMRESULT prepare(MIDIHDR* header, UINT size)
{
    if (!validHeader(header, size))
        return MMSYSERR_INVALPARAM;
    // Preparing only sets a flag; the header is not tied to the handle it was prepared on.
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT unprepare(MIDIHDR* header, UINT size)
{
    // Does not ask for a data pointer or length as prepare does, so a header whose data has
    // already been cleared can still be unprepared.
    if (!header || size < sizeof(MIDIHDR))
        return MMSYSERR_INVALPARAM;
    if (header->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

bool validOpenFlags(DWORD flags)
{
    // Only the bits of this mask may be set, and of their values only two are accepted: 0x00010000
    // lies inside the mask but is refused.
    DWORD kind = flags & 0x00070000u;
    return (flags & ~0x00070000u) == 0 && (kind == CALLBACK_NULL || kind == CALLBACK_FUNCTION);
}

// Runs work on an open handle under its lock; MMSYSERR_INVALHANDLE when it is not open.
template <typename T, typename Work>
MMRESULT withHandle(HandleTable<T>& table, const void* handle, Work&& work)
{
    // The shared pointer keeps the object alive through the call even if the handle is closed
    // meanwhile. The table's own lock is free again by now, so a slow call on one handle does not
    // block the others.
    std::shared_ptr<T> object = table.find(handle);
    if (!object)
        return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> guard(object->m_lock);
    return work(*object);
}

// Whether a header may be queued for input or sent now.
MMRESULT readyToQueue(const MIDIHDR* header, UINT size)
{
    if (!validHeader(header, size))
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED))
        return MIDIERR_UNPREPARED;
    if (header->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    return MMSYSERR_NOERROR;
}

} // namespace

UINT midiInGetNumDevs()
{
    return deviceCount(false);
}

UINT midiOutGetNumDevs()
{
    return deviceCount(true);
}

MMRESULT midiInGetDevCapsW(UINT_PTR device, MIDIINCAPSW* caps, UINT capsSize)
{
    if (!caps || capsSize < sizeof(MIDIINCAPSW))
        return MMSYSERR_INVALPARAM;
    QString name = deviceName(device, false);
    if (name.isNull())
        return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, sizeof(*caps));
    copyName(name, caps->szPname);
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutGetDevCapsW(UINT_PTR device, MIDIOUTCAPSW* caps, UINT capsSize)
{
    if (!caps || capsSize < sizeof(MIDIOUTCAPSW))
        return MMSYSERR_INVALPARAM;
    QString name = deviceName(device, true);
    if (name.isNull())
        return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, sizeof(*caps));
    copyName(name, caps->szPname);
    caps->wChannelMask = 0xFFFF;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInOpen(
    HMIDIIN* input, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    if (!input)
        return MMSYSERR_INVALPARAM;
    *input = nullptr;
    if (!validOpenFlags(flags))
        return MMSYSERR_INVALFLAG;
    DeviceRef ref;
    if (!resolveDevice(device, false, &ref))
        return MMSYSERR_BADDEVICEID;
    auto midi = std::make_shared<MidiIn>();
    if ((flags & 0x00070000u) == CALLBACK_FUNCTION)
        midi->m_callback = reinterpret_cast<MIDIINPROC>(callback);
    // The callback and instance are in place before the backend gets the sink, since bytes may
    // arrive as soon as the connection exists. They are discarded until midiInStart.
    midi->m_instance = instance;
    midi->m_connection = ref.backend->openInput(ref.index, midi.get());
    if (!midi->m_connection)
        return MMSYSERR_ALLOCATED;
    inputs().insert(midi);
    *input = midi->handle();
    qCDebug(lcWinmm) << "input" << device << "open";
    return MMSYSERR_NOERROR;
}

MMRESULT midiInPrepareHeader(HMIDIIN input, MIDIHDR* header, UINT headerSize)
{
    return withHandle(inputs(), input, [&](MidiIn&) { return prepare(header, headerSize); });
}

MMRESULT midiInUnprepareHeader(HMIDIIN input, MIDIHDR* header, UINT headerSize)
{
    return withHandle(inputs(), input, [&](MidiIn&) { return unprepare(header, headerSize); });
}

MMRESULT midiInAddBuffer(HMIDIIN input, MIDIHDR* header, UINT headerSize)
{
    return withHandle(inputs(), input, [&](MidiIn& midi) {
        MMRESULT ready = readyToQueue(header, headerSize);
        if (ready != MMSYSERR_NOERROR)
            return ready;
        header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
        header->dwBytesRecorded = 0;
        midi.m_queue.push_back(header);
        // Wakes a receive that ran out of buffers in the middle of a System Exclusive message.
        // This call can get m_lock then because the wait releases it.
        midi.m_changed.notify_all();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT midiInStart(HMIDIIN input)
{
    return withHandle(inputs(), input, [](MidiIn& midi) {
        // Starting an input that already runs keeps its time origin and does not notify the
        // connection again.
        if (!midi.m_started) {
            midi.m_started = true;
            midi.m_startTime = std::chrono::steady_clock::now();
            // Called after m_started is set but still under m_lock. Whatever this triggers must
            // not deliver to this input on the same thread, which would need that lock.
            if (midi.m_connection)
                midi.m_connection->started();
        }
        return MMSYSERR_NOERROR;
    });
}

MMRESULT midiInStop(HMIDIIN input)
{
    return withHandle(inputs(), input, [](MidiIn& midi) {
        midi.stop();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT midiInReset(HMIDIIN input)
{
    return withHandle(inputs(), input, [](MidiIn& midi) {
        // The buffer being filled goes back before the queued ones, so the application gets them
        // in the order it queued them.
        midi.stop();
        midi.giveBackQueued();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT midiInClose(HMIDIIN input)
{
    std::shared_ptr<MidiIn> midi = inputs().find(input);
    if (!midi)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> guard(midi->m_lock);
        // Buffers left over after midiInStop still count, so midiInReset has to give them back
        // before the input can close.
        if (!midi->m_queue.empty() || midi->m_filling)
            return MIDIERR_STILLPLAYING;
        midi->m_closed = true;
        midi->m_started = false;
        ++midi->m_epoch;
        midi->m_changed.notify_all();
    }
    // Done without m_lock: removing a virtual input waits for a delivery in progress, and that
    // delivery needs m_lock to finish. The new epoch has already ended any wait for a buffer.
    midi->m_connection.reset(); // no receive runs after this
    inputs().erase(input);
    qCDebug(lcWinmm) << "input closed";
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutOpen(HMIDIOUT* output, UINT device, DWORD_PTR, DWORD_PTR, DWORD flags)
{
    if (!output)
        return MMSYSERR_INVALPARAM;
    *output = nullptr;
    if (flags != CALLBACK_NULL)
        return MMSYSERR_INVALFLAG; // outputs here report nothing back
    DeviceRef ref;
    if (!resolveDevice(device, true, &ref))
        return MMSYSERR_BADDEVICEID;
    auto midi = std::make_shared<MidiOut>();
    midi->m_connection = ref.backend->openOutput(ref.index);
    if (!midi->m_connection)
        return MMSYSERR_ALLOCATED;
    outputs().insert(midi);
    *output = reinterpret_cast<HMIDIOUT>(midi.get());
    qCDebug(lcWinmm) << "output" << device << "open";
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT output, DWORD message)
{
    unsigned char bytes[3];
    // The status byte decides how many bytes are sent and anything above them is ignored: 0x05C0
    // goes out as C0 05.
    int count = midiMessageLength(static_cast<unsigned char>(message & 0xFF));
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(message >> (8 * i));
    return withHandle(outputs(), output, [&](MidiOut& midi) {
        if (count == 0)
            return MMSYSERR_INVALPARAM; // no running status, and System Exclusive goes long
        return midi.m_connection->send(bytes, size_t(count)) ? MMSYSERR_NOERROR : MIDIERR_NODEVICE;
    });
}

MMRESULT midiOutPrepareHeader(HMIDIOUT output, MIDIHDR* header, UINT headerSize)
{
    return withHandle(outputs(), output, [&](MidiOut&) { return prepare(header, headerSize); });
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT output, MIDIHDR* header, UINT headerSize)
{
    return withHandle(outputs(), output, [&](MidiOut&) { return unprepare(header, headerSize); });
}

MMRESULT midiOutLongMsg(HMIDIOUT output, MIDIHDR* header, UINT headerSize)
{
    return withHandle(outputs(), output, [&](MidiOut& midi) {
        MMRESULT ready = readyToQueue(header, headerSize);
        if (ready != MMSYSERR_NOERROR)
            return ready;
        header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
        bool sent = midi.m_connection->send(
            reinterpret_cast<const unsigned char*>(header->lpData), header->dwBufferLength);
        // The header ends up done whether or not the send succeeded, so it can be unprepared or
        // sent again; only the result tells of a failure.
        header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        return sent ? MMSYSERR_NOERROR : MIDIERR_NODEVICE;
    });
}

MMRESULT midiOutReset(HMIDIOUT output)
{
    // Every message has left by the time its call returns: nothing is pending.
    return withHandle(outputs(), output, [](MidiOut&) { return MMSYSERR_NOERROR; });
}

MMRESULT midiOutClose(HMIDIOUT output)
{
    std::shared_ptr<MidiOut> midi = outputs().find(output);
    if (!midi)
        return MMSYSERR_INVALHANDLE;
    // Erased first so that later lookups fail; taking the lock then waits for a send in progress.
    outputs().erase(output);
    std::lock_guard<std::mutex> guard(midi->m_lock);
    midi->m_connection.reset();
    qCDebug(lcWinmm) << "output closed";
    return MMSYSERR_NOERROR;
}
