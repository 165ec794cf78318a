// GEQAddOn: the plug-in of the 31-band GEQ editor: nine editors (locked to a rack, or free and
// following the console's selected GEQ) and the modal link dialog, opened by class id only.
#pragma once

#include "TAddOn.h"

#include <array>

class GEQAddOn : public TAddOn<GEQAddOn> {
public:
    static constexpr char kClassName[] = "GEQAddOn";
    // {0C7E9F91-94A8-4EE9-A1F8-934524DF27D8}
    static constexpr Z_GUID kClassId { 0x0C7E9F91, 0x94A8, 0x4EE9, 0xA1, 0xF8, 0x93, 0x45, 0x24,
        0xDF, 0x27, 0xD8 };
    static constexpr int kFreeEditor = 9;
    static constexpr int kLinkDialog = 10;
    static const std::array<TWindowKind<GEQAddOn>, 10> kKinds;

    explicit GEQAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
};
