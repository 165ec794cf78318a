// The recall safe plug-in: one window kind, without a menu entry, that the scene window shows
// as its RECALL SAFE page and the host reopens from a saved layout.
#pragma once

#include "TAddOn.h"

class RecallSafeAddOn : public TAddOn<RecallSafeAddOn> {
public:
    static constexpr char kClassName[] = "RecallSafeAddOn";
    // {6DB05177-93B1-4D19-B4B0-8D8B1260AC5E}
    static constexpr Z_GUID kClassId { 0x6DB05177, 0x93B1, 0x4D19, 0xB4, 0xB0, 0x8D, 0x8B, 0x12,
        0x60, 0xAC, 0x5E };
    static constexpr int kRecallSafeView = 1;
    static const TWindowKind<RecallSafeAddOn> kKinds[1];

    explicit RecallSafeAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
};
