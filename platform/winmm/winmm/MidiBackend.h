// The backends behind the WinMM-shaped MIDI calls: the machine's MIDI ports and the
// in-process virtual port pairs.
#pragma once

#include <QString>

#include <cstddef>
#include <memory>

namespace zt4r::winmm {

// Takes the bytes an input port receives, in arrival order: any mix of messages, System
// Exclusive messages whole or in pieces, running status. Called on one thread at a time.
class InputSink {
public:
    virtual void receive(const unsigned char* data, size_t length) = 0;

protected:
    ~InputSink() = default;
};

// An open input port. Once the destructor has returned, its sink is not called again.
class InputConnection {
public:
    virtual ~InputConnection();
    // The port's reader has started taking what arrives (midiInStart).
    virtual void started() { }
};

// An open output port.
class OutputConnection {
public:
    virtual ~OutputConnection();
    // Sends the bytes whole and in order: one short message, or a long message's buffer.
    virtual bool send(const unsigned char* data, size_t length) = 0;
};

// One family of ports. Ports are numbered from 0 per direction; the numbering may change
// whenever ports come or go.
class MidiBackend {
public:
    virtual ~MidiBackend();
    virtual int inputCount() = 0;
    virtual int outputCount() = 0;
    // The port's name; a null text when there is no such port.
    virtual QString inputName(int index) = 0;
    virtual QString outputName(int index) = 0;
    // Null when the port is not there or refuses to open.
    virtual std::unique_ptr<InputConnection> openInput(int index, InputSink* sink) = 0;
    virtual std::unique_ptr<OutputConnection> openOutput(int index) = 0;
};

// The machine's MIDI ports (the ALSA sequencer); null when this build has no ALSA support or
// the machine has no sequencer.
MidiBackend* systemBackend();
// The in-process virtual port pairs (VirtualMidi.h).
MidiBackend& virtualBackend();

// Whether the device lists hold the machine's ports (first) before the virtual pairs. On by
// default; tests that count devices turn it off.
void setSystemPortsListed(bool listed);
bool systemPortsListed();

} // namespace zt4r::winmm
