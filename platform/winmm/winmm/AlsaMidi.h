// The ALSA sequencer backend's translation between sequencer events and MIDI bytes.
#pragma once

#include "winmm/MidiBackend.h"

#include <alsa/asoundlib.h>

#include <functional>

namespace zt4r::winmm::alsa {

// The largest System Exclusive piece one outgoing sequencer event carries.
constexpr size_t kSysexPiece = 256;

// Hands the MIDI bytes of one received event to sink: a System Exclusive event's piece as
// it came (the sink's parser joins the pieces), any other MIDI event decoded with its status
// byte. Events that carry no MIDI are ignored.
void forwardEvent(snd_midi_event_t* decoder, const snd_seq_event_t& event, InputSink& sink);

// Turns outgoing bytes into sequencer events, in order: System Exclusive in pieces of at most
// kSysexPiece bytes, every other message as its own event. A System Exclusive message may span
// several calls. send gets each event before the next is built; false from send stops.
class EventEncoder {
public:
    EventEncoder();
    ~EventEncoder();
    EventEncoder(const EventEncoder&) = delete;
    EventEncoder& operator=(const EventEncoder&) = delete;

    bool valid() const { return m_encoder != nullptr; }
    bool encode(const unsigned char* data, size_t length,
        const std::function<bool(snd_seq_event_t&)>& send);

private:
    snd_midi_event_t* m_encoder = nullptr;
    bool m_inSysex = false;
};

} // namespace zt4r::winmm::alsa
