// Vari15GEQAddOn: the plug-in of the Vari15 GEQ editor: nine editors (locked to a rack, or
// free and following the console's selected GEQ) and the modal link dialog of its sections.
#pragma once

#include "TAddOn.h"

#include <array>

class Vari15GEQAddOn : public TAddOn<Vari15GEQAddOn> {
public:
    static constexpr char kClassName[] = "Vari15GEQAddOn";
    // {466FCA50-BDE3-49E0-8840-6FAFA7A2CBA2}
    static constexpr Z_GUID kClassId { 0x466FCA50, 0xBDE3, 0x49E0, 0x88, 0x40, 0x6F, 0xAF, 0xA7,
        0xA2, 0xCB, 0xA2 };
    static constexpr int kFreeEditor = 9;
    static constexpr int kLinkDialog = 10;
    static const std::array<TWindowKind<Vari15GEQAddOn>, 10> kKinds;

    explicit Vari15GEQAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
};
