// The Groups menu: three menu entries that open the mute group, DCA group and channel link
// windows by their class ids; they open no window of their own.
#pragma once

#include "TAddOn.h"

class GroupsAddOn : public TAddOn<GroupsAddOn> {
public:
    static constexpr char kClassName[] = "GroupsAddOn";
    // {7C3E52A1-94D6-4B8F-A2E7-1F60B9C4D815}
    static constexpr Z_GUID kClassId { 0x7C3E52A1, 0x94D6, 0x4B8F, 0xA2, 0xE7, 0x1F, 0x60, 0xB9,
        0xC4, 0xD8, 0x15 };
    static constexpr int kMuteGroup = 1;
    static constexpr int kDCAGroup = 2;
    static constexpr int kChannelLink = 3;
    static const TWindowKind<GroupsAddOn> kKinds[3];
    // The window each entry opens: its plug-in's class id (kind 1).
    static const Z_GUID kOpened[3];

    explicit GroupsAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }

    // Asks the host for the entry's window; the result is the host's.
    QWidget* createWindow(int kind, LONG* result) override;
};
