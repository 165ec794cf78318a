// MasterDCAAddOn: the plug-in object of the DCA window.
#pragma once

#include "TOverviewAddOn.h"

class MasterDCAAddOn : public TOverviewAddOn<MasterDCAAddOn> {
public:
    static constexpr char kClassName[] = "MasterDCAAddOn";
    // {BA017FF8-2A53-42CA-B39C-E56EA927E017}: the master window opens the DCA window by it.
    static constexpr Z_GUID kClassId { 0xBA017FF8, 0x2A53, 0x42CA, 0xB3, 0x9C, 0xE5, 0x6E, 0xA9,
        0x27, 0xE0, 0x17 };
    static constexpr int kDcaView = 1;
    static const TWindowKind<MasterDCAAddOn> kKinds[1];
    // The entry's place among the overview windows' controls.
    static constexpr int kControlIndex = 7;

    explicit MasterDCAAddOn(IUnknown* outer = nullptr)
        : TOverviewAddOn(outer)
    {
    }
};
