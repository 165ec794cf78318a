// The host object's optional service that the preferences can reach; the system never calls it.
#pragma once

#include "win/guid.h"

// {0958ECAA-6709-4267-9696-33D56FEC4F6A}
inline constexpr IID IID_IMPHostService
    = { 0x0958ECAA, 0x6709, 0x4267, { 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A } };
