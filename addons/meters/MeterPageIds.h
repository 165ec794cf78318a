// The class ids of the two meter pages, by which the meter tab window opens them.
#pragma once

#include "Z_GUID.h"

// {42D0D534-3D24-44F1-B668-B559CBFC18D5}
inline constexpr Z_GUID kInputMeterPageId { 0x42D0D534, 0x3D24, 0x44F1, 0xB6, 0x68, 0xB5, 0x59,
    0xCB, 0xFC, 0x18, 0xD5 };
// {C743D322-4638-4F51-9992-90DFE9B1DD45}
inline constexpr Z_GUID kOutputMeterPageId { 0xC743D322, 0x4638, 0x4F51, 0x99, 0x92, 0x90, 0xDF,
    0xE9, 0xB1, 0xDD, 0x45 };
