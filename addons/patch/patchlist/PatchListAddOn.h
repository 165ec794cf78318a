// PatchListAddOn: the patch list page's plug-in object; the page has no menu item and is opened
// by class id from the patch tab window.
#pragma once

#include "TAddOn.h"

class PatchListAddOn : public TAddOn<PatchListAddOn> {
public:
    static constexpr char kClassName[] = "PatchListAddOn";
    // {27CE54AF-193B-40FD-BDE0-EC7B149F5906}
    static constexpr Z_GUID kClassId { 0x27CE54AF, 0x193B, 0x40FD, 0xBD, 0xE0, 0xEC, 0x7B, 0x14,
        0x9F, 0x59, 0x06 };
    static const TWindowKind<PatchListAddOn> kKinds[1];

    explicit PatchListAddOn(IUnknown* outer = nullptr);
    ~PatchListAddOn() override;
};
