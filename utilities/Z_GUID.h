// Z_GUID: a GUID constant written as its eleven parts, for class ids and interface ids.
#pragma once

#include "win/guid.h"

struct Z_GUID : GUID {
    constexpr Z_GUID()
        : GUID{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}
    {
    }
    constexpr Z_GUID(unsigned int d1, unsigned short d2, unsigned short d3, unsigned char b0,
                     unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4,
                     unsigned char b5, unsigned char b6, unsigned char b7)
        : GUID{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}
    {
    }
    constexpr Z_GUID(const GUID& other)
        : GUID(other)
    {
    }
    constexpr Z_GUID& operator=(const GUID& other)
    {
        GUID::operator=(other);
        return *this;
    }
};
static_assert(sizeof(Z_GUID) == 16, "Z_GUID keeps the 16-byte GUID layout");
