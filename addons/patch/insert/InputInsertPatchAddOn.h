// InputInsertPatchAddOn: the input insert patch page's plug-in object: one window kind, no menu
// item.
#pragma once

#include "TAddOn.h"

class InputInsertPatchAddOn : public TAddOn<InputInsertPatchAddOn> {
public:
    static constexpr char kClassName[] = "InputInsertPatchAddOn";
    // {3F5455D4-9D40-4322-BA87-F8A59DD25B03}
    static constexpr Z_GUID kClassId { 0x3F5455D4, 0x9D40, 0x4322, 0xBA, 0x87, 0xF8, 0xA5, 0x9D,
        0xD2, 0x5B, 0x03 };
    static const TWindowKind<InputInsertPatchAddOn> kKinds[1];

    explicit InputInsertPatchAddOn(IUnknown* outer = nullptr);
    ~InputInsertPatchAddOn() override;
};
