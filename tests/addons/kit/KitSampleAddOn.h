// The kit's sample plug-in: one window kind with a menu entry and a key, and one whose window
// cannot be made.
#pragma once

#include "TAddOn.h"

class KitSampleAddOn : public TAddOn<KitSampleAddOn> {
public:
    static constexpr char kClassName[] = "KitSampleAddOn";
    // {4F1A2C3B-5D6E-4A7F-8B9C-0D1E2F3A4B5C}
    static constexpr Z_GUID kClassId { 0x4F1A2C3B, 0x5D6E, 0x4A7F, 0x8B, 0x9C, 0x0D, 0x1E, 0x2F,
        0x3A, 0x4B, 0x5C };
    static constexpr int kSampleView = 1;
    static constexpr int kUnmadeView = 2;
    static const TWindowKind<KitSampleAddOn> kKinds[2];

    explicit KitSampleAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
};
