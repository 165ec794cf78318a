// The editor end of a virtual port pair as a MIDI port proxy.
#include "LoopbackPortProxy.h"

#include "winmm/VirtualMidi.h"

#include <QLoggingCategory>

#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcLoopback, "zt4r.consolesim", QtWarningMsg)
} // namespace

namespace zt4r::consolesim {

// Opens the output, then the input, and starts the threads only when the input opened. The input
// callback gets this object's address, so the object must stay where it is until the destructor
// closes the device.
LoopbackPortProxy::LoopbackPortProxy(zt4r::winmm::VirtualPortPair& pair, Reader reader)
    : m_reader(std::move(reader))
    , m_cutShort(lcLoopback)
{
    if (pair.outputDevice() < 0 || pair.inputDevice() < 0)
        return;
    if (midiOutOpen(&m_out, UINT(pair.outputDevice()), 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        m_out = nullptr;
    if (midiInOpen(&m_in, UINT(pair.inputDevice()),
            reinterpret_cast<DWORD_PTR>(&LoopbackPortProxy::inputProc),
            reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION)
        != MMSYSERR_NOERROR) {
        // The output stays open in this case: isOpen() answers false, yet outputData() can still
        // send.
        m_in = nullptr;
        return;
    }
    // The buffers are queued before midiInStart(), so the first message finds room. One longer
    // than kBufferSize comes in pieces, which inputProc() joins.
    for (int i = 0; i < kBuffers; ++i) {
        m_headers[i].lpData = m_buffers[i];
        m_headers[i].dwBufferLength = kBufferSize;
        midiInPrepareHeader(m_in, &m_headers[i], sizeof(MIDIHDR));
        midiInAddBuffer(m_in, &m_headers[i], sizeof(MIDIHDR));
    }
    m_thread = std::thread([this] { bufferLoop(); });
    m_readerThread = std::thread([this] { readerLoop(); });
    midiInStart(m_in);
}

LoopbackPortProxy::~LoopbackPortProxy()
{
    if (m_in) {
        {
            // Set under the lock so that neither loop can test its condition, miss the change and
            // then sleep through the notification. The lock is released before midiInReset(),
            // because inputProc() takes it for the buffers coming back. Messages still queued at
            // this point are not read.
            std::lock_guard<std::mutex> lock(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_buffersBack.notify_all();
        m_messagesReady.notify_all();
        midiInReset(m_in); // gives every queued buffer back; the thread no longer re-adds
        if (m_thread.joinable())
            m_thread.join();
        if (m_readerThread.joinable())
            m_readerThread.join();
        for (MIDIHDR& header : m_headers)
            midiInUnprepareHeader(m_in, &header, sizeof(MIDIHDR));
        midiInClose(m_in);
    }
    if (m_out)
        midiOutClose(m_out);
}

bool LoopbackPortProxy::isOpen() const
{
    return m_out && m_in;
}

bool LoopbackPortProxy::outputData(int length, const void* data)
{
    const char* bytes = static_cast<const char*>(data);
    // Tested before the output handle, so a note-on (0x90) answers true even when the output
    // failed to open.
    if (!bytes || length < 1 || uint8_t(bytes[0]) != 0xF0)
        return true; // not a System Exclusive message: accepted and not sent
    if (!m_out)
        return false;
    MIDIHDR header = {};
    header.lpData = const_cast<char*>(bytes);
    header.dwBufferLength = DWORD(length);
    if (midiOutPrepareHeader(m_out, &header, sizeof header) != MMSYSERR_NOERROR)
        return false;
    const bool sent = midiOutLongMsg(m_out, &header, sizeof header) == MMSYSERR_NOERROR;
    midiOutUnprepareHeader(m_out, &header, sizeof header);
    return sent;
}

QUuid LoopbackPortProxy::portId(int)
{
    return QUuid();
}

LONG LoopbackPortProxy::selectPorts(const QUuid*, int)
{
    return 0;
}

void LoopbackPortProxy::setUserFlag(bool flag)
{
    m_userFlag = flag;
}

bool LoopbackPortProxy::userFlag()
{
    return m_userFlag;
}

// Calls the reader directly on the caller's thread, so flush() does not wait for it. The full
// length is returned even when the data is dropped.
int LoopbackPortProxy::read(int length, const void* data, bool, bool drop)
{
    if (!drop && data && length > 0 && m_reader)
        m_reader(static_cast<const uint8_t*>(data), length);
    return length;
}

// Waits until the buffers are back with the device and the reader has returned from the last whole
// message; an unfinished one in m_message does not count. Called from within the reader on the
// reader thread it would wait for itself, as m_reading stays 1 until the reader returns.
void LoopbackPortProxy::flush()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] {
        return (m_filled.empty() && m_busy == 0 && m_messages.empty() && m_reading == 0)
            || m_stopping;
    });
}

void LoopbackPortProxy::inputProc(
    HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    // Runs on the device's side; it may not call back into the midiIn functions, so the
    // bytes are taken here and the buffer goes to the buffer thread, which queues it again.
    if (message != MIM_LONGDATA)
        return;
    auto* self = reinterpret_cast<LoopbackPortProxy*>(instance);
    auto* header = reinterpret_cast<MIDIHDR*>(param1);
    bool whole = false;
    {
        std::lock_guard<std::mutex> lock(self->m_lock);
        QByteArray& joined = self->m_message;
        if (!joined.isEmpty() && header->dwBytesRecorded > 0
            && uint8_t(header->lpData[0]) == 0xF0) {
            // A message cut short: joined to the next one it would swallow it whole.
            self->m_cutShort.dropped(joined.size());
            joined.clear();
        }
        joined.append(header->lpData, qsizetype(header->dwBytesRecorded));
        // Only a closing F7 completes a message: F0 43 in one buffer and 10 F7 in the next become
        // one message of four bytes. The exchange leaves m_message empty for the next.
        if (!joined.isEmpty() && uint8_t(joined.back()) == 0xF7) {
            self->m_messages.push_back(std::exchange(joined, QByteArray()));
            whole = true;
        }
        // Queued even when it brought no bytes, and under the same lock as the message, so flush()
        // cannot see one without the other.
        self->m_filled.push_back(header);
    }
    if (whole)
        self->m_messagesReady.notify_one();
    self->m_buffersBack.notify_one();
}

void LoopbackPortProxy::bufferLoop()
{
    for (;;) {
        MIDIHDR* header = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_buffersBack.wait(lock, [this] { return m_stopping || !m_filled.empty(); });
            if (m_stopping)
                return;
            header = m_filled.front();
            m_filled.pop_front();
            // Counted in the same locked step as the removal; otherwise flush() could find the
            // queue empty while this buffer is still on its way back.
            ++m_busy;
        }
        // Back to the device at once: a reader that waits never leaves the input without
        // buffers.
        midiInAddBuffer(m_in, header, sizeof(MIDIHDR));
        {
            std::lock_guard<std::mutex> lock(m_lock);
            --m_busy;
        }
        m_changed.notify_all();
    }
}

// A single thread takes the messages from the front, so the reader gets them one at a time in
// arrival order. It runs without the lock, so a slow reader does not hold up inputProc() or the
// return of buffers.
void LoopbackPortProxy::readerLoop()
{
    for (;;) {
        QByteArray message;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_messagesReady.wait(lock, [this] { return m_stopping || !m_messages.empty(); });
            if (m_stopping)
                return;
            message = std::move(m_messages.front());
            m_messages.pop_front();
            ++m_reading;
        }
        // Without a reader the message is discarded, but it is still counted in and out so that
        // flush() can finish.
        if (m_reader)
            m_reader(reinterpret_cast<const uint8_t*>(message.constData()), int(message.size()));
        {
            std::lock_guard<std::mutex> lock(m_lock);
            --m_reading;
        }
        m_changed.notify_all();
    }
}

} // namespace zt4r::consolesim
