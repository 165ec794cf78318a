// InputPatchAddOn: the input patch page's plug-in object: one window kind, no menu item.
#pragma once

#include "TAddOn.h"

class InputPatchAddOn : public TAddOn<InputPatchAddOn> {
public:
    static constexpr char kClassName[] = "InputPatchAddOn";
    // {9685401C-26EC-4E11-9E8C-8992B298984F}
    static constexpr Z_GUID kClassId { 0x9685401C, 0x26EC, 0x4E11, 0x9E, 0x8C, 0x89, 0x92, 0xB2,
        0x98, 0x98, 0x4F };
    static const TWindowKind<InputPatchAddOn> kKinds[1];

    explicit InputPatchAddOn(IUnknown* outer = nullptr);
    ~InputPatchAddOn() override;
};
