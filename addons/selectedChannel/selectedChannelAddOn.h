// selectedChannelAddOn: the Selected Channel plug-in object: two window kinds, "Main View" and
// the locked "Additional View", both the Selected Channel window.
#pragma once

#include "TAddOn.h"

class selectedChannelAddOn : public TAddOn<selectedChannelAddOn> {
public:
    static constexpr char kClassName[] = "selectedChannelAddOn";
    // {95304B36-33F5-4803-B8D7-8DFFC9E2C22B}
    static constexpr Z_GUID kClassId { 0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9,
        0xE2, 0xC2, 0x2B };
    static constexpr int kMainView = 1;
    static constexpr int kAdditionalView = 2;
    static const TWindowKind<selectedChannelAddOn> kKinds[2];
    // The host asks for kinds the plug-in does not offer and is told nothing failed.
    static constexpr LONG kUnknownKindResult = 0;

    explicit selectedChannelAddOn(IUnknown* outer = nullptr);
    ~selectedChannelAddOn() override;
};

// The class id of the Selected Channel window; other plug-ins open the window by it.
inline constexpr const Z_GUID& selectedChannelWindowGuid = selectedChannelAddOn::kClassId;
