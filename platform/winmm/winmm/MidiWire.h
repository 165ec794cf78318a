// Byte counts of MIDI messages on the wire, by their status byte.
#pragma once

namespace zt4r::winmm {

// The bytes of a message that begins with status, status included: 3 for notes, controllers,
// pitch bend, song position; 2 for program, channel pressure, time code, song select; 1 for
// tune request, real-time and undefined system bytes; 0 for the System Exclusive start (its
// length is open) and for data bytes.
constexpr int midiMessageLength(unsigned char status)
{
    if (status < 0x80 || status == 0xF0)
        return 0;
    if (status < 0xF0) {
        int kind = status >> 4;
        return kind == 0xC || kind == 0xD ? 2 : 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

constexpr bool isRealTime(unsigned char byte)
{
    return byte >= 0xF8;
}

} // namespace zt4r::winmm
