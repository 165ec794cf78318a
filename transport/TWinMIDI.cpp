/*
 * Moves MIDI between WinMM devices and the TMIDITransport base. On input, MidiInProc copies each
 * message into the ring and sets the wake event; read, on the pusher thread, takes the records
 * out, queues long-message headers on the device again and hands the bytes to
 * TMIDITransport::read. On output, outputData sends a packed short message or copies the data into
 * a free header. Opening, closing and sending hold the recursive m_engineMutex, while the callback
 * takes no lock and relies on the atomic m_inputClosing.
 */
#include "TWinMIDI.h"

#include "AnnotatedLocker.h"
#include "TransportLog.h"

#include "CircularBuffer.h"

#include "win/heapapi.h"
#include "win/synchapi.h"

#include <cstring>
#include <new>

namespace {

// Ring records: the header address (0 for a short message), then a short message's 4 bytes,
// or a long message's byte count and its bytes. Each record is written whole in one write, so
// the pusher never sees half of one.
constexpr LONG kAddressSize = LONG(sizeof(quintptr));
// With 8-byte addresses both sizes are 8 + 4 = 12, which makes the header reserve below 64 * 12 =
// 768 bytes of the ring.
constexpr LONG kShortRecord = kAddressSize + 4;
constexpr LONG kLongHead = kAddressSize + 4;
// Room kept for the records that give the input headers back: short messages and long
// message bytes never take it, so a header always finds its way back to the device.
constexpr LONG kHeaderReserve = TWinMIDI::kInputHeaders * kLongHead;

// Leaves lpData and dwBufferLength alone, which openInput sets itself. Zeroing dwFlags drops the
// state an earlier session left, so the header can be prepared afresh.
void clearHeader(MIDIHDR& header)
{
    header.lpNext = nullptr;
    header.dwUser = 0;
    header.dwOffset = 0;
    header.dwBytesRecorded = 0;
    header.dwFlags = 0;
}

} // namespace

// Any failed allocation returns early with m_constructed still false, and both open methods then
// refuse to open a device. The zeroed output headers start with dwFlags 0, which freeOutputHeader
// takes as free.
TWinMIDI::TWinMIDI(IMIDIPortAccessor* accessor)
    : TMIDITransport(accessor)
{
    HANDLE heap = GetProcessHeap();
    m_ring = new (std::nothrow) CircularBuffer(kRingSize);
    m_inHeaders
        = static_cast<MIDIHDR*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(MIDIHDR) * kInputHeaders));
    m_outHeaders = static_cast<MIDIHDR*>(
        HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(MIDIHDR) * kOutputHeaders));
    if (!m_ring || !m_inHeaders || !m_outHeaders)
        return;
    for (int i = 0; i < kInputHeaders; ++i) {
        m_inBuffers[i] = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, kBufferSize));
        if (!m_inBuffers[i])
            return;
    }
    for (int i = 0; i < kOutputHeaders; ++i) {
        m_outBuffers[i] = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, kBufferSize));
        if (!m_outBuffers[i])
            return;
        m_outHeaders[i].lpData = m_outBuffers[i];
    }
    m_constructed = true;
}

// Both directions close before any memory goes, because an open device may still use the headers
// and buffers, and the callback writes to the ring.
TWinMIDI::~TWinMIDI()
{
    closeInput();
    closeOutput();
    HANDLE heap = GetProcessHeap();
    for (char* buffer : m_inBuffers)
        HeapFree(heap, 0, buffer);
    for (char* buffer : m_outBuffers)
        HeapFree(heap, 0, buffer);
    HeapFree(heap, 0, m_inHeaders);
    HeapFree(heap, 0, m_outHeaders);
    delete m_ring;
}

int TWinMIDI::numberOfInputs() const
{
    return accessor() ? accessor()->numberOfPlugs(false) : 0;
}

int TWinMIDI::numberOfOutputs() const
{
    return accessor() ? accessor()->numberOfPlugs(true) : 0;
}

// Compares the number in front of the first semicolon, so "3;Name" matches 3. The map is searched
// in id order and the first match wins; no match gives a null id.
QUuid TWinMIDI::portDescriptor(int number, bool output) const
{
    if (!accessor())
        return QUuid();
    const TSystemMIDIMap& map = accessor()->plugs(output);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value().section(QLatin1Char(';'), 0, 0).toInt() == number)
            return it.key();
    }
    return QUuid();
}

QUuid TWinMIDI::getInpPortDescriptor(int number) const
{
    return portDescriptor(number, false);
}

QUuid TWinMIDI::getOutPortDescriptor(int number) const
{
    return portDescriptor(number, true);
}

void* TWinMIDI::openInput(int number)
{
    AnnotatedLocker lock(m_engineMutex);
    // A number of 0 or less leaves an open device running and returns its handle.
    if (number <= 0 || !m_constructed)
        return m_input.load();
    closeInput();
    HMIDIIN input = nullptr;
    if (midiInOpen(&input, UINT(number - 1), reinterpret_cast<DWORD_PTR>(&TWinMIDI::MidiInProc),
            reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION)
        != MMSYSERR_NOERROR) {
        qCDebug(lcTransport) << "input port" << number << "does not open";
        return nullptr;
    }
    // Stored before the buffers are queued, because closeInput does nothing without it and must be
    // able to undo a half-finished opening.
    m_input.store(input);
    for (int i = 0; i < kInputHeaders; ++i) {
        MIDIHDR& header = m_inHeaders[i];
        clearHeader(header);
        header.lpData = m_inBuffers[i];
        header.dwBufferLength = kBufferSize;
        midiInPrepareHeader(input, &header, sizeof(MIDIHDR));
        // The result of preparing needs no check of its own: WinMM refuses to queue an unprepared
        // header, so that failure ends here too.
        if (midiInAddBuffer(input, &header, sizeof(MIDIHDR)) != MMSYSERR_NOERROR) {
            closeInput();
            return nullptr;
        }
    }
    if (midiInStart(input) != MMSYSERR_NOERROR) {
        closeInput();
        return nullptr;
    }
    // Messages that arrive before the pusher runs wait in the ring.
    startPusherThread();
    qCDebug(lcTransport) << "input port" << number << "open";
    return input;
}

// Returns -1 when no input is open. The order matters: the closing flag makes the callback ignore
// what the device still delivers, and the pusher stops before the handle is cleared, since read
// queues headers on that handle.
int TWinMIDI::closeInput()
{
    AnnotatedLocker lock(m_engineMutex);
    HMIDIIN input = m_input.load();
    if (!input)
        return -1;
    m_inputClosing.store(true);
    stopPusherThread();
    midiInStop(input);
    m_input.store(nullptr);
    // Makes the device give up its queued buffers; WinMM does not unprepare a header that is still
    // queued.
    midiInReset(input);
    for (int i = 0; i < kInputHeaders; ++i)
        midiInUnprepareHeader(input, &m_inHeaders[i], sizeof(MIDIHDR));
    midiInClose(input);
    // The device has gone quiet: what it left in the ring, and a message it cut short, belong
    // to this input only and must not reach the next one.
    m_ring->read(nullptr, m_ring->avail());
    discardPendingMessage();
    // Lowered only after the ring is empty, so that the next input's callback can write again.
    m_inputClosing.store(false);
    return 0;
}

void* TWinMIDI::openOutput(int number)
{
    AnnotatedLocker lock(m_engineMutex);
    if (number <= 0 || !m_constructed)
        return m_output;
    closeOutput();
    // Without a callback, the end of a long message shows only in its header's MHDR_DONE flag,
    // which freeOutputHeader polls.
    if (midiOutOpen(&m_output, UINT(number - 1), 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        qCDebug(lcTransport) << "output port" << number << "does not open";
        m_output = nullptr;
    }
    return m_output;
}

int TWinMIDI::closeOutput()
{
    AnnotatedLocker lock(m_engineMutex);
    if (!m_output)
        return -1;
    // Ends pending long messages, so that their headers can be unprepared and oversized buffers
    // freed.
    midiOutReset(m_output);
    for (int i = 0; i < kOutputHeaders; ++i) {
        midiOutUnprepareHeader(m_output, &m_outHeaders[i], sizeof(MIDIHDR));
        m_outHeaders[i].dwFlags = 0;
        releaseOutputBuffer(i);
    }
    midiOutClose(m_output);
    m_output = nullptr;
    return 0;
}

// A data pointer other than the header's own buffer marks an oversized allocation, the only kind
// freed here. Calling it again does nothing further.
void TWinMIDI::releaseOutputBuffer(int index)
{
    MIDIHDR& header = m_outHeaders[index];
    if (header.lpData != m_outBuffers[index])
        HeapFree(GetProcessHeap(), 0, header.lpData);
    header.lpData = m_outBuffers[index];
}

// 4096 bytes still fit the header's own buffer; 4097 get an allocation. If that fails, the header
// keeps its own buffer and stays free for the next message.
bool TWinMIDI::setOutputBuffer(int index, DWORD length)
{
    // A message longer than the header's own buffer leaves whole from a buffer of its size.
    releaseOutputBuffer(index);
    if (length > kBufferSize) {
        char* large = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, length));
        if (!large)
            return false;
        m_outHeaders[index].lpData = large;
    }
    return true;
}

// A header with dwFlags 0 is free. One marked done becomes free here, but an oversized buffer
// stays attached until the header's next use or closeOutput. While none is free the caller waits,
// holding m_engineMutex.
MIDIHDR* TWinMIDI::freeOutputHeader()
{
    for (;;) {
        for (int i = 0; i < kOutputHeaders; ++i) {
            MIDIHDR& header = m_outHeaders[i];
            if (header.dwFlags & MHDR_DONE) {
                header.dwFlags = 0;
                header.dwBufferLength = 0;
                midiOutUnprepareHeader(m_output, &header, sizeof(MIDIHDR));
            }
            if (header.dwFlags == 0)
                return &header;
        }
        Sleep(0);
    }
}

bool TWinMIDI::outputData(int length, const void* data)
{
    AnnotatedLocker lock(m_engineMutex);
    if (!m_output || length <= 0 || !data)
        return false;
    auto* bytes = static_cast<const unsigned char*>(data);
    if (length <= 4 && bytes[0] < 0xF0) {
        DWORD message = 0;
        // The first byte goes lowest: 90 3C 7F becomes 0x7F3C90.
        for (int i = 0; i < length; ++i)
            message |= DWORD(bytes[i]) << (8 * i);
        return midiOutShortMsg(m_output, message) == MMSYSERR_NOERROR;
    }
    MIDIHDR* header = freeOutputHeader();
    // The position in m_outHeaders also selects the matching entry of m_outBuffers.
    int index = int(header - m_outHeaders);
    if (!setOutputBuffer(index, DWORD(length)))
        return false;
    std::memcpy(header->lpData, data, size_t(length));
    // Set to the message's length, not the buffer's capacity, because midiOutLongMsg sends this
    // many bytes.
    header->dwBufferLength = DWORD(length);
    if (midiOutPrepareHeader(m_output, header, sizeof(MIDIHDR)) != MMSYSERR_NOERROR)
        return false;
    midiOutLongMsg(m_output, header, sizeof(MIDIHDR));
    return true;
}

// Drops the whole record unless size plus reserve is free, so the ring never holds part of one.
// The callers log the loss.
void TWinMIDI::writeRecord(const unsigned char* record, LONG size, LONG reserve)
{
    if (kRingSize - m_ring->avail() < size + reserve)
        return;
    m_ring->write(record, size);
}

void TWinMIDI::MidiInProc(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    auto* self = reinterpret_cast<TWinMIDI*>(instance);
    if (!self || self->m_inputClosing.load())
        return;
    if (message == MIM_DATA) {
        unsigned char record[kShortRecord];
        quintptr none = 0;
        DWORD shortMessage = DWORD(param1);
        std::memcpy(record, &none, kAddressSize);
        // On little-endian Windows this restores wire order: 0x7F3C90 is stored as 90 3C 7F 00.
        std::memcpy(record + kAddressSize, &shortMessage, 4);
        if (kRingSize - self->m_ring->avail() < kShortRecord + kHeaderReserve)
            qCWarning(lcTransport) << "input ring full: short message dropped";
        self->writeRecord(record, kShortRecord, kHeaderReserve);
    } else if (message == MIM_LONGDATA) {
        auto* header = reinterpret_cast<MIDIHDR*>(param1);
        if (!header)
            return;
        unsigned char record[kLongHead + kBufferSize];
        quintptr address = reinterpret_cast<quintptr>(header);
        DWORD length = qMin(header->dwBytesRecorded, kBufferSize);
        std::memcpy(record, &address, kAddressSize);
        if (kRingSize - self->m_ring->avail() < kLongHead + LONG(length) + kHeaderReserve) {
            qCWarning(lcTransport) << "input ring full: System Exclusive bytes dropped";
            length = 0; // the header still goes back to the device
        }
        std::memcpy(record + kAddressSize, &length, 4);
        std::memcpy(record + kLongHead, header->lpData, length);
        // A record without bytes may use the reserve, since its only task is to return the header.
        self->writeRecord(record, kLongHead + LONG(length), length ? kHeaderReserve : 0);
    } else {
        return;
    }
    // Set even after a drop, because the records filling the ring still have to be drained.
    SetEvent(self->wakeEvent());
}

int TWinMIDI::read(int, const void*, bool afterStatus, bool drop)
{
    unsigned char local[kBufferSize];
    while (m_ring->avail() > 0) {
        quintptr address = 0;
        if (m_ring->read(reinterpret_cast<unsigned char*>(&address), kAddressSize) != kAddressSize)
            break;
        if (address == 0) {
            unsigned char shortMessage[4];
            if (m_ring->read(shortMessage, 4) == 4)
                TMIDITransport::read(4, shortMessage, true, false);
            continue;
        }
        auto* header = reinterpret_cast<MIDIHDR*>(address);
        // Only the done flag is cleared; midiInAddBuffer needs the prepared flag to stay. The
        // header can go back before its bytes are read, since the callback copied them into the
        // ring.
        header->dwFlags &= ~MHDR_DONE;
        header->dwBytesRecorded = 0;
        midiInAddBuffer(m_input.load(), header, sizeof(MIDIHDR));
        DWORD length = 0;
        if (m_ring->read(reinterpret_cast<unsigned char*>(&length), 4) != 4 || length == 0)
            continue;
        if (unsigned char* inPlace = m_ring->contiguous(LONG(length))) {
            TMIDITransport::read(int(length), inPlace, afterStatus, drop);
            // Consumed only after the base has used the bytes in place, or the callback could
            // overwrite them.
            m_ring->read(nullptr, LONG(length));
        } else {
            bool fits = length <= kBufferSize;
            // Reading with a null target skips a length too big for local, so the next read starts
            // at a record's head.
            LONG got = m_ring->read(fits ? local : nullptr, LONG(length));
            if (fits && got == LONG(length))
                TMIDITransport::read(int(length), local, afterStatus, drop);
        }
    }
    return 0;
}
