// MatrixAddOn: the plug-in object of the MATRIX window.
#pragma once

#include "TOverviewAddOn.h"

class MatrixAddOn : public TOverviewAddOn<MatrixAddOn> {
public:
    static constexpr char kClassName[] = "MatrixAddOn";
    // {A10B8F09-8960-4E7F-998D-EC4BE8E35FC5}
    static constexpr Z_GUID kClassId { 0xA10B8F09, 0x8960, 0x4E7F, 0x99, 0x8D, 0xEC, 0x4B, 0xE8,
        0xE3, 0x5F, 0xC5 };
    static constexpr int kMatrixView = 1;
    static const TWindowKind<MatrixAddOn> kKinds[1];
    // The entry's place among the overview windows' controls.
    static constexpr int kControlIndex = 5;

    explicit MatrixAddOn(IUnknown* outer = nullptr)
        : TOverviewAddOn(outer)
    {
    }
};
