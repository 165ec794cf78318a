// Channel link grouping and the channel clipboard: the link tables of the input channels, the
// propagation of a change to the members of a link group, joining a group, and the channel
// functions clear, copy, paste and move.
#include "mem_grouping.h"

#include "mem_desc_names.h"
#include "mem_mixer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSource = "mem_grouping";
// Ends every item list. Parameters are held in eight bits, so a linked parameter can be 254 at
// most; a list without this end would send FindLinkItem and CopyChannelLinks past its last item.
constexpr uint8_t kEndOfItems = 255;
// A level table holds one level for each fader position 0 to 1023. FaderLevel and Propagate clamp
// a position to this range before they index the table with it.
constexpr uint32_t kLevelTableSize = 1024;

// ---------------------------------------------------------------------------------------------
// Link lists

template <uint32_t N> struct TItemList {
    // One place more than the linked parameters, for the end item that the builders below write
    // last.
    TLinkItem items[N + 1];
};

// Parameters first..last, each with the same flags.
template <uint32_t N> constexpr TItemList<N> Run(uint32_t first, uint8_t flags)
{
    TItemList<N> list {};
    for (uint32_t i = 0; i < N; ++i)
        list.items[i] = { uint8_t(first + i), flags, 0 };
    list.items[N] = { kEndOfItems, 0, 0 };
    return list;
}

// The sends of `buses` buses: On, Pos and Level from parameter 3.
template <uint32_t Buses> constexpr TItemList<3 * Buses> Sends()
{
    // Bus b takes parameters 3 + 3b to 5 + 3b: with 16 buses the last item is parameter 50, with 8
    // buses it is 26. These are also the last send parameters in the channel tables, so a change
    // of layout must be made in both.
    TItemList<3 * Buses> list {};
    for (uint32_t b = 0; b < Buses; ++b) {
        list.items[3 * b] = { uint8_t(3 + 3 * b), 3, 0 };
        list.items[3 * b + 1] = { uint8_t(4 + 3 * b), 5, 0 };
        list.items[3 * b + 2] = { uint8_t(5 + 3 * b), 3, 0 };
    }
    list.items[3 * Buses] = { kEndOfItems, 0, 0 };
    return list;
}

// The dynamics: parameters 0 to 2 and 5 to 16 (all but the side chain and the key-in).
constexpr TItemList<15> DynamicsItems()
{
    TItemList<15> list {};
    for (uint32_t i = 0; i < 3; ++i)
        list.items[i] = { uint8_t(i), 3, 0 };
    // Twelve items continue at list place 3 with parameter 5 and end at place 14 with parameter
    // 16, which leaves out parameters 3 and 4.
    for (uint32_t i = 0; i < 12; ++i)
        list.items[3 + i] = { uint8_t(5 + i), 3, 0 };
    list.items[15] = { kEndOfItems, 0, 0 };
    return list;
}

constexpr TLinkItem kFocusRecallItems[]
    = { { kFocusRecallOn, 1, 0 }, { kFocusRecallMode, 1, 0 }, { kEndOfItems, 0, 0 } };
constexpr TLinkItem kStMonoItems[] = { { kStMonoLCR, 5, 0 }, { kEndOfItems, 0, 0 } };
constexpr TLinkItem kLCRItems[]
    = { { kLCROn, 5, 0 }, { kLCRControl, 5, 0 }, { kEndOfItems, 0, 0 } };
constexpr TLinkItem kFadeTimeItems[]
    = { { kFadeLevelOn, 5, 0 }, { kFadeTime, 5, 0 }, { kEndOfItems, 0, 0 } };
constexpr TLinkItem kInsertItems[]
    = { { kInsertOn, 1, 0 }, { kInsertLocation, 1, 0 }, { kEndOfItems, 0, 0 } };
constexpr TLinkItem kDirectOutItems[]
    = { { kDirectOutOn, 1, 0 }, { kDirectOutLocation, 1, 0 }, { kEndOfItems, 0, 0 } };
constexpr TLinkItem kOnItems[] = { { kChannelOn, 3, 0 }, { kEndOfItems, 0, 0 } };
// The third field names a second element that Propagate writes with the same value. It is the
// element index plus one, so that 0 can mean that there is none.
constexpr TLinkItem kPanItems[]
    = { { kChannelPan, 5, kBackupInputPan + 1 }, { kEndOfItems, 0, 0 } };
// The extra flag makes CopyChannelLinks leave the fader out when the group is relative: a joining
// channel keeps its own fader position there, and with it its offset from the others. Propagate
// does not test this flag.
constexpr TLinkItem kFaderItems[]
    = { { kFader, 3 | kLinkNotRelativeJoin, kBackupInputFader + 1 }, { kEndOfItems, 0, 0 } };
constexpr TLinkItem kAttenuatorItems[]
    = { { kAttGang, 3, 0 }, { kAtt, 3, 0 }, { kEndOfItems, 0, 0 } };
constexpr TItemList<15> kDynamicsItems = DynamicsItems();
constexpr TLinkItem kHPFItems[]
    = { { kEQHPFOn, 3, 0 }, { kEQHPFFreq, 3, 0 }, { kEndOfItems, 0, 0 } };
// Covers parameters 1 to 22. Parameter 0 of the EQ is not linked, although the channel tables
// below copy it with the rest.
constexpr TItemList<22> kEQItems = Run<22>(1, 3);
constexpr TItemList<8> kAssignItems = Run<8>(0, 5);
constexpr TLinkItem kFirstParameterItems[] = { { 0, 5, 0 }, { kEndOfItems, 0, 0 } };
constexpr TItemList<48> kMixSendItems = Sends<16>();
constexpr TItemList<8> kMixPanItems = Run<8>(0, 5);
constexpr TItemList<24> kMatrixSendItems = Sends<8>();
constexpr TItemList<4> kMatrixPanItems = Run<4>(0, 5);
constexpr TLinkItem kPasteSelectionItems[] = { { kGlobalPasteChOn, 1, 0 }, { kEndOfItems, 0, 0 } };
constexpr TLinkItem kRecallSafeItems[]
    = { { kRecallSafeOn, 5, 0 }, { kRecallSafeMode, 5, 0 }, { kEndOfItems, 0, 0 } };
constexpr TLinkItem kHeadAmpItems[] = { { kHAGain, 3, 0 }, { kEndOfItems, 0, 0 } };
constexpr TLinkItem kActiveOnItems[] = { { kChannelOn, 3, 0 }, { kEndOfItems, 0, 0 } };
constexpr TLinkItem kCueItems[] = { { kCueOn, 1, 0 }, { kEndOfItems, 0, 0 } };

// The link filter table: the linked parameters of each element, sorted by element.
struct TLinkFilterEntry {
    int16_t element;
    const TLinkItem* items;
};

// Propagate follows a changed parameter only if it finds it here. The last entry is an end mark
// that the search count leaves out. The join table further down lists its elements separately, so
// an element that shall both follow changes and be taken over on joining needs an entry in each.
constexpr TLinkFilterEntry kLinkFilter[] = {
    { kSceneFocusRecallIn, kFocusRecallItems },
    { kInputStMonoLCR, kStMonoItems },
    { kInputLCR, kLCRItems },
    { kInputFadeTime, kFadeTimeItems },
    { kInputInsert, kInsertItems },
    { kInputDirectOut, kDirectOutItems },
    { kInputOn, kOnItems },
    { kInputPan, kPanItems },
    { kInputFader, kFaderItems },
    { kInputAttenuator, kAttenuatorItems },
    { kInputDynamics1, kDynamicsItems.items },
    { kInputDynamics2, kDynamicsItems.items },
    { kInputHPF, kHPFItems },
    { kInputEQ, kEQItems.items },
    { kInputMute, kAssignItems.items },
    { kInputDCA, kAssignItems.items },
    { kInputToStereo, kFirstParameterItems },
    { kInputToMono, kFirstParameterItems },
    { kInputToMix, kMixSendItems.items },
    { kInputToMixPan, kMixPanItems.items },
    { kInputToMatrix, kMatrixSendItems.items },
    { kInputToMatrixPan, kMatrixPanItems.items },
    { kSetupGlobalPasteChSelIn, kPasteSelectionItems },
    { kMuteSafeInput, kFirstParameterItems },
    { kSetupRecallSafeIn, kRecallSafeItems },
    { kBackupInputHA, kHeadAmpItems },
    { kBackupActiveInputOn, kActiveOnItems },
    { 32767, nullptr },
};
constexpr uint32_t kLinkFilterCount = sizeof(kLinkFilter) / sizeof(kLinkFilter[0]) - 1;
static_assert(kLinkFilterCount == 27);

// The comparison is strict, so an element entered twice fails the build as well as one out of
// order. Both matter, because FindLinkEntry returns a single entry per element.
constexpr bool LinkFilterSorted()
{
    for (uint32_t i = 1; i < kLinkFilterCount; ++i) {
        if (kLinkFilter[i - 1].element >= kLinkFilter[i].element)
            return false;
    }
    return true;
}
// The table is searched by element; it is written in ascending order.
static_assert(LinkFilterSorted());

// A binary search for the first entry whose element is not below the wanted one. The result can be
// the place after the last entry or a different element, so both are checked before the entry is
// returned; null means that the element is not linked.
const TLinkFilterEntry* FindLinkEntry(uint32_t element)
{
    uint32_t low = 0, high = kLinkFilterCount;
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (kLinkFilter[middle].element < int32_t(element))
            low = middle + 1;
        else
            high = middle;
    }
    return low < kLinkFilterCount && kLinkFilter[low].element == int32_t(element)
        ? &kLinkFilter[low]
        : nullptr;
}

// Takes a null list as an empty one and returns null when the parameter is not in it, which
// callers read as not linked.
const TLinkItem* FindLinkItem(const TLinkItem* items, uint32_t parameter)
{
    for (; items && items->parameter != kEndOfItems; ++items) {
        if (items->parameter == parameter)
            return items;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The join copy table: what a channel joining a group takes from the group's first member.

struct TJoinRow {
    int16_t element;
    const TLinkItem* items;
    // Tested against the first selector word: kAlways applies the row in any case, otherwise one
    // common bit is enough.
    uint32_t s0;
    // Tested against the second selector word: 0 sets no condition, otherwise all of the row's
    // bits must be selected. RowApplies holds both tests.
    uint32_t s1;
};

constexpr uint32_t kAlways = CGrouping::kAlways;
// 16 head rows, 16 x 3 mix send rows, one mix pan row, 8 x 3 matrix send rows and 9 tail rows make
// 98. It has to be changed together with MakeJoinTable.
constexpr uint32_t kJoinRowCount = 98;

// A list of one parameter. The sends need one for each parameter, because On and Level of the same
// bus are joined under different selector bits and so cannot share a row.
struct TSingleItem {
    TLinkItem items[2];
};
constexpr TSingleItem Single(uint32_t parameter, uint8_t flags)
{
    return { { { uint8_t(parameter), flags, 0 }, { kEndOfItems, 0, 0 } } };
}

struct TJoinSendItems {
    TSingleItem mix[48];
    TSingleItem matrix[24];
};
constexpr TJoinSendItems MakeJoinSendItems()
{
    TJoinSendItems result {};
    for (uint32_t b = 0; b < 16; ++b) {
        result.mix[3 * b] = Single(3 + 3 * b, 3);
        result.mix[3 * b + 1] = Single(4 + 3 * b, 1);
        result.mix[3 * b + 2] = Single(5 + 3 * b, 3);
    }
    for (uint32_t b = 0; b < 8; ++b) {
        result.matrix[3 * b] = Single(3 + 3 * b, 3);
        result.matrix[3 * b + 1] = Single(4 + 3 * b, 5);
        result.matrix[3 * b + 2] = Single(5 + 3 * b, 3);
    }
    return result;
}
// The rows of the join table point into this object, so it has to stay a constant with static
// storage and cannot become a local of MakeJoinTable.
constexpr TJoinSendItems kJoinSendItems = MakeJoinSendItems();

struct TJoinTable {
    TJoinRow rows[kJoinRowCount + 1];
};
// Builds the rows in the order in which CopyChannelLinks will copy them: the channel's own
// parameters, then the sends bus by bus, then the remaining assignments, with the pan last.
constexpr TJoinTable MakeJoinTable()
{
    TJoinTable table {};
    uint32_t n = 0;
    const TJoinRow head[] = {
        { kSetupRecallSafeIn, kRecallSafeItems, kAlways, 0 },
        { kBackupInputHA, kHeadAmpItems, 1, 0 },
        { kInputStMonoLCR, kStMonoItems, kAlways, 0 },
        { kInputLCR, kLCRItems, kAlways, 0 },
        { kInputFadeTime, kFadeTimeItems, kAlways, 0 },
        { kInputInsert, kInsertItems, 64, 0 },
        { kInputDirectOut, kDirectOutItems, 128, 0 },
        { kInputOn, kOnItems, 16, 0 },
        { kInputFader, kFaderItems, 32, 0 },
        { kInputAttenuator, kAttenuatorItems, 8, 0 },
        { kInputDynamics1, kDynamicsItems.items, 2, 0 },
        { kInputDynamics2, kDynamicsItems.items, 4, 0 },
        { kInputHPF, kHPFItems, 8, 0 },
        { kInputEQ, kEQItems.items, 8, 0 },
        { kInputMute, kAssignItems.items, kAlways, 0 },
        { kInputDCA, kAssignItems.items, kAlways, 0 },
    };
    for (const auto& row : head)
        table.rows[n++] = row;
    for (uint32_t b = 0; b < 16; ++b) {
        // The second selector word has mix buses in bits 4 to 19 and matrix buses in bits 20 to
        // 27. The low four bits name the kind of parameter: 2 for mix On, 1 for mix Pos and Level,
        // 8 and 4 likewise for the matrix. Level of the third mix bus (b = 2) is parameter 11 with
        // 64 | 1 = 65. Propagate takes its bus filter apart by the same bits.
        const uint32_t bus = 16u << b;
        table.rows[n++] = { kInputToMix, kJoinSendItems.mix[3 * b].items, kAlways, bus | 2 };
        table.rows[n++] = { kInputToMix, kJoinSendItems.mix[3 * b + 1].items, kAlways, bus | 1 };
        table.rows[n++] = { kInputToMix, kJoinSendItems.mix[3 * b + 2].items, kAlways, bus | 1 };
    }
    table.rows[n++] = { kInputToMixPan, kMixPanItems.items, kAlways, 0 };
    for (uint32_t b = 0; b < 8; ++b) {
        const uint32_t bus = 0x100000u << b;
        table.rows[n++] = { kInputToMatrix, kJoinSendItems.matrix[3 * b].items, kAlways, bus | 8 };
        table.rows[n++]
            = { kInputToMatrix, kJoinSendItems.matrix[3 * b + 1].items, kAlways, bus | 4 };
        table.rows[n++]
            = { kInputToMatrix, kJoinSendItems.matrix[3 * b + 2].items, kAlways, bus | 4 };
    }
    const TJoinRow tail[] = {
        { kInputToMatrixPan, kMatrixPanItems.items, kAlways, 0 },
        { kInputToStereo, kFirstParameterItems, kAlways, 0 },
        { kInputToMono, kFirstParameterItems, kAlways, 0 },
        { kSetupGlobalPasteChSelIn, kPasteSelectionItems, kAlways, 0 },
        { kSetupCueInput, kCueItems, kAlways, 0 },
        { kSetupCueKeyIn, kCueItems, kAlways, 0 },
        { kMuteSafeInput, kFirstParameterItems, kAlways, 0 },
        { kSceneFocusRecallIn, kFocusRecallItems, kAlways, 0 },
        { kInputPan, kPanItems, kAlways, 0 },
    };
    for (const auto& row : tail)
        table.rows[n++] = row;
    table.rows[n] = { 32767, nullptr, 0, 0 };
    return table;
}
constexpr TJoinTable kJoinTable = MakeJoinTable();
// Holds only if the builder wrote exactly kJoinRowCount rows. With fewer, this place would still
// be a zeroed row; with more, the constant evaluation would already fail on the index.
static_assert(kJoinTable.rows[kJoinRowCount].element == 32767);

// Both words must agree. A row with s1 = 65 (bus bit 64, kind bit 1) applies to a selection of 65
// or 67 but not to 66, where the bus is selected for the other kind only.
bool RowApplies(const TJoinRow& row, TGroupSelection selection)
{
    const bool first = row.s0 == kAlways || (row.s0 & selection.s0) != 0;
    const bool second = row.s1 == 0 || (row.s1 & selection.s1) == row.s1;
    return first && second;
}

// ---------------------------------------------------------------------------------------------
// Channel parameter tables of the channel functions.

struct TChannelRow {
    int16_t element;
    // The first and last parameter are both included. A range with a gap takes two rows, as the
    // dynamics do with 0 to 2 and 5 to 16.
    uint8_t first;
    uint8_t last;
    uint8_t flag; // 1: left out of the copies and pastes of slot 0 (and of a clear)
};
constexpr int16_t kEndOfRows = 32767;

// The row order is also the layout of a clipboard slot: values are stored without their element or
// parameter, so a copy and its paste must walk the same table. An input takes 190 values in slots
// 1 and 2 and 189 in slot 0, where the flagged phase row is left out.
constexpr TChannelRow kInputMain[] = {
    { kInputStMonoLCR, 0, 0, 0 },
    { kInputLCR, 0, 1, 0 },
    { kInputFadeTime, 0, 0, 0 },
    { kInputInsert, 0, 1, 0 },
    { kInputDirectOut, 0, 2, 0 },
    { kInputPhase, 0, 0, 1 },
    { kInputOn, 0, 0, 0 },
    { kInputPan, 1, 1, 0 },
    { kInputFader, 0, 0, 0 },
    { kInputAttenuator, 1, 1, 0 },
    { kInputDyna1Link, 0, 0, 0 },
    { kInputDynamics1, 0, 2, 0 },
    { kInputDynamics1, 5, 16, 0 },
    { kInputDyna2Link, 0, 0, 0 },
    { kInputDynamics2, 0, 2, 0 },
    { kInputDynamics2, 5, 16, 0 },
    { kInputHPF, 0, 1, 0 },
    { kInputEQ, 0, 22, 0 },
    { kInputSurround, 0, 0, 0 },
    { kInputSurround, 3, 12, 0 },
    { kInputMute, 0, 7, 0 },
    { kInputDCA, 0, 7, 0 },
    { kInputToStereo, 0, 0, 0 },
    { kInputToMono, 0, 0, 0 },
    { kInputToMix, 0, 50, 0 },
    { kInputToMixPan, 0, 7, 0 },
    { kInputToMatrix, 0, 26, 0 },
    { kInputToMatrixPan, 0, 3, 0 },
    { kEndOfRows, 0, 0, 0 },
};
static_assert(sizeof(kInputMain) / sizeof(kInputMain[0]) == 29);

// Slots 3 and 4 of the input channels: assignments, names, keys and backups.
constexpr TChannelRow kInputSecond[] = {
    { kGroupID_Input, 0, 0, 1 },
    { kRP_Input_Fader, 0, 0, 1 },
    { kPatchInInput, 0, 0, 1 },
    { kPatchInInsertInput, 0, 0, 1 },
    { kNameInputChannel, 0, 1, 1 },
    { kIconInputChannel, 0, 0, 1 },
    { kUK_Input_Processing, 0, 1, 1 },
    { kUK_Input_On_Fad, 0, 1, 1 },
    { kUK_HA, 0, 1, 1 },
    { kSetupRecallSafeIn, 0, 1, 1 },
    { kSceneFocusRecallIn, 0, 1, 1 },
    { kSetupFaderStart, 0, 2, 1 },
    { kMuteSafeInput, 0, 0, 1 },
    { kBackupInputHA, 0, 2, 1 },
    { kBackupActiveInputOn, 0, 0, 1 },
    { kInputDynamics1, 4, 4, 1 },
    { kInputDynamics2, 4, 4, 1 },
    { kEndOfRows, 0, 0, 0 },
};
// The count includes the end row. It catches a row added or dropped by mistake, which would shift
// all later values of the slot.
static_assert(sizeof(kInputSecond) / sizeof(kInputSecond[0]) == 18);

// The flagged name and icon rows keep an output's own name and icon through a paste from slot 0
// and through a clear. MoveChannel uses slots 1 to 4 and carries them along.
constexpr TChannelRow kMixMain[] = {
    { kMixPostToStereo, 0, 0, 0 },
    { kMixStMonoLCR, 0, 0, 0 },
    { kMixLCR, 0, 1, 0 },
    { kMixFadeTime, 0, 0, 0 },
    { kMixInsert, 0, 1, 0 },
    { kMixOn, 0, 0, 0 },
    { kMixBalance, 0, 0, 0 },
    { kMixFader, 0, 0, 0 },
    { kMixAttenuator, 1, 1, 0 },
    { kMixDynaLink, 0, 0, 0 },
    { kMixDynamics, 0, 2, 0 },
    { kMixDynamics, 5, 16, 0 },
    { kMixEQLink, 0, 0, 0 },
    { kMixEQ, 0, 22, 0 },
    { kMixToMatrix, 0, 26, 0 },
    { kMixToMatrixPan, 0, 3, 0 },
    { kMixToStereo, 0, 2, 0 },
    { kMixToMono, 0, 0, 0 },
    { kMixGroup, 0, 7, 0 },
    { kMixDCA, 0, 7, 0 },
    { kNameMixModule, 0, 1, 1 },
    { kIconMixChannel, 0, 0, 1 },
    { kEndOfRows, 0, 0, 0 },
};
static_assert(sizeof(kMixMain) / sizeof(kMixMain[0]) == 23);

constexpr TChannelRow kMatrixMain[] = {
    { kMatrixFadeTime, 0, 0, 0 },
    { kMatrixInsert, 0, 1, 0 },
    { kMatrixOn, 0, 0, 0 },
    { kMatrixBalance, 0, 0, 0 },
    { kMatrixFader, 0, 0, 0 },
    { kMatrixAttenuator, 1, 1, 0 },
    { kMatrixDynaLink, 0, 0, 0 },
    { kMatrixDynamics, 0, 2, 0 },
    { kMatrixDynamics, 5, 16, 0 },
    { kMatrixEQLink, 0, 0, 0 },
    { kMatrixEQ, 0, 22, 0 },
    { kMatrixGroup, 0, 7, 0 },
    { kMatrixDCA, 0, 7, 0 },
    { kNameMatrixModule, 0, 1, 1 },
    { kIconMatrixChannel, 0, 0, 1 },
    { kEndOfRows, 0, 0, 0 },
};
static_assert(sizeof(kMatrixMain) / sizeof(kMatrixMain[0]) == 16);

constexpr TChannelRow kStereoMain[] = {
    { kStereoFadeTime, 0, 0, 0 },
    { kStereoInsert, 0, 1, 0 },
    { kStereoOn, 0, 0, 0 },
    { kStereoBalance, 0, 0, 0 },
    { kStereoFader, 0, 0, 0 },
    { kStereoAttenuator, 1, 1, 0 },
    { kStereoDynaLink, 0, 0, 0 },
    { kStereoDynamics, 0, 2, 0 },
    { kStereoDynamics, 5, 16, 0 },
    { kStereoEQLink, 0, 0, 0 },
    { kStereoEQ, 0, 22, 0 },
    { kStereoToMatrix, 0, 26, 0 },
    { kStereoToMatrixPan, 0, 3, 0 },
    { kStereoGroup, 0, 7, 0 },
    { kStereoDCA, 0, 7, 0 },
    { kNameStereoOutModule, 0, 1, 1 },
    { kIconStereoChannel, 0, 0, 1 },
    { kEndOfRows, 0, 0, 0 },
};
static_assert(sizeof(kStereoMain) / sizeof(kStereoMain[0]) == 18);

// Column tables: the per-bus parameters of the sources that feed a mix or a matrix. For output
// channel c a row names parameter first + 3c (first = last, the send) or first + c / 2 (a pair
// pan) of every source channel.
constexpr TChannelRow kMixColumns[] = {
    { kInputToMix, 5, 5, 0 },
    { kInputToMix, 3, 3, 0 },
    { kInputToMix, 4, 4, 0 },
    { kInputToMixPan, 0, 7, 0 },
    { kEndOfRows, 0, 0, 0 },
};
// Twelve rows of 56 values give 672, on top of the 66 values of kMatrixMain: a matrix channel
// needs 738 places in slot 1, the largest need of the four kinds. CopyChannel refuses a copy that
// goes beyond kSlotValues, so rows added here may need a larger slot.
constexpr TChannelRow kMatrixColumns[] = {
    { kInputToMatrix, 5, 5, 0 },
    { kInputToMatrix, 3, 3, 0 },
    { kInputToMatrix, 4, 4, 0 },
    { kMixToMatrix, 5, 5, 0 },
    { kMixToMatrix, 3, 3, 0 },
    { kMixToMatrix, 4, 4, 0 },
    { kStereoToMatrix, 5, 5, 0 },
    { kStereoToMatrix, 3, 3, 0 },
    { kStereoToMatrix, 4, 4, 0 },
    { kInputToMatrixPan, 0, 3, 0 },
    { kMixToMatrixPan, 0, 3, 0 },
    { kStereoToMatrixPan, 0, 3, 0 },
    { kEndOfRows, 0, 0, 0 },
};
// An empty table instead of a null pointer, so that the loops over a kind's tables need no special
// case.
constexpr TChannelRow kNoRows[] = { { kEndOfRows, 0, 0, 0 } };
// Each column row takes this many places in a slot whatever the channel count of its element. A
// source with fewer channels is filled up with zeros, which keeps the places of the following rows
// fixed.
constexpr uint32_t kColumnValues = 56;

struct TKindTables {
    uint16_t element; // the element whose channel count is the kind's
    const TChannelRow* main;
    const TChannelRow* second;
    const TChannelRow* columns;
};
// Indexed by the channel kind, so the order of the entries is the numbering of the kinds, with
// kKindStereo the last. Callers check the kind before they index.
constexpr TKindTables kKinds[4] = {
    { kGroupID_Input, kInputMain, kInputSecond, kNoRows },
    { kGroupID_Mix, kMixMain, kNoRows, kMixColumns },
    { kGroupID_Matrix, kMatrixMain, kNoRows, kMatrixColumns },
    { kGroupID_Stereo, kStereoMain, kNoRows, kNoRows },
};

// Slots 3 and 4 hold the second table; flagged rows only go into slots 1 to 4.
const TChannelRow* RowsOfSlot(uint32_t kind, uint32_t slot)
{
    return slot >= 3 ? kKinds[kind].second : kKinds[kind].main;
}
bool RowInSlot(const TChannelRow& row, uint32_t slot)
{
    return !row.flag || slot != 0;
}
uint32_t ColumnParameter(const TChannelRow& row, uint32_t channel)
{
    // For channel 5 a send row with first = 5 gives 5 + 15 = 20, and a pan row with first = 0
    // gives 0 + 2 = 2. Channels 4 and 5 share that pan parameter.
    return row.first == row.last ? row.first + 3 * channel : row.first + channel / 2;
}

// The patch sources that name an input channel: its direct output (31 + c) and its insert
// output (79 + c), for the 48 mono inputs.
constexpr int32_t kDirectOutCode = 31;
// The two code ranges join without a gap: 31 to 78 for the direct outputs and 79 to 126 for the
// insert outputs.
constexpr int32_t kInsertOutCode = 79;
constexpr uint32_t kCodedChannels = 48;

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and group membership

CGrouping::CGrouping(CMixerMemory* memory)
    : m_memory(memory)
    , m_excludeFromPresentGroup {}
    , m_slotKinds {}
    , m_slotSizes {}
    , m_slots {}
{
    ClearClipboard();
}

void CGrouping::ClearClipboard()
{
    // A kind of -1 is what marks a slot as empty, since PasteChannels compares it with the wanted
    // kind. The values themselves stay in place and are not read again until a copy has replaced
    // them.
    for (uint32_t s = 0; s < kSlotCount; ++s) {
        m_slotKinds[s] = -1;
        m_slotSizes[s] = 0;
    }
}

uint32_t CGrouping::ChannelCount(uint32_t kind) const
{
    // An unknown kind counts as having no channels, so a caller's range check refuses whatever
    // channel it was given.
    if (kind > kKindStereo)
        return 0;
    const CElement* element = m_memory->GetElement(kKinds[kind].element);
    return element ? element->GetChannelCount() : 0;
}

uint32_t CGrouping::GroupOf(uint32_t channel) const
{
    // Returns 0 both for a channel without a group and for one that does not exist; callers treat
    // the two alike.
    const CElement* groups = m_memory->GetElement(kGroupID_Input);
    if (!groups || channel >= groups->GetChannelCount())
        return 0;
    return uint32_t(groups->GetValue(channel, kGroupID));
}

bool CGrouping::IsRelative(uint32_t group) const
{
    // Groups are numbered from 1 and the flags from channel 0, hence the group - 1 below. Group 0
    // and numbers beyond the flag element, which can include a pair's own group, are not relative.
    const CElement* relative = m_memory->GetElement(kGroupIsRelative);
    if (!relative || group == 0 || group > relative->GetChannelCount())
        return false;
    return relative->GetValue(group - 1, kIsRelative) > 0;
}

uint32_t CGrouping::MasterOf(uint32_t group) const
{
    // The master is the member with the lowest channel number and is worked out anew on each call,
    // so it can change when a channel joins or moves. Without this test group 0 would return the
    // first channel that has no group.
    if (group == 0)
        return kNoChannel;
    for (uint32_t c = 0; c < kInputChannels; ++c) {
        if (GroupOf(c) == group)
            return c;
    }
    return kNoChannel;
}

TGroupSelection CGrouping::CurrentSelection() const
{
    const CElement* mask = m_memory->GetElement(kGroupSelectorMask);
    if (!mask)
        return { 0, 0 };
    return { uint32_t(mask->GetValue(0, kSelectorMask)),
        uint32_t(mask->GetValue(0, kMixMatrixSelectorMask)) };
}

bool CGrouping::HasConsoleElements() const
{
    // The public operations start with this test and afterwards use many elements without looking
    // for null. An operation added here needs the same test first.
    return m_memory->GetElementCount() >= kMemElementCount;
}

bool CGrouping::IsExcluded(uint32_t channel) const
{
    // Entries hold the channel plus one, so that 0 is a free entry and channel 0 can still be
    // excluded.
    for (uint32_t entry : m_excludeFromPresentGroup) {
        if (entry != 0 && entry == channel + 1)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Fader levels

int32_t CGrouping::LevelToPosition(const int16_t* table, int32_t level)
{
    if (!table)
        return 0;
    if (level > table[kLevelTableSize - 1])
        return int32_t(kLevelTableSize - 1);
    // The first position whose level is not below the level; below it the highest position
    // whose level is lower.
    uint32_t low = 0, high = kLevelTableSize;
    // The table has to be in ascending order. With levels -50 at position 10 and -40 at 11, a
    // level of -45 gives 10, since the position is rounded down; -40 gives 11. If several
    // positions have the same level, the lowest of them is returned, and a level below the whole
    // table gives 0.
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (table[middle] < level)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < kLevelTableSize && table[low] == level)
        return int32_t(low);
    return low == 0 ? 0 : int32_t(low - 1);
}

int32_t CGrouping::FaderLevel(int32_t faderElement, uint32_t index) const
{
    // The fader element's values are addressed by channel x parameter count + parameter; for
    // the one-parameter fader references that is the channel.
    const CElement* fader = m_memory->GetElement(uint32_t(faderElement));
    const int16_t* table = fader ? fader->GetLevelTable() : nullptr;
    // Without a level table there is no level to report. The test for zero parameters protects the
    // division below.
    if (!fader || !table || fader->GetParamCount() == 0)
        return 0;
    const uint32_t parameters = fader->GetParamCount();
    // The index is split again into channel and parameter. With 3 parameters per channel, index 17
    // is channel 5, parameter 2.
    const int32_t position = fader->GetValidValue(index / parameters, index % parameters);
    return table[position < 0
            ? 0
            : (position >= int32_t(kLevelTableSize) ? kLevelTableSize - 1 : position)];
}

// ---------------------------------------------------------------------------------------------
// Propagation

uint32_t CGrouping::Propagate(uint32_t mask, const TProcRecord& record, uint32_t kind,
    uint32_t selector, uint32_t busFilter, int32_t faderElement, const TGroupCallback* callback,
    uint32_t indexRule)
{
    // 1-2.
    const uint32_t ch = record.channel;
    // A change reaches the other members only from an input channel that is in a group and not
    // excluded. Excluded channels are those that SetGroupId or MoveChannel is just filling; their
    // values must not spread to the group.
    if (!HasConsoleElements() || kind != kKindInput || ch >= kInputChannels || IsExcluded(ch))
        return 0;
    const uint32_t group = GroupOf(ch);
    if (group == 0)
        return 0;
    // 3-4.
    const TLinkFilterEntry* entry = FindLinkEntry(record.element);
    const TLinkItem* item = entry ? FindLinkItem(entry->items, record.parameter) : nullptr;
    if (!item)
        return 0;
    const bool mono = ch < kFirstStereoInput;
    const uint8_t flags = item->flags;
    // An item can be linked for mono sources, for stereo sources or for both; the source's side
    // decides here. The side of the receiving channel is not tested against these flags.
    if (!(flags & (mono ? kLinkMonoSource : kLinkStereoSource)))
        return 0;
    // 5.
    const TGroupSelection selection = CurrentSelection();
    const bool selected = selector == kAlways || (selector & selection.s0) != 0;
    // For a mono source an unselected parameter ends here. A stereo source goes on, because its
    // partner has to follow in any case; the tests in the loop then leave out all other members.
    if (mono && !selected)
        return 0;
    // 6. Relative groups keep the faders' offsets in level.
    CElement* target = m_memory->GetElement(record.element);
    const int16_t* levels = target ? target->GetLevelTable() : nullptr;
    const bool relativeFader = faderElement >= 0 && levels && IsRelative(group);
    // The rule packs an offset in the low 16 bits and a step in the high 16 bits. A rule of
    // 0x00030005 gives 5 + 3 x 4 = 17 for channel 4, which FaderLevel splits again into channel
    // and parameter.
    auto indexOf = [indexRule](uint32_t channel) {
        return indexRule == kPlainIndexRule ? channel
                                            : (indexRule & 0xFFFFu) + (indexRule >> 16) * channel;
    };
    int32_t delta = 0;
    if (relativeFader) {
        const int32_t position = record.value < 0
            ? 0
            : (record.value >= int32_t(kLevelTableSize) ? int32_t(kLevelTableSize) - 1
                                                        : record.value);
        // The change is measured from the level that the reference element holds for the source.
        // That element must still have the level from before the change when this runs; if it were
        // updated first, the delta would be 0 and the members would stay where they are.
        delta = levels[position] - FaderLevel(faderElement, indexOf(ch));
    }
    // 7-9.
    uint32_t written = 0;
    // A pair-only parameter can reach nothing but the stereo partner, so the mono channels are
    // passed over from the start.
    for (uint32_t c = (flags & kLinkPairOnly) ? kFirstStereoInput : 0; c < kInputChannels; ++c) {
        if (c == ch)
            continue;
        // Stereo inputs pair up as even and odd neighbours, so flipping the lowest bit gives the
        // partner. A mono source has none.
        const bool partner = !mono && c == (ch ^ 1u);
        if (!selected && c < kFirstStereoInput)
            continue;
        if ((flags & kLinkPairOnly) && !partner)
            continue;
        if (GroupOf(c) != group)
            continue;
        // For sends, both the kind bit and the bus bit of the filter must be selected. A filter of
        // 17 (first mix bus, kind 1) passes with a selection of 17 but not with 18, where the bus
        // bit agrees and the kind bit does not. The partner skips this test, so a stereo pair
        // stays equal whatever is selected.
        if (!partner && busFilter != 0) {
            const uint32_t kindBits = (busFilter & 5) ? (busFilter & selection.s1 & 5)
                                                      : (busFilter & selection.s1 & 10);
            if (selection.s1 == 0 || kindBits == 0 || (busFilter & selection.s1 & 0x0FFFFFF0) == 0)
                continue;
        }
        if (!mono && c >= kFirstStereoInput && !selected && !partner)
            continue;
        if (IsExcluded(c))
            continue;
        int32_t value = record.value;
        // Each member moves by the same difference in level, not in position. If the source goes
        // from -100 to -70 in table units, a member at -200 gets the position for -170. A value of
        // 0 is passed on as it is, so the whole group reaches the bottom together.
        if (relativeFader && value != 0)
            value = LevelToPosition(levels, FaderLevel(faderElement, indexOf(c)) + delta);
        if (target->SetRawValue(record.element, c, record.parameter, value, mask) == kMemOK)
            ++written;
        // SetRawValue takes the element by its index, so the second element can be written through
        // the same object. This write is not part of the returned count.
        if (item->alternate)
            target->SetRawValue(item->alternate - 1u, c, record.parameter, value, mask);
        // Called for each member that passed the tests, even when its write did not succeed, and
        // after the value and its second copy have been written.
        if (callback && callback->function)
            callback->function(m_memory->GetElements(), callback->first, callback->second, c, mask);
    }
    return written;
}

// ---------------------------------------------------------------------------------------------
// Joining a group

MemResult CGrouping::SetGroupId(uint32_t mask, TProcRecord* record, uint32_t kind)
{
    if (!HasConsoleElements() || kind != kKindInput || !record)
        return kMemChannelArguments;
    const uint32_t ch = record->channel;
    if (ch >= kInputChannels)
        return kMemChannelRange;
    uint32_t group = uint32_t(record->value);
    // Looked up before anything is written. Once the new group is stored, a joining channel with a
    // lower number than the present members would itself be found as the master. For group 0 there
    // is no master, so a stereo input that falls back to its pair's own group takes nothing over.
    const uint32_t master = MasterOf(group);
    CElement* groups = m_memory->GetElement(kGroupID_Input);
    const bool mono = ch < kFirstStereoInput;
    uint32_t partner = kNoChannel;
    MemResult result = kMemOK;
    if (!mono) {
        // A stereo input is always in a group: without one it takes its pair's own.
        partner = ch ^ 1u;
        if (group == 0) {
            // For channel kFirstStereoInput + 4 this gives kFirstPairGroup + 2, the same as for
            // its partner at + 5. The number goes back through the record, since this method
            // stores the group for the partner only and not for the channel itself.
            group = kFirstPairGroup + (ch - kFirstStereoInput) / 2;
            record->value = int32_t(group);
        }
        result = groups->SetRawValue(kGroupID_Input, partner, kGroupID, int32_t(group), mask);
        const CElement* fader = m_memory->GetElement(kInputFader);
        // The partner's reference is set to its present fader position, so that the next relative
        // change is measured from there.
        groups->SetRawValue(
            kRP_Input_Fader, partner, kRP_Level, fader->GetValue(partner, kFader), mask);
    }
    // With the group settled, the references of its members and of the joining channel are brought
    // up to their faders. For a stereo input this is left out if the partner's group could not be
    // stored.
    if ((mono || result == kMemOK) && group != 0)
        RefreshFaderReference(mask, kKindInput, { kAlways, kAlways }, group, ch);
    if (master != kNoChannel) {
        // The two exclusion entries are one shared state, not a stack: they must be free on entry
        // and are cleared at the end. While they are set, Propagate neither starts from the
        // joining channel or its partner nor writes to them, so values copied from the master do
        // not run through the group again.
        MEM_ASSERT(kSource, m_excludeFromPresentGroup[0] == 0);
        m_excludeFromPresentGroup[0] = ch + 1;
        m_excludeFromPresentGroup[1] = partner == kNoChannel ? 0 : partner + 1;
        const TGroupSelection selection = CurrentSelection();
        CopyChannelLinks(selection, ch, master, kKindInput, mask);
        if (partner != kNoChannel)
            CopyChannelLinks(selection, partner, master, kKindInput, mask);
        MEM_ASSERT(kSource, m_excludeFromPresentGroup[0] == ch + 1);
        m_excludeFromPresentGroup[0] = m_excludeFromPresentGroup[1] = 0;
    }
    return result;
}

MemResult CGrouping::CopyChannelLinks(
    TGroupSelection selection, uint32_t target, uint32_t source, uint32_t kind, uint32_t mask)
{
    if (!HasConsoleElements() || kind != kKindInput || target == source || target >= kInputChannels
        || source >= kInputChannels)
        return kMemChannelArguments;
    // The source's group is asked, because the target may not have its new group stored yet when
    // SetGroupId calls this.
    const bool relative = IsRelative(GroupOf(source));
    // Mono to mono or stereo to stereo asks for one flag. When the two sides differ, both bits are
    // set and the item must be linked for both.
    const uint8_t linkClass
        = uint8_t((target < kFirstStereoInput ? kLinkMonoSource : kLinkStereoSource)
            | (source < kFirstStereoInput ? kLinkMonoSource : kLinkStereoSource));
    // True only when source and target are the two sides of one stereo pair, which pair-only items
    // require.
    const bool onePair
        = target >= kFirstStereoInput && source >= kFirstStereoInput && (target ^ 1u) == source;
    for (const TJoinRow* row = kJoinTable.rows; row->element != 32767; ++row) {
        if (!RowApplies(*row, selection))
            continue;
        MEM_ASSERT(kSource, row->items != nullptr);
        CElement* element = m_memory->GetElement(uint32_t(row->element));
        if (!element || !row->items)
            continue;
        for (const TLinkItem* item = row->items; item->parameter != kEndOfItems; ++item) {
            if (relative && (item->flags & kLinkNotRelativeJoin))
                continue;
            if ((item->flags & linkClass) != linkClass)
                continue;
            if ((item->flags & kLinkPairOnly) && !onePair)
                continue;
            element->SetValue(
                target, item->parameter, element->GetValue(source, item->parameter), mask, 2);
        }
    }
    return kMemOK;
}

void CGrouping::ApplyGroupLinks(uint32_t kind, TGroupSelection selection)
{
    for (uint32_t group = 1; group <= kGroupCount; ++group) {
        const uint32_t master = MasterOf(group);
        if (master == kNoChannel)
            continue;
        // The master is the lowest member, so the others can only follow it. Each of them takes
        // the master's values, and differences in the parameters that the selection covers are
        // lost, apart from the faders of a relative group.
        for (uint32_t c = master + 1; c < kInputChannels; ++c) {
            if (GroupOf(c) == group)
                CopyChannelLinks(selection, c, master, kind, kMaskAllClasses);
        }
    }
}

void CGrouping::RefreshFaderReference(
    uint32_t mask, uint32_t, TGroupSelection selection, uint32_t group, uint32_t channel)
{
    // Bit 32 is the selector bit that the fader row of the join table uses. Without it the faders
    // are not linked and the references stay as they are.
    if (!HasConsoleElements() || group > kGroupCount || !(selection.s0 & 32))
        return;
    CElement* fader = m_memory->GetElement(kInputFader);
    for (uint32_t c = 0; c < kInputChannels; ++c) {
        const uint32_t own = GroupOf(c);
        // Group 0 stands for all groups, so every channel that is in one is refreshed. The given
        // channel is included by its number, because its new group may not be stored yet.
        if (c == channel || (own != 0 && (group == 0 || own == group)))
            fader->SetRawValue(kRP_Input_Fader, c, kRP_Level, fader->GetValue(c, kFader), mask);
    }
}

// ---------------------------------------------------------------------------------------------
// Channel functions

void CGrouping::SendChannelEvent(uint8_t operation, uint32_t kind, uint32_t first, uint32_t second)
{
    const TChannelFunctionEvent event { operation, 0, uint16_t(kind), uint16_t(first),
        uint16_t(second) };
    uint32_t data[2] = {};
    // The event travels as two 32-bit words, so its structure must not grow beyond 8 bytes. The
    // channel numbers and the kind are narrowed to 16 bits.
    std::memcpy(data, &event, sizeof(event));
    m_memory->SendEvent(56, kMaskAllClasses, data, 2);
}

MemResult CGrouping::ClearChannels(
    uint32_t kind, uint32_t first, uint32_t count, uint32_t mask, bool silent)
{
    if (!HasConsoleElements() || kind > kKindStereo)
        return kMemChannelArguments;
    const uint32_t channels = ChannelCount(kind);
    if (first >= channels)
        return kMemChannelRange;
    // The event goes out before the values change; copy, paste and move send theirs after the work
    // is done.
    if (!silent)
        SendChannelEvent(kOpClear, kind, first, count);
    // Counted from first, so that a count near 2^32 cannot wrap past the kind's channels.
    const uint32_t end = first + std::min(count, channels - first);
    // With 56 channels, first = 50 and count = 10 the loop ends at 50 + 6 = 56. Only the main
    // table is reset: an output keeps the sends that feed it, and an input keeps its group, patch
    // and name.
    for (uint32_t c = first; c < end; ++c) {
        for (const TChannelRow* row = kKinds[kind].main; row->element != kEndOfRows; ++row) {
            if (row->flag)
                continue;
            CElement* element = m_memory->GetElement(uint32_t(row->element));
            for (uint32_t p = row->first; p <= row->last; ++p)
                element->SetValue(c, p, element->GetDefaultValue(c, p), mask, 2);
        }
    }
    return kMemOK;
}

MemResult CGrouping::CopyChannel(uint32_t kind, uint32_t channel, uint32_t slot, bool notify)
{
    if (!HasConsoleElements() || kind > kKindStereo || slot >= kSlotCount)
        return kMemChannelArguments;
    if (channel >= ChannelCount(kind))
        return kMemChannelRange;
    // The slot is marked empty before it is filled and gets its kind only at the end. A copy that
    // breaks off therefore leaves a slot that PasteChannels refuses, not one with half the values.
    m_slotKinds[slot] = -1;
    m_slotSizes[slot] = 0;
    int32_t* values = m_slots[slot];
    uint32_t n = 0;
    for (const TChannelRow* row = RowsOfSlot(kind, slot); row->element != kEndOfRows; ++row) {
        if (!RowInSlot(*row, slot))
            continue;
        const CElement* element = m_memory->GetElement(uint32_t(row->element));
        for (uint32_t p = row->first; p <= row->last; ++p) {
            if (n >= kSlotValues)
                return kMemClipboardSlot;
            values[n++] = element->GetValidValue(channel, p, true);
        }
    }
    // Slots 3 and 4 hold the second table alone. For kinds without one such a slot ends up valid
    // but with no values, and pasting it writes nothing.
    if (slot < 3) {
        for (const TChannelRow* row = kKinds[kind].columns; row->element != kEndOfRows; ++row) {
            const CElement* element = m_memory->GetElement(uint32_t(row->element));
            const uint32_t p = ColumnParameter(*row, channel);
            // Always 56 places, with 0 for source channels that the element does not have; the
            // paste skips the same places.
            for (uint32_t source = 0; source < kColumnValues; ++source) {
                if (n >= kSlotValues)
                    return kMemClipboardSlot;
                values[n++]
                    = source < element->GetChannelCount() ? element->GetValue(source, p) : 0;
            }
        }
    }
    m_slotKinds[slot] = int32_t(kind);
    m_slotSizes[slot] = n;
    if (notify)
        SendChannelEvent(kOpCopy, kind, channel, 1);
    return kMemOK;
}

MemResult CGrouping::PasteChannels(uint32_t, uint32_t kind, uint32_t first, uint32_t count,
    uint32_t mask, uint32_t slot, bool ignoreFilter, bool notify)
{
    if (!HasConsoleElements() || kind > kKindStereo || slot >= kSlotCount)
        return kMemChannelArguments;
    const uint32_t channels = ChannelCount(kind);
    // Written as a subtraction so that first + count cannot overflow. Unlike a clear, a paste that
    // runs past the last channel is refused as a whole and not cut short.
    if (count < 1 || first >= channels || count > channels - first)
        return kMemChannelRange;
    // This also refuses an empty slot, whose kind is -1. The values are read without further
    // bounds, which relies on the slot having been filled by the same walk over the same tables.
    if (m_slotKinds[slot] != int32_t(kind))
        return kMemClipboardSlot;
    // With a column table the output paste filter decides which of the two parts is written.
    bool mainValues = true, columnValues = true;
    if (kKinds[kind].columns->element != kEndOfRows && !ignoreFilter) {
        const CElement* filter = m_memory->GetElement(kSetupPasteFilterOut);
        mainValues = filter->GetValue(0, kPasteFilter) != 0;
        columnValues = filter->GetValue(15, kPasteFilter) != 0;
    }
    const uint32_t mode = slot == 0 ? 1 : 0;
    const bool unchecked = slot >= 3;
    for (uint32_t c = first; c < first + count; ++c) {
        // Each target channel starts again at the beginning of the slot, so one copied channel can
        // fill a whole range.
        const int32_t* values = m_slots[slot];
        uint32_t n = 0;
        for (const TChannelRow* row = RowsOfSlot(kind, slot); row->element != kEndOfRows; ++row) {
            if (!RowInSlot(*row, slot))
                continue;
            CElement* element = m_memory->GetElement(uint32_t(row->element));
            // The position n moves on even when the main values are filtered out. Otherwise the
            // column values that follow would be read from the wrong places.
            for (uint32_t p = row->first; p <= row->last; ++p, ++n) {
                if (!mainValues)
                    continue;
                if (unchecked)
                    element->SetRawValue(uint32_t(row->element), c, p, values[n], mask);
                else
                    element->SetValue(c, p, values[n], mask, mode);
            }
        }
        if (slot >= 3)
            continue;
        for (const TChannelRow* row = kKinds[kind].columns; row->element != kEndOfRows; ++row) {
            CElement* element = m_memory->GetElement(uint32_t(row->element));
            const uint32_t p = ColumnParameter(*row, c);
            for (uint32_t source = 0; source < kColumnValues; ++source, ++n) {
                if (columnValues && source < element->GetChannelCount())
                    element->SetValue(source, p, values[n], mask, mode);
            }
        }
    }
    if (notify)
        SendChannelEvent(kOpPaste, kind, first, count);
    return kMemOK;
}

void CGrouping::ShiftChannel(uint32_t kind, uint32_t from, uint32_t to, uint32_t mask)
{
    // Both tables are moved whole, flagged rows included, because the channel changes its place
    // with everything that belongs to it. The second table goes first, as in MoveChannel's pastes,
    // so for an input the group is written before the processing values.
    const TChannelRow* tables[2] = { kKinds[kind].second, kKinds[kind].main };
    for (const TChannelRow* rows : tables) {
        for (const TChannelRow* row = rows; row->element != kEndOfRows; ++row) {
            CElement* element = m_memory->GetElement(uint32_t(row->element));
            for (uint32_t p = row->first; p <= row->last; ++p) {
                element->SetRawValue(
                    uint32_t(row->element), to, p, element->GetValidValue(from, p, true), mask);
            }
        }
    }
    for (const TChannelRow* row = kKinds[kind].columns; row->element != kEndOfRows; ++row) {
        CElement* element = m_memory->GetElement(uint32_t(row->element));
        // For an output the sends of all its sources move too. Shifting mix 4 to mix 5 copies the
        // Level parameter 5 + 12 = 17 to 5 + 15 = 20 in every input.
        const uint32_t source = ColumnParameter(*row, from), target = ColumnParameter(*row, to);
        for (uint32_t n = 0; n < element->GetChannelCount(); ++n) {
            element->SetRawValue(
                uint32_t(row->element), n, target, element->GetValue(n, source), mask);
        }
    }
}

void CGrouping::RenumberChannelCodes(uint32_t from, uint32_t to, uint32_t step, uint32_t mask)
{
    const bool fromStereo = from >= kFirstStereoInput, toStereo = to >= kFirstStereoInput;
    MEM_ASSERT(kSource, (fromStereo != 0) == (toStereo != 0));
    uint32_t low = from < to ? from : to;
    uint32_t high = (from < to ? to : from) + step - 1;
    const uint32_t span = high - low + 1;
    const bool upwards = to > from;
    // Gives the new number of a channel inside the moved range. Moving 2 to 5 with step 1 has low
    // 2, high 5 and span 4: 2 becomes 5, and 3 becomes 2. Moving 5 to 2 turns 5 into 5 + 1 - 4 =
    // 2, and 2 into 3.
    auto moved = [&](uint32_t c) {
        if (upwards)
            return c < low + step ? c + span - step : c - step;
        return c + step > high ? c + step - span : c + step;
    };
    static const uint16_t kPatchElements[]
        = { kPatchOutOmniOutSrc, kPatchOutSlotOutSrc, kPatchOutRackSrc };
    for (uint16_t index : kPatchElements) {
        CElement* patch = m_memory->GetElement(index);
        for (uint32_t ch = 0; ch < patch->GetChannelCount(); ++ch) {
            for (uint32_t p = 0; p < patch->GetParamCount(); ++p) {
                const int32_t value = patch->GetValue(ch, p);
                int32_t base;
                // With the move from 2 to 5, code 33 is the direct output of channel 2 and becomes
                // 36; code 81, its insert output, becomes 84. Codes outside the two ranges name
                // other sources and stay.
                if (value >= kDirectOutCode && value < kDirectOutCode + int32_t(kCodedChannels))
                    base = kDirectOutCode;
                else if (value >= kInsertOutCode
                    && value < kInsertOutCode + int32_t(kCodedChannels))
                    base = kInsertOutCode;
                else
                    continue;
                const uint32_t c = uint32_t(value - base);
                if (c < low || c > high)
                    continue;
                patch->SetValue(ch, p, base + int32_t(moved(c)), mask, 0);
            }
        }
    }
}

MemResult CGrouping::MoveChannel(
    uint32_t kind, uint32_t from, uint32_t to, uint32_t mask, bool silent)
{
    if (!HasConsoleElements() || kind > kKindStereo)
        return kMemChannelArguments;
    const uint32_t channels = ChannelCount(kind);
    if (from == to || from >= channels || to >= channels)
        return kMemChannelRange;
    // Stereo inputs and the channels of the stereo kind move as pairs. The test below refuses a
    // move between mono and stereo inputs, since the one moves by one channel and the other by
    // two.
    auto pairMember = [&](uint32_t c) {
        return (kind == kKindInput && c >= kFirstStereoInput)
            || (kind == kKindStereo && c < channels);
    };
    if ((kind == kKindInput || kind == kKindStereo) && pairMember(from) != pairMember(to))
        return kMemChannelRange;
    const bool pairs = pairMember(from) && pairMember(to);
    const uint32_t step = pairs ? 2 : 1;
    if (pairs) {
        // Both numbers are brought down to the first channel of their pair, so either side can be
        // named. 51 to 48 becomes 50 to 48, while 50 to 51 names the same pair twice and is
        // refused.
        from &= ~1u;
        to &= ~1u;
        if (from == to)
            return kMemChannelRange;
    }
    const bool notify = !silent;

    // The moving channel (and its partner) go to the clipboard.
    CopyChannel(kind, from, 3, notify);
    // Slots 3 and 1 take the channel, slots 4 and 2 its partner; whatever they held before is
    // lost. Slot 0 is left alone, so a channel copied there can still be pasted after the move.
    CopyChannel(kind, from, 1, notify);
    const bool withPartner = pairs && from + 1 < channels && to + 1 < channels;
    if (withPartner) {
        CopyChannel(kind, from + 1, 4, notify);
        CopyChannel(kind, from + 1, 2, notify);
    }
    // The channels between shift by one step towards `from`.
    if (from < to) {
        // The shift runs away from the source, so each channel is read before it is overwritten.
        // Moving 2 to 5 copies 3 to 2, 4 to 3 and 5 to 4, which leaves 5 free for the moved
        // channel.
        for (uint32_t c = from; c + step <= to; c += step) {
            for (uint32_t k = 0; k < step && c + step + k < channels; ++k)
                ShiftChannel(kind, c + step + k, c + k, mask);
        }
    } else {
        // The other direction runs downwards: moving 5 to 2 copies 4 to 5, 3 to 4 and 2 to 3. The
        // condition stops before c - step could fall below the target.
        for (uint32_t c = from; c >= to + step; c -= step) {
            for (uint32_t k = 0; k < step && c + k < channels; ++k)
                ShiftChannel(kind, c - step + k, c + k, mask);
        }
    }
    // The moved channels take their own values: their link group does not carry the pasted
    // values of one into the other.
    const bool exclude = kind == kKindInput && m_excludeFromPresentGroup[0] == 0;
    // An exclusion that is already set belongs to a caller and is neither replaced nor cleared
    // here. The entries hold channel plus one, hence to + 1 for the channel and to + 2 for its
    // partner.
    if (exclude) {
        m_excludeFromPresentGroup[0] = to + 1;
        m_excludeFromPresentGroup[1] = withPartner ? to + 2 : 0;
    }
    // The slot with the group and the patch goes in before the processing values. The output paste
    // filter is ignored, because a move has to carry everything.
    PasteChannels(0, kind, to, 1, mask, 3, true, notify);
    PasteChannels(0, kind, to, 1, mask, 1, true, notify);
    if (withPartner) {
        PasteChannels(0, kind, to + 1, 1, mask, 4, true, notify);
        PasteChannels(0, kind, to + 1, 1, mask, 2, true, notify);
    }
    if (exclude)
        m_excludeFromPresentGroup[0] = m_excludeFromPresentGroup[1] = 0;
    if (kind == kKindInput)
        RenumberChannelCodes(from, to, step, mask);
    // The move can change which member of a group has the lowest number, and so its master. The
    // groups are therefore aligned with their present masters under the current selection.
    ApplyGroupLinks(kKindInput, CurrentSelection());
    if (kind == kKindInput && pairs) {
        CElement* groups = m_memory->GetElement(kGroupID_Input);
        for (uint32_t c = kFirstStereoInput; c + 1 < kInputChannels; c += 2) {
            // A pair without a shared group has a group number that belongs to its place, but the
            // move carried the number along with the channel. A pair moved one place up would
            // still have kFirstPairGroup + 0 and gets + 1 here. Numbers below kFirstPairGroup are
            // shared groups and stay with the pair.
            if (GroupOf(c) <= kFirstPairGroup - 1)
                continue;
            const int32_t own = int32_t(kFirstPairGroup + (c - kFirstStereoInput) / 2);
            groups->SetRawValue(kGroupID_Input, c, kGroupID, own, mask);
            groups->SetRawValue(kGroupID_Input, c + 1, kGroupID, own, mask);
        }
    }
    // A key-in beyond the dynamics' own channels falls back to the first.
    const uint32_t low = from < to ? from : to, high = (from < to ? to : from) + step - 1;
    for (uint32_t c = low; c <= high && c < kInputChannels; ++c) {
        static const uint32_t kDynamics[2] = { kInputDynamics1, kInputDynamics2 };
        for (const uint32_t dynamics : kDynamics) {
            CElement* element = m_memory->GetElement(dynamics);
            if (element->GetValue(c, kDynaKeyIn) > 5)
                element->SetRawValue(dynamics, c, kDynaKeyIn, 1, mask);
        }
    }
    if (!silent)
        SendChannelEvent(kOpMove, kind, from, to);
    return kMemOK;
}
