// MasterStereoAddOn: the plug-in object of the STEREO/MONO window.
#pragma once

#include "TAddOn.h"

class MasterStereoAddOn : public TAddOn<MasterStereoAddOn> {
public:
    static constexpr char kClassName[] = "MasterStereoAddOn";
    // {65CCF5BB-C352-4318-B528-591848CA8354}
    static constexpr Z_GUID kClassId { 0x65CCF5BB, 0xC352, 0x4318, 0xB5, 0x28, 0x59, 0x18, 0x48,
        0xCA, 0x83, 0x54 };
    static constexpr int kStereoView = 1;
    static const TWindowKind<MasterStereoAddOn> kKinds[1];

    explicit MasterStereoAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }

    // The kit's descriptor with the window-control place of the overview windows.
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    TEditorWindowDescriptor* menuWindowDescriptor(int kind, LONG* result) override
    {
        return windowDescriptor(kind, result);
    }
    // The extensions of this plug-in's own windows only: the input channel windows' class has
    // the same name.
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override
    {
        return NSAddOn::ownExtensions(this, window, result);
    }
};
