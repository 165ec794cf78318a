// StereoAddOn: the plug-in object of the ST IN window.
#pragma once

#include "TAddOn.h"

class StereoAddOn : public TAddOn<StereoAddOn> {
public:
    static constexpr char kClassName[] = "StereoAddOn";
    // {957F37B6-DC40-499B-8D9F-069D930BF602}
    static constexpr Z_GUID kClassId { 0x957F37B6, 0xDC40, 0x499B, 0x8D, 0x9F, 0x06, 0x9D, 0x93,
        0x0B, 0xF6, 0x02 };
    static constexpr int kStInView = 1;
    static const TWindowKind<StereoAddOn> kKinds[1];

    explicit StereoAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }

    // The kit's descriptor with the window-control place of the overview windows.
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    TEditorWindowDescriptor* menuWindowDescriptor(int kind, LONG* result) override
    {
        return windowDescriptor(kind, result);
    }
};
