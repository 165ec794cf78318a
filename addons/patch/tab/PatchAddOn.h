// PatchAddOn: the patch tab window's plug-in object: six kinds, one per tab, all the one
// "Patch Editor" window.
#pragma once

#include "PatchIEditorExtensions.h"
#include "TTabAddOn.h"

class PatchAddOn : public TTabAddOn<PatchAddOn, PatchIEditorExtensions> {
public:
    static constexpr char kClassName[] = "PatchAddOn";
    // {E3243B44-E7C9-4A79-AB1F-0538A4F2DAB1}
    static constexpr Z_GUID kClassId { 0xE3243B44, 0xE7C9, 0x4A79, 0xAB, 0x1F, 0x05, 0x38, 0xA4,
        0xF2, 0xDA, 0xB1 };
    static const TWindowKind<PatchAddOn> kKinds[6];

    explicit PatchAddOn(IUnknown* outer = nullptr);
    ~PatchAddOn() override;
};
