// DirectOutPatchAddOn: the direct out patch page's plug-in object: one window kind, no menu
// item.
#pragma once

#include "TAddOn.h"

class DirectOutPatchAddOn : public TAddOn<DirectOutPatchAddOn> {
public:
    static constexpr char kClassName[] = "DirectOutPatchAddOn";
    // {5ECEF38A-3EAD-4567-B96E-D9C1C652635F}
    static constexpr Z_GUID kClassId { 0x5ECEF38A, 0x3EAD, 0x4567, 0xB9, 0x6E, 0xD9, 0xC1, 0xC6,
        0x52, 0x63, 0x5F };
    static const TWindowKind<DirectOutPatchAddOn> kKinds[1];

    explicit DirectOutPatchAddOn(IUnknown* outer = nullptr);
    ~DirectOutPatchAddOn() override;
};
