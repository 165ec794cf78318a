// OutputInsertPatchAddOn: the output insert patch page's plug-in object: one window kind, no menu
// item.
#pragma once

#include "TAddOn.h"

class OutputInsertPatchAddOn : public TAddOn<OutputInsertPatchAddOn> {
public:
    static constexpr char kClassName[] = "OutputInsertPatchAddOn";
    // {FBAA4A47-502F-4D8D-919F-369E1B12D850}
    static constexpr Z_GUID kClassId { 0xFBAA4A47, 0x502F, 0x4D8D, 0x91, 0x9F, 0x36, 0x9E, 0x1B,
        0x12, 0xD8, 0x50 };
    static const TWindowKind<OutputInsertPatchAddOn> kKinds[1];

    explicit OutputInsertPatchAddOn(IUnknown* outer = nullptr);
    ~OutputInsertPatchAddOn() override;
};
