// MasterStereoAddOn: the plug-in object of the STEREO/MONO window.
#pragma once

#include "TOverviewAddOn.h"

class MasterStereoAddOn : public TOverviewAddOn<MasterStereoAddOn> {
public:
    static constexpr char kClassName[] = "MasterStereoAddOn";
    // {65CCF5BB-C352-4318-B528-591848CA8354}
    static constexpr Z_GUID kClassId { 0x65CCF5BB, 0xC352, 0x4318, 0xB5, 0x28, 0x59, 0x18, 0x48,
        0xCA, 0x83, 0x54 };
    static constexpr int kStereoView = 1;
    static const TWindowKind<MasterStereoAddOn> kKinds[1];
    // The entry's place among the overview windows' controls.
    static constexpr int kControlIndex = 6;

    explicit MasterStereoAddOn(IUnknown* outer = nullptr)
        : TOverviewAddOn(outer)
    {
    }
};
