// The transport over the machine's MIDI devices through the WinMM calls: device handles,
// buffers, the input callback and the ring it fills.
#pragma once

#include "TMIDITransport.h"

#include "winmm/mmsystem.h"

#include <QRecursiveMutex>

#include <atomic>

class CircularBuffer;

class TWinMIDI : public TMIDITransport {
public:
    static constexpr int kInputHeaders = 64;
    static constexpr int kOutputHeaders = 8;
    static constexpr DWORD kBufferSize = 4096;
    static constexpr LONG kRingSize = 524288;

    explicit TWinMIDI(IMIDIPortAccessor* accessor);
    ~TWinMIDI() override;
    // Whether every buffer, header and the ring could be allocated.
    bool constructed() const { return m_constructed; }

    int numberOfInputs() const override;
    int numberOfOutputs() const override;
    QUuid getInpPortDescriptor(int number) const override;
    QUuid getOutPortDescriptor(int number) const override;
    // Port number n opens device n - 1; a number of 0 or less opens nothing. Opening while a
    // direction is open closes the open device first. Returns the handle, null when closed.
    void* openInput(int number) override;
    int closeInput() override;
    void* openOutput(int number) override;
    int closeOutput() override;
    // One message: up to 4 bytes below F0 as a short message, anything else as a long one
    // (of any length). False without an open output or when the device refused it.
    bool outputData(int length, const void* data) override;
    // Drains the ring into the System Exclusive assembly, on the pusher thread. Returns 0.
    int read(int length, const void* data, bool afterStatus, bool drop) override;

    // The input callback, with the transport as instance.
    static void MidiInProc(
        HMIDIIN input, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

private:
    QUuid portDescriptor(int number, bool output) const;
    void writeRecord(const unsigned char* record, LONG size, LONG reserve);
    MIDIHDR* freeOutputHeader();
    bool setOutputBuffer(int index, DWORD length);
    void releaseOutputBuffer(int index);

    bool m_constructed = false;
    QRecursiveMutex m_engineMutex;
    MIDIHDR* m_inHeaders = nullptr;
    MIDIHDR* m_outHeaders = nullptr;
    char* m_inBuffers[kInputHeaders] = {};
    char* m_outBuffers[kOutputHeaders] = {};
    std::atomic<HMIDIIN> m_input { nullptr };
    HMIDIOUT m_output = nullptr;
    std::atomic<bool> m_inputClosing { false };
    CircularBuffer* m_ring = nullptr;
};
