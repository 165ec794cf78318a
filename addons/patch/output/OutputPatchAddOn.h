// OutputPatchAddOn: the output patch page's plug-in object: one window kind, no menu item.
#pragma once

#include "TAddOn.h"

class OutputPatchAddOn : public TAddOn<OutputPatchAddOn> {
public:
    static constexpr char kClassName[] = "OutputPatchAddOn";
    // {B64E22E7-5004-4657-B393-2A824D1B36E4}
    static constexpr Z_GUID kClassId { 0xB64E22E7, 0x5004, 0x4657, 0xB3, 0x93, 0x2A, 0x82, 0x4D,
        0x1B, 0x36, 0xE4 };
    static const TWindowKind<OutputPatchAddOn> kKinds[1];

    explicit OutputPatchAddOn(IUnknown* outer = nullptr);
    ~OutputPatchAddOn() override;
};
