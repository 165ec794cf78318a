// CGrouping: the link groups of the input channels (a change on one member reaches the other
// members for the parameter families the group selection switches on) and the channel clipboard
// through which the console's channel functions clear, copy, paste and move whole channels.
#pragma once

#include "mem_types.h"

// The group selection: two words of kGroupSelectorMask (channel 0). Bits of s0: 1 head-amp gain,
// 2 dynamics 1, 4 dynamics 2, 8 EQ, HPF and attenuator, 16 channel on, 32 fader, 64 insert,
// 128 direct out. Bits of s1: 1 mix send level and position, 2 mix send on, 4 matrix send level
// and position, 8 matrix send on, 16 << b mix bus b, 0x100000 << b matrix bus b.
struct TGroupSelection {
    uint32_t s0;
    uint32_t s1;
};

// Called for every channel a propagation reached: (elements, first, second, channel, mask).
typedef void (*TGroupCallbackFunction)(
    CElement** elements, uint32_t first, uint32_t second, uint32_t channel, uint32_t mask);
struct TGroupCallback {
    TGroupCallbackFunction function;
    uint32_t first;
    uint32_t second;
};

// One item of a link list: a parameter, its link flags and an alternate element + 1 (0 none)
// that receives the same write. Lists end with parameter 255.
struct TLinkItem {
    uint8_t parameter;
    uint8_t flags;
    uint16_t alternate;
};

// Link flags of an item.
enum : uint8_t {
    kLinkStereoSource = 0x01, // linked when the source is a stereo input
    kLinkMonoSource = 0x02, // linked when the source is a mono input (channel below 48)
    kLinkPairOnly = 0x04, // only between the two channels of a stereo pair
    kLinkNotRelativeJoin = 0x80, // not copied in relative groups when a channel joins
};

// The memory event of a channel function (event 56), packed into the first two data words.
struct TChannelFunctionEvent {
    uint8_t operation; // 0 copy, 1 paste, 2 move, 3 clear
    uint8_t zero;
    uint16_t kind;
    uint16_t first;
    uint16_t second; // count, or the target channel of a move
};

class CGrouping {
public:
    static constexpr uint32_t kSlotCount = 5;
    static constexpr uint32_t kSlotValues = 760;
    static constexpr uint32_t kAlways = 0x3FFFFFFF;
    static constexpr uint32_t kPlainIndexRule = 20021965;
    static constexpr uint32_t kInputChannels = 56;
    static constexpr uint32_t kFirstStereoInput = 48;
    static constexpr uint32_t kGroupCount = 30;
    static constexpr uint32_t kFirstPairGroup = 27; // groups 27 to 30: the stereo inputs' own
    static constexpr uint32_t kNoChannel = 0xFFFFFFFFu;

    enum EKind : uint32_t { kKindInput = 0, kKindMix = 1, kKindMatrix = 2, kKindStereo = 3 };
    enum EOperation : uint8_t { kOpCopy = 0, kOpPaste = 1, kOpMove = 2, kOpClear = 3 };

    explicit CGrouping(CMixerMemory* memory);

    // Applies the record's change to the other members of its channel's link group; returns
    // the number of channels written.
    uint32_t Propagate(uint32_t mask, const TProcRecord& record, uint32_t kind, uint32_t selector,
        uint32_t busFilter, int32_t faderElement, const TGroupCallback* callback,
        uint32_t indexRule);
    // The related rule of kGroupID_Input: a channel (and its stereo partner) joins a group and
    // takes the linked settings of the group's first member.
    MemResult SetGroupId(uint32_t mask, TProcRecord* record, uint32_t kind);
    void RefreshFaderReference(
        uint32_t mask, uint32_t kind, TGroupSelection selection, uint32_t group, uint32_t channel);
    void ApplyGroupLinks(uint32_t kind, TGroupSelection selection);
    MemResult CopyChannelLinks(
        TGroupSelection selection, uint32_t target, uint32_t source, uint32_t kind, uint32_t mask);

    // Channel functions.
    MemResult ClearChannels(
        uint32_t kind, uint32_t first, uint32_t count, uint32_t mask, bool silent);
    MemResult CopyChannel(uint32_t kind, uint32_t channel, uint32_t slot, bool notify);
    MemResult PasteChannels(uint32_t ignored, uint32_t kind, uint32_t first, uint32_t count,
        uint32_t mask, uint32_t slot, bool ignoreFilter, bool notify);
    MemResult MoveChannel(uint32_t kind, uint32_t from, uint32_t to, uint32_t mask, bool silent);
    void ClearClipboard();

    // The kind a clipboard slot holds (-1 empty) and how many values.
    int32_t GetSlotKind(uint32_t slot) const { return slot < kSlotCount ? m_slotKinds[slot] : -1; }
    uint32_t GetSlotSize(uint32_t slot) const { return slot < kSlotCount ? m_slotSizes[slot] : 0; }

    // The fader position of a level in a table of 1024 ascending levels.
    static int32_t LevelToPosition(const int16_t* table, int32_t level);

    // Group membership.
    uint32_t GroupOf(uint32_t channel) const;
    bool IsRelative(uint32_t group) const;
    // The lowest channel of a group, or kNoChannel.
    uint32_t MasterOf(uint32_t group) const;
    TGroupSelection CurrentSelection() const;
    // The number of channels of a channel kind (0 for an unknown kind).
    uint32_t ChannelCount(uint32_t kind) const;

private:
    // The channel tables name the console's elements; a memory of another description set has
    // no link groups and no channel functions.
    bool HasConsoleElements() const;
    bool IsExcluded(uint32_t channel) const;
    int32_t FaderLevel(int32_t faderElement, uint32_t index) const;
    void SendChannelEvent(uint8_t operation, uint32_t kind, uint32_t first, uint32_t second);
    // Copies every value of the channel tables from one channel to another, unchecked.
    void ShiftChannel(uint32_t kind, uint32_t from, uint32_t to, uint32_t mask);
    void RenumberChannelCodes(uint32_t from, uint32_t to, uint32_t step, uint32_t mask);

    CMixerMemory* m_memory;
    uint32_t m_excludeFromPresentGroup[5];
    int32_t m_slotKinds[kSlotCount];
    uint32_t m_slotSizes[kSlotCount];
    int32_t m_slots[kSlotCount][kSlotValues];
};
