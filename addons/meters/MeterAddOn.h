// MeterAddOn: the meter tab window's plug-in object: two kinds, one per tab, both the one
// "Meter" window.
#pragma once

#include "MeterIEditorExtensions.h"
#include "TTabAddOn.h"

class MeterAddOn : public TTabAddOn<MeterAddOn, MeterIEditorExtensions> {
public:
    static constexpr char kClassName[] = "MeterAddOn";
    // {43E8E2A4-68E3-4A4D-9030-5A1C02DEE859}
    static constexpr Z_GUID kClassId { 0x43E8E2A4, 0x68E3, 0x4A4D, 0x90, 0x30, 0x5A, 0x1C, 0x02,
        0xDE, 0xE8, 0x59 };
    static constexpr int kInputMeter = 1;
    static constexpr int kOutputMeter = 2;
    static const TWindowKind<MeterAddOn> kKinds[2];

    explicit MeterAddOn(IUnknown* outer = nullptr);
    ~MeterAddOn() override;
};
