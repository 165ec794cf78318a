// MixerAddOn: the plug-in object of the MIX window.
#pragma once

#include "TAddOn.h"

class MixerAddOn : public TAddOn<MixerAddOn> {
public:
    static constexpr char kClassName[] = "MixerAddOn";
    // {625E5D9D-92B3-403F-95A6-B115EEE0C540}
    static constexpr Z_GUID kClassId { 0x625E5D9D, 0x92B3, 0x403F, 0x95, 0xA6, 0xB1, 0x15, 0xEE,
        0xE0, 0xC5, 0x40 };
    static constexpr int kMixView = 1;
    static const TWindowKind<MixerAddOn> kKinds[1];

    explicit MixerAddOn(IUnknown* outer = nullptr)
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
