// Builds without ALSA list none of the machine's MIDI ports.
#include "winmm/MidiBackend.h"

namespace zt4r::winmm {

MidiBackend* systemBackend()
{
    return nullptr;
}

} // namespace zt4r::winmm
