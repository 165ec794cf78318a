// The channel link plug-in: one window kind, without a menu entry, opened by its class id.
#pragma once

#include "TAddOn.h"

class ChannelLinkAddOn : public TAddOn<ChannelLinkAddOn> {
public:
    static constexpr char kClassName[] = "ChannelLinkAddOn";
    // {4704273C-5D2D-41B6-981A-379606ECA298}
    static constexpr Z_GUID kClassId { 0x4704273C, 0x5D2D, 0x41B6, 0x98, 0x1A, 0x37, 0x96, 0x06,
        0xEC, 0xA2, 0x98 };
    static constexpr int kChannelLinkView = 1;
    static const TWindowKind<ChannelLinkAddOn> kKinds[1];

    explicit ChannelLinkAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
    // Keeps nothing of the host.
    LONG setServices(IMemAPI*, IClientServices*) override { return 0; }
};
