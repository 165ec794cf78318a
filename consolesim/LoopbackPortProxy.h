// A MIDI port proxy over the editor end of a virtual port pair: what the model sends leaves
// by the pair's output device, what arrives at the pair's input device is handed on, one
// whole System Exclusive message at a time, on a delivery thread of its own; however long
// the reader takes, the input keeps its buffers. A message is joined as its last buffer
// comes back from the device, so that it reaches the reader with one thread hand-over.
#pragma once

#include "CutShortLog.h"
#include "TMIDIProxyInOut.h"
#include "winmm/mmsystem.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zt4r::winmm {
class VirtualPortPair;
}

namespace zt4r::consolesim {

class LoopbackPortProxy final : public TMIDIProxyInOut {
public:
    // Receives each complete message, F0 through F7, on the delivery thread.
    using Reader = std::function<void(const uint8_t* data, int length)>;

    LoopbackPortProxy(zt4r::winmm::VirtualPortPair& pair, Reader reader);
    ~LoopbackPortProxy() override;

    // Both devices opened and the input started.
    bool isOpen() const;

    bool outputData(int length, const void* data) override;
    QUuid portId(int direction) override;
    LONG selectPorts(const QUuid ports[2], int index) override;
    void setUserFlag(bool flag) override;
    bool userFlag() override;
    // Bytes from elsewhere are handed to the reader as they stand, on the calling thread.
    int read(int length, const void* data, bool afterStatus, bool drop) override;

    // Waits until every message that reached the input so far has been handed on.
    void flush();
    // The messages cut short that the input dropped.
    const TCutShortLog& cutShort() const { return m_cutShort; }

private:
    static constexpr int kBuffers = 8;
    static constexpr int kBufferSize = 4096;

    static void inputProc(
        HMIDIIN input, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
    void bufferLoop();
    void readerLoop();

    Reader m_reader;
    HMIDIOUT m_out = nullptr;
    HMIDIIN m_in = nullptr;
    MIDIHDR m_headers[kBuffers] = {};
    char m_buffers[kBuffers][kBufferSize] = {};
    bool m_userFlag = false;

    std::mutex m_lock;
    std::condition_variable m_changed; // for flush()
    std::condition_variable m_buffersBack; // for the buffer thread
    std::condition_variable m_messagesReady; // for the reader thread
    std::deque<MIDIHDR*> m_filled; // read out, waiting to go back to the device
    int m_busy = 0; // buffers the buffer thread is queueing again
    std::deque<QByteArray> m_messages; // whole messages waiting for the reader
    int m_reading = 0; // messages the reader is handling
    bool m_stopping = false;
    QByteArray m_message; // the System Exclusive message being joined
    TCutShortLog m_cutShort;
    std::thread m_thread; // gives the read buffers back to the device
    std::thread m_readerThread; // hands whole messages to the reader
};

} // namespace zt4r::consolesim
