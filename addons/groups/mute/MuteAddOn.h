// The mute group plug-in: one window kind, without a menu entry, opened by its class id.
#pragma once

#include "TAddOn.h"

class MuteAddOn : public TAddOn<MuteAddOn> {
public:
    static constexpr char kClassName[] = "MuteAddOn";
    // {06D49FCF-8ADF-4313-BD37-FA2237CFA773}
    static constexpr Z_GUID kClassId { 0x06D49FCF, 0x8ADF, 0x4313, 0xBD, 0x37, 0xFA, 0x22, 0x37,
        0xCF, 0xA7, 0x73 };
    static constexpr int kMuteGroupView = 1;
    static const TWindowKind<MuteAddOn> kKinds[1];

    explicit MuteAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
};
