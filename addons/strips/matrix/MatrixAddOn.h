// MatrixAddOn: the plug-in object of the MATRIX window.
#pragma once

#include "TAddOn.h"

class MatrixAddOn : public TAddOn<MatrixAddOn> {
public:
    static constexpr char kClassName[] = "MatrixAddOn";
    // {A10B8F09-8960-4E7F-998D-EC4BE8E35FC5}
    static constexpr Z_GUID kClassId { 0xA10B8F09, 0x8960, 0x4E7F, 0x99, 0x8D, 0xEC, 0x4B, 0xE8,
        0xE3, 0x5F, 0xC5 };
    static constexpr int kMatrixView = 1;
    static const TWindowKind<MatrixAddOn> kKinds[1];

    explicit MatrixAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }

    // The kit's descriptor with the window-control place of the overview windows.
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    TEditorWindowDescriptor* menuWindowDescriptor(int kind, LONG* result) override
    {
        return windowDescriptor(kind, result);
    }
    // The extensions of this plug-in's own windows only.
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override
    {
        return NSAddOn::ownExtensions(this, window, result);
    }
};
