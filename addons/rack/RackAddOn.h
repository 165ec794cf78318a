// RackAddOn: the plug-in of the virtual rack: the RACK tab window, its two pages, the rack
// slots and the external head-amp units, each a window kind the plug-in opens through the host.
#pragma once

#include "TAddOn.h"

class QWidget;

class RackAddOn : public TAddOn<RackAddOn> {
public:
    static constexpr char kClassName[] = "RackAddOn";
    // {14B5FCE1-640E-44D2-B4A8-6F5FF2F858C4}
    static constexpr Z_GUID kClassId { 0x14B5FCE1, 0x640E, 0x44D2, 0xB4, 0xA8, 0x6F, 0x5F, 0xF2,
        0xF8, 0x58, 0xC4 };
    enum Kind {
        kRack = 1,
        kGEQEffect = 2,
        kGEQEffectRack = 3,
        kExternalHA = 4,
        kExternalHARack = 5
    };
    static const TWindowKind<RackAddOn> kKinds[5];

    explicit RackAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }

    // Opens a window of this plug-in's kind through the host, hidden; null without services
    // or when the host made none.
    QWidget* openOwnWindow(int kind) const;
};

// The rack module window the slots open by double-click.
// {BD2C73AC-1972-4EFB-8BD6-B78022FA92F4}
inline constexpr Z_GUID kRackModuleClassId { 0xBD2C73AC, 0x1972, 0x4EFB, 0x8B, 0xD6, 0xB7, 0x80,
    0x22, 0xFA, 0x92, 0xF4 };
