// CGrouping: propagation of a change to the members of a link group (selection, stereo pairs,
// bus filters, relative faders), joining a group, and the channel functions clear, copy,
// paste and move with their result codes and events.
#include "MemoryFixture.h"

#include "mem_desc_names.h"
#include "mem_grouping.h"

#include <gtest/gtest.h>

using zt4r::test::BuiltMemory;
using zt4r::test::EventRecorder;

namespace {

// Fader levels in 0.01 dB: 10 per position, 0 dB at position 823.
struct LevelTable {
    int16_t level[1024];
    LevelTable()
    {
        // Position 0 gives -8230 and position 1023 gives 2000, both within the range of int16_t.
        for (int i = 0; i < 1024; ++i)
            level[i] = int16_t(10 * i - 8230);
    }
};
// The table lives at namespace scope, so the pointer handed to SetLevelTable stays valid for the
// whole of each test.
const LevelTable kLevels;

int32_t PositionOfLevel(int32_t level)
{
    // This inverts the table for levels that are multiples of 10: 600 gives 8830 / 10 = 883.
    return (level + 8230) / 10;
}

class GroupingTest : public ::testing::Test {
protected:
    GroupingTest()
    {
        // Relative faders need the level table, as their offset is kept in level and not in
        // positions. The recorder is a member and so already exists when its callback is
        // registered.
        E(0)->SetLevelTable(kLevels.level);
        memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback);
    }
    CMixerMemory& memory() { return m_built.memory(); }
    CGrouping& grouping() { return *memory().GetGrouping(); }
    CElement* E(uint32_t index) { return m_built.element(index); }
    void Poke(uint32_t element, uint32_t channel, uint32_t parameter, int32_t value)
    {
        // A refused write is reported with its element, parameter and channel, but the ASSERT
        // leaves just this helper and the test runs on.
        ASSERT_EQ(E(element)->WriteValueDirect(channel, parameter, value), kMemOK)
            << element << "/" << parameter << " ch " << channel;
    }
    int32_t Get(uint32_t element, uint32_t channel, uint32_t parameter)
    {
        return E(element)->GetValue(channel, parameter);
    }
    void Group(uint32_t channel, int32_t group) { Poke(kGroupID_Input, channel, kGroupID, group); }
    void Select(uint32_t s0, uint32_t s1 = 0)
    {
        // The first word selects kinds of settings, such as 8 for the EQ, 16 for the on switch and
        // 32 for the faders. The second is for sends and combines bus bits with bits for level or
        // send on.
        Poke(kGroupSelectorMask, 0, kSelectorMask, int32_t(s0));
        Poke(kGroupSelectorMask, 0, kMixMatrixSelectorMask, int32_t(s1));
    }
    uint32_t Propagate(uint32_t element, uint32_t channel, uint32_t parameter, int32_t value,
        uint32_t selector, uint32_t busFilter = 0, int32_t fader = -1,
        const TGroupCallback* callback = nullptr)
    {
        // The record names the source channel and its new value, which Propagate carries to the
        // other members; the result counts the linked channels written. The defaults stand for no
        // bus filter, no element of fader references (-1) and no callback.
        const TProcRecord record { element, channel, parameter, value };
        return grouping().Propagate(kMaskAllClasses, record, 0, selector, busFilter, fader,
            callback, CGrouping::kPlainIndexRule);
    }
    // The channel function events: operation, kind, first channel, count or target.
    std::vector<TChannelFunctionEvent> ChannelEvents()
    {
        std::vector<TChannelFunctionEvent> out;
        for (const auto& e : m_recorder.ofEvent(56)) {
            TChannelFunctionEvent event;
            // memcpy reads the event out of the recorded words without breaking the aliasing
            // rules. The mask check below covers the tests that list their events through this
            // helper.
            std::memcpy(&event, e.data, sizeof(event));
            out.push_back(event);
            EXPECT_EQ(e.mask, kMaskAllClasses);
        }
        return out;
    }

    BuiltMemory m_built;
    EventRecorder m_recorder;
};

// ------------------------------------------------------------------------------ propagation

struct LinkCase {
    const char* name;
    uint32_t element, parameter;
    int32_t value;
    // The selector is the kind of setting the change belongs to and s0 the kinds selected for
    // linking. They must share a bit, unless the selector is kAlways.
    uint32_t selector, s0;
    bool reached;
};

class Propagation : public GroupingTest, public ::testing::WithParamInterface<LinkCase> { };

TEST_P(Propagation, ReachesTheOtherMembersOfTheGroupAndNoOther)
{
    const LinkCase& c = GetParam();
    Group(1, 5);
    Group(2, 5);
    Group(3, 0);
    Group(4, 6);
    Select(c.s0);
    // The value is read from channel 2 but also serves as the expected value of channels 3 and 4,
    // so a new case needs a parameter that starts out equal on all three.
    const int32_t before = Get(c.element, 2, c.parameter);
    EXPECT_EQ(Propagate(c.element, 1, c.parameter, c.value, c.selector), c.reached ? 1u : 0u);
    EXPECT_EQ(Get(c.element, 2, c.parameter), c.reached ? c.value : before);
    EXPECT_EQ(Get(c.element, 3, c.parameter), before) << "no group";
    EXPECT_EQ(Get(c.element, 4, c.parameter), before) << "another group";
}

// For EqSelected 8 & 8 is set and the change is linked; for FaderNotSelected 32 & 8 is 0 and it is
// not. kAlways skips this test, as the send level shows with nothing selected. The last four rows
// meet the selection and still reach nobody: mute and pan link only inside a stereo pair, flat and
// phase are not linked.
INSTANTIATE_TEST_SUITE_P(Grouping, Propagation,
    ::testing::Values(LinkCase { "EqSelected", kInputEQ, kEQ1G, -30, 8, 8, true },
        LinkCase { "FaderNotSelected", kInputFader, kFader, 500, 32, 8, false },
        LinkCase { "EqWithoutSelection", kInputEQ, kEQ1G, -30, 8, 0, false },
        LinkCase { "SendLevelAlways", kInputToMix, kMix2Level, 700, CGrouping::kAlways, 0, true },
        LinkCase {
            "MuteOnlyWithinPairs", kInputMute, kMuteAssign2, 1, CGrouping::kAlways, 0, false },
        LinkCase { "FlatIsNotLinked", kInputEQ, kEQFlat, 1, 8, 8, false },
        LinkCase { "PhaseIsNotLinked", kInputPhase, kPhase, 1, CGrouping::kAlways, 0xFF, false },
        LinkCase {
            "PairOnlyFromMono", kInputPan, kChannelPan, 20, CGrouping::kAlways, 0xFF, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupingTest, StereoInputsReachTheirPartnerAndTheAlternateElement)
{
    Group(48, 27);
    Group(49, 27);
    Group(50, 27);
    Select(0);
    // Input 50 shares the group of pair 48/49 on purpose, to show that membership is not enough
    // for a pan. The result is 1 although input 49 changes in two elements, as the alternate one
    // is not counted apart.
    EXPECT_EQ(Propagate(kInputPan, 48, kChannelPan, -20, CGrouping::kAlways), 1u);
    EXPECT_EQ(Get(kInputPan, 49, kChannelPan), -20);
    EXPECT_EQ(Get(kBackupInputPan, 49, kChannelPan), -20) << "the alternate element follows";
    EXPECT_EQ(Get(kInputPan, 50, kChannelPan), 0) << "pans link only within the pair";
}

TEST_F(GroupingTest, BusFilterNeedsTheBusAndTheKindSelected)
{
    Group(1, 5);
    Group(2, 5);
    // Bus bits start at 16, so mix 3 is 16 << 2 = 64, and the low bits name the kind, 1 for level
    // and 2 for send on. A filter of 65 against a selection of 65 links. A selection of 129 shares
    // just the level bit and one of 66 just the bus bit, so neither does.
    const uint32_t mix3 = 16u << 2;
    Select(0, mix3 | 1);
    EXPECT_EQ(Propagate(kInputToMix, 1, kMix3Level, 700, CGrouping::kAlways, mix3 | 1), 1u);
    EXPECT_EQ(Get(kInputToMix, 2, kMix3Level), 700);
    Select(0, (16u << 3) | 1);
    EXPECT_EQ(Propagate(kInputToMix, 1, kMix3Level, 300, CGrouping::kAlways, mix3 | 1), 0u);
    Select(0, mix3 | 2);
    EXPECT_EQ(Propagate(kInputToMix, 1, kMix3Level, 300, CGrouping::kAlways, mix3 | 1), 0u)
        << "the send on is selected, not the level";
}

// The callback is a plain function with no pointer to the test, so it gathers the linked channels
// in a global mask, one bit per channel.
uint32_t g_callbackChannels = 0;
void CountChannel(CElement**, uint32_t first, uint32_t second, uint32_t channel, uint32_t)
{
    // 7 and 9 are the two values given in TGroupCallback; a call that arrives with others leaves
    // no bit and fails the test.
    if (first == 7 && second == 9)
        g_callbackChannels |= 1u << channel;
}

TEST_F(GroupingTest, CallbackRunsForEveryLinkedChannel)
{
    Group(1, 5);
    Group(2, 5);
    Group(6, 5);
    Select(16);
    g_callbackChannels = 0;
    const TGroupCallback callback { CountChannel, 7, 9 };
    EXPECT_EQ(Propagate(kInputOn, 1, kChannelOn, 0, 16, 0, -1, &callback), 2u);
    EXPECT_EQ(g_callbackChannels, (1u << 2) | (1u << 6));
    // The global keeps its bits between calls, so without this reset the first round would hide a
    // callback that did not run in the second.
    g_callbackChannels = 0;
    // The members already hold 0, so no write is counted, yet the callback runs for channels 2 and
    // 6 and gives 4 + 64 = 68. A result of 0 therefore does not mean that no channel is linked.
    EXPECT_EQ(Propagate(kInputOn, 1, kChannelOn, 0, 16, 0, -1, &callback), 0u)
        << "nothing left to write";
    EXPECT_EQ(g_callbackChannels, (1u << 2) | (1u << 6)) << "the callback runs all the same";
}

TEST_F(GroupingTest, RelativeFadersKeepTheirOffsetInLevel)
{
    Group(1, 5);
    Group(2, 5);
    // The flags are indexed from 0 while groups count from 1, so index 4 belongs to group 5.
    Poke(kGroupIsRelative, 4, kIsRelative, 1);
    Select(32);
    // The references put input 1 at level 600 and input 2 at 500. Moving fader 1 to 900 is a rise
    // of 300, which puts fader 2 at 800, or position 903, and keeps it 100 below.
    Poke(kRP_Input_Fader, 1, kRP_Level, PositionOfLevel(600));
    Poke(kRP_Input_Fader, 2, kRP_Level, PositionOfLevel(500));
    EXPECT_EQ(Propagate(kInputFader, 1, kFader, PositionOfLevel(900), 32, 0, kRP_Input_Fader), 1u);
    EXPECT_EQ(Get(kInputFader, 2, kFader), PositionOfLevel(800));
    EXPECT_EQ(Get(kBackupInputFader, 2, kFader), PositionOfLevel(800));

    // Without the relative flag the value itself is linked.
    Poke(kGroupIsRelative, 4, kIsRelative, 0);
    EXPECT_EQ(Propagate(kInputFader, 1, kFader, 100, 32, 0, kRP_Input_Fader), 1u);
    EXPECT_EQ(Get(kInputFader, 2, kFader), 100);
}

TEST(GroupingLevels, LevelToPosition)
{
    struct Case {
        int32_t level, position;
    };
    // Level 5 lies between position 823 (level 0) and 824 (level 10) and takes the lower one.
    // Levels beyond the ends of the table are held at 0 and 1023.
    const Case cases[] = { { -8230, 0 }, { 0, 823 }, { 5, 823 }, { 2000, 1023 }, { 2001, 1023 },
        { 3000, 1023 }, { -9000, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(CGrouping::LevelToPosition(kLevels.level, c.level), c.position) << c.level;
}

// ------------------------------------------------------------------------------ joining

TEST_F(GroupingTest, AStereoInputJoiningNoGroupLandsInItsPairsOwnGroup)
{
    Poke(kInputFader, 49, kFader, 432);
    TProcRecord record { kGroupID_Input, 48, kGroupID, 0 };
    // The record works both ways: group 0 goes in and 27, the group of pair 48/49, comes back in
    // its value. The partner joins along with it, and its present fader position, 432, becomes its
    // reference.
    EXPECT_EQ(grouping().SetGroupId(kMaskAllClasses, &record, 0), kMemOK);
    EXPECT_EQ(record.value, 27);
    EXPECT_EQ(Get(kGroupID_Input, 49, kGroupID), 27);
    EXPECT_EQ(Get(kRP_Input_Fader, 49, kRP_Level), 432);
    TProcRecord mix { kGroupID_Input, 48, kGroupID, 5 };
    // The last argument is the channel kind; the same call that works for kind 0 is refused for
    // kind 1.
    EXPECT_EQ(grouping().SetGroupId(kMaskAllClasses, &mix, 1), kMemChannelArguments);
}

TEST_F(GroupingTest, AChannelJoiningAGroupTakesTheSelectedSettingsOfItsFirstMember)
{
    Group(1, 5);
    Group(2, 5);
    Poke(kInputEQ, 1, kEQ1G, 60);
    Poke(kInputFader, 1, kFader, 555);
    Poke(kInputHPF, 1, kEQHPFFreq, 33);
    // Bit 8 covers the high-pass filter as well as the EQ, so input 7 takes 60 and 33 from input
    // 1, the first member of group 5.
    Select(8);
    TProcRecord record { kGroupID_Input, 7, kGroupID, 5 };
    EXPECT_EQ(grouping().SetGroupId(kMaskAllClasses, &record, 0), kMemOK);
    EXPECT_EQ(Get(kInputEQ, 7, kEQ1G), 60);
    EXPECT_EQ(Get(kInputHPF, 7, kEQHPFFreq), 33);
    EXPECT_EQ(Get(kInputFader, 7, kFader), 0) << "faders are not selected";

    // In a relative group the fader never follows; in another group it does when selected.
    Select(8 | 32);
    Poke(kGroupIsRelative, 4, kIsRelative, 1);
    TProcRecord relative { kGroupID_Input, 8, kGroupID, 5 };
    grouping().SetGroupId(kMaskAllClasses, &relative, 0);
    EXPECT_EQ(Get(kInputFader, 8, kFader), 0);
    Poke(kGroupIsRelative, 4, kIsRelative, 0);
    TProcRecord absolute { kGroupID_Input, 9, kGroupID, 5 };
    grouping().SetGroupId(kMaskAllClasses, &absolute, 0);
    EXPECT_EQ(Get(kInputFader, 9, kFader), 555);
}

TEST_F(GroupingTest, ApplyGroupLinksCopiesFromEachFirstMember)
{
    Group(3, 2);
    Group(8, 2);
    Group(20, 2);
    Group(4, 9);
    Group(5, 9);
    Poke(kInputHPF, 3, kEQHPFOn, 1);
    Poke(kInputHPF, 4, kEQHPFFreq, 40);
    // One call serves several groups: input 3 hands its settings to 8 and 20, input 4 to 5. Input
    // 6 is in neither group and keeps its value.
    grouping().ApplyGroupLinks(0, { 8, 0 });
    EXPECT_EQ(Get(kInputHPF, 8, kEQHPFOn), 1);
    EXPECT_EQ(Get(kInputHPF, 20, kEQHPFOn), 1);
    EXPECT_EQ(Get(kInputHPF, 5, kEQHPFFreq), 40);
    EXPECT_EQ(Get(kInputHPF, 6, kEQHPFOn), 0);
}

TEST_F(GroupingTest, RefreshFaderReferenceOfOneGroup)
{
    Group(1, 5);
    Group(2, 6);
    Poke(kInputFader, 1, kFader, 300);
    Poke(kInputFader, 2, kFader, 400);
    // Bit 8 selects the EQ, and references belong to the faders, so nothing is refreshed. With bit
    // 32, group 5 refreshes input 1 and leaves input 2, which is in group 6, until the call for
    // group 0.
    grouping().RefreshFaderReference(kMaskAllClasses, 0, { 8, 0 }, 5, CGrouping::kNoChannel);
    EXPECT_EQ(Get(kRP_Input_Fader, 1, kRP_Level), 0) << "without the fader bit nothing";
    grouping().RefreshFaderReference(kMaskAllClasses, 0, { 32, 0 }, 5, CGrouping::kNoChannel);
    EXPECT_EQ(Get(kRP_Input_Fader, 1, kRP_Level), 300);
    EXPECT_EQ(Get(kRP_Input_Fader, 2, kRP_Level), 0);
    grouping().RefreshFaderReference(kMaskAllClasses, 0, { 32, 0 }, 0, CGrouping::kNoChannel);
    EXPECT_EQ(Get(kRP_Input_Fader, 2, kRP_Level), 400) << "group 0: every group";
}

// ------------------------------------------------------------------------------ channel functions

TEST_F(GroupingTest, ChannelFunctionArgumentsAndTheirCodes)
{
    CGrouping& g = grouping();
    // The codes tell the mistakes apart: an unknown kind or slot gives kMemChannelArguments, a
    // channel outside its kind kMemChannelRange, and a slot that is empty or holds another kind
    // kMemClipboardSlot.
    EXPECT_EQ(g.CopyChannel(4, 0, 0, true), kMemChannelArguments);
    EXPECT_EQ(g.CopyChannel(0, 56, 0, true), kMemChannelRange);
    EXPECT_EQ(g.CopyChannel(3, 3, 0, true), kMemChannelRange);
    EXPECT_EQ(g.CopyChannel(0, 0, 5, true), kMemChannelArguments);
    EXPECT_EQ(g.PasteChannels(0, 0, 1, 1, kMaskAllClasses, 0, false, true), kMemClipboardSlot)
        << "an empty slot";
    // Slot 0 is filled with an input so that the next paste meets a slot of the wrong kind. The
    // last argument keeps this copy silent; its event would break the check for no events below.
    ASSERT_EQ(g.CopyChannel(0, 0, 0, false), kMemOK);
    EXPECT_EQ(g.PasteChannels(0, 1, 1, 1, kMaskAllClasses, 0, false, true), kMemClipboardSlot)
        << "a slot of another kind";
    EXPECT_EQ(g.PasteChannels(0, 0, 1, 0, kMaskAllClasses, 0, false, true), kMemChannelRange);
    // 55 + 2 reaches past the last of the 56 inputs. A paste refuses such a count, whereas
    // ClearChannels stops at the end of the kind.
    EXPECT_EQ(g.PasteChannels(0, 0, 55, 2, kMaskAllClasses, 0, false, true), kMemChannelRange);
    EXPECT_EQ(g.PasteChannels(0, 7, 0, 1, kMaskAllClasses, 0, false, true), kMemChannelArguments);
    EXPECT_EQ(g.ClearChannels(5, 0, 1, kMaskAllClasses, false), kMemChannelArguments);
    EXPECT_EQ(g.ClearChannels(1, 16, 1, kMaskAllClasses, false), kMemChannelRange);
    EXPECT_EQ(g.MoveChannel(0, 5, 50, kMaskAllClasses, false), kMemChannelRange)
        << "a mono input onto a stereo input";
    EXPECT_EQ(g.MoveChannel(0, 3, 3, kMaskAllClasses, false), kMemChannelRange);
    EXPECT_EQ(g.MoveChannel(0, 3, 56, kMaskAllClasses, false), kMemChannelRange);
    EXPECT_EQ(g.MoveChannel(0, 48, 49, kMaskAllClasses, false), kMemChannelRange)
        << "the two channels of one pair";
    EXPECT_TRUE(ChannelEvents().empty()) << "refused functions raise no event";
    g.ClearClipboard();
    // An empty slot is -1 because 0 already means an input channel.
    EXPECT_EQ(g.GetSlotKind(0), -1);
}

TEST_F(GroupingTest, CopyAndPasteAnInputChannel)
{
    Poke(kInputFader, 3, kFader, 500);
    Poke(kInputEQ, 3, kEQ2G, -45);
    Poke(kInputMute, 3, kMuteAssign5, 1);
    Poke(kInputToMix, 3, kMix16Level, 812);
    Poke(kInputPhase, 3, kPhase, 1);
    Poke(kGroupID_Input, 3, kGroupID, 4);
    CGrouping& g = grouping();
    // The last flag has opposite senses among the channel functions: true makes CopyChannel and
    // PasteChannels raise their event, but makes ClearChannels and MoveChannel silent.
    ASSERT_EQ(g.CopyChannel(0, 3, 0, true), kMemOK);
    EXPECT_EQ(g.GetSlotKind(0), 0);
    // The source changes after the copy, so 500 in the targets can come only from the slot.
    Poke(kInputFader, 3, kFader, 0);
    ASSERT_EQ(g.PasteChannels(0, 0, 10, 2, kMaskAllClasses, 0, false, true), kMemOK);
    for (uint32_t c = 10; c <= 11; ++c) {
        EXPECT_EQ(Get(kInputFader, c, kFader), 500);
        EXPECT_EQ(Get(kInputEQ, c, kEQ2G), -45);
        EXPECT_EQ(Get(kInputMute, c, kMuteAssign5), 1);
        EXPECT_EQ(Get(kInputToMix, c, kMix16Level), 812);
        EXPECT_EQ(Get(kInputPhase, c, kPhase), 0) << "left out of the copies of slot 0";
        EXPECT_EQ(Get(kGroupID_Input, c, kGroupID), 0) << "the second table is not in slot 0";
    }
    EXPECT_EQ(Get(kInputFader, 12, kFader), 0);
    const auto events = ChannelEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].operation, CGrouping::kOpCopy);
    EXPECT_EQ(events[0].first, 3);
    EXPECT_EQ(events[0].second, 1);
    EXPECT_EQ(events[1].operation, CGrouping::kOpPaste);
    EXPECT_EQ(events[1].kind, 0);
    EXPECT_EQ(events[1].first, 10);
    EXPECT_EQ(events[1].second, 2);

    // Slot 1 carries the flagged rows as well.
    ASSERT_EQ(g.CopyChannel(0, 3, 1, false), kMemOK);
    ASSERT_EQ(g.PasteChannels(0, 0, 13, 1, kMaskAllClasses, 1, false, false), kMemOK);
    EXPECT_EQ(Get(kInputPhase, 13, kPhase), 1);
}

TEST_F(GroupingTest, ClearChannelsGivesDefaultsButKeepsFlaggedRows)
{
    Poke(kInputFader, 4, kFader, 500);
    Poke(kInputFader, 5, kFader, 500);
    Poke(kInputPhase, 4, kPhase, 1);
    // Clearing spares the phase, which copies in slot 0 leave out too. Input 5 keeps its 500 and
    // shows that a count of 1 ends at input 4.
    ASSERT_EQ(grouping().ClearChannels(0, 4, 1, kMaskAllClasses, false), kMemOK);
    EXPECT_EQ(Get(kInputFader, 4, kFader), E(kInputFader)->GetIndParamDefault(kFader));
    EXPECT_EQ(Get(kInputFader, 5, kFader), 500);
    EXPECT_EQ(Get(kInputPhase, 4, kPhase), 1);
    const auto events = ChannelEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].operation, CGrouping::kOpClear);
    ASSERT_EQ(grouping().ClearChannels(0, 5, 1, kMaskAllClasses, true), kMemOK);
    EXPECT_EQ(ChannelEvents().size(), 1u) << "silent";
}

TEST_F(GroupingTest, ClearChannelsStopsAtTheLastChannelOfTheKind)
{
    // A count that reaches past the end, up to one that would wrap a 32-bit channel number.
    for (const uint32_t count : { 20u, 0xFFFFFFFFu, 0xFFFFFFF2u }) {
        // The faders are written again in each round, because the round before left two of them at
        // their default.
        for (uint32_t c = 12; c < 16; ++c)
            Poke(kMixFader, c, kFader, 300);
        // There are 16 mixes, so 14 and 15 are to be cleared in all three rounds and 13 kept. A
        // 32-bit sum of first channel and count would wrap, 14 + 0xFFFFFFFF to 13 and 14 +
        // 0xFFFFFFF2 to 0, and a loop running up to that end would clear nothing.
        ASSERT_EQ(grouping().ClearChannels(1, 14, count, kMaskAllClasses, true), kMemOK) << count;
        EXPECT_EQ(Get(kMixFader, 13, kFader), 300) << count;
        for (uint32_t c = 14; c < 16; ++c)
            EXPECT_EQ(Get(kMixFader, c, kFader), E(kMixFader)->GetIndParamDefault(kFader))
                << count << " channel " << c;
    }
}

TEST_F(GroupingTest, MixChannelsCarryTheirColumnsUnderThePasteFilter)
{
    Poke(kMixFader, 2, kFader, 300);
    // The sends to a mix are stored with the inputs, so a mix's column is one parameter across 56
    // input channels. 5 * n gives each input its own level and would reveal rows that were mixed
    // up or shifted.
    for (uint32_t n = 0; n < 56; ++n)
        Poke(kInputToMix, n, kMix3Level, int32_t(5 * n));
    // Item 0 of the filter passes the mix's main table and item 15 its send columns, which is why
    // the two can be switched apart below.
    Poke(kSetupPasteFilterOut, 0, kPasteFilter, 1);
    Poke(kSetupPasteFilterOut, 15, kPasteFilter, 1);
    CGrouping& g = grouping();
    ASSERT_EQ(g.CopyChannel(1, 2, 0, false), kMemOK);
    // Four columns of 56 values are 224, and with the 102 of the main table the slot holds 326.
    EXPECT_EQ(g.GetSlotSize(0), 102u + 4u * 56u) << "the main table and four columns";
    // Channels count from 0 and the parameter names from 1, so target 5 is read back through
    // kMix6Level and target 7 through kMix8Level.
    ASSERT_EQ(g.PasteChannels(0, 1, 5, 1, kMaskAllClasses, 0, false, false), kMemOK);
    EXPECT_EQ(Get(kMixFader, 5, kFader), 300);
    for (uint32_t n = 0; n < 56; ++n)
        EXPECT_EQ(Get(kInputToMix, n, kMix6Level), int32_t(5 * n)) << n;

    // With the filter's first channel off only the columns are pasted.
    Poke(kSetupPasteFilterOut, 0, kPasteFilter, 0);
    ASSERT_EQ(g.PasteChannels(0, 1, 7, 1, kMaskAllClasses, 0, false, false), kMemOK);
    EXPECT_EQ(Get(kMixFader, 7, kFader), 0);
    EXPECT_EQ(Get(kInputToMix, 9, kMix8Level), 45);
    ASSERT_EQ(g.PasteChannels(0, 1, 8, 1, kMaskAllClasses, 0, true, false), kMemOK);
    EXPECT_EQ(Get(kMixFader, 8, kFader), 300) << "ignoring the filter";
}

TEST_F(GroupingTest, MoveShiftsTheChannelsBetweenAndRenumbersTheirCodes)
{
    // With nothing selected, group links that depend on the selection stay out of the writes the
    // move makes.
    Select(0);
    for (uint32_t c = 2; c <= 8; ++c) {
        Poke(kInputFader, c, kFader, int32_t(100 + c));
        Poke(kNameInputChannel, c, kNameShort1, int32_t(0x41414100 + c));
    }
    Poke(kInputDynamics1, 5, kDynaKeyIn, 9);
    // These codes number inputs from a base: 31 + n is the direct output of input n and 79 + n its
    // insert output. They name a channel by its place, so they have to change when it moves, or
    // the output would carry another input.
    Poke(kPatchOutOmniOutSrc, 0, kOmniOut, 31 + 6); // input 6's direct output
    Poke(kPatchOutOmniOutSrc, 1, kOmniOut, 31 + 3);
    Poke(kPatchOutOmniOutSrc, 2, kOmniOut, 31 + 9); // outside the move
    Poke(kPatchOutSlotOutSrc, 1, 4, 79 + 4); // input 4's insert output
    // Inputs 4, 5 and 6 each go down one place and input 3 lands on 6. The patch codes follow: 37
    // becomes 36, 34 becomes 37 and 83 becomes 82, while 40 stays because input 9 lies outside the
    // range from 3 to 6.
    ASSERT_EQ(grouping().MoveChannel(0, 3, 6, kMaskAllClasses, false), kMemOK);
    EXPECT_EQ(Get(kInputFader, 2, kFader), 102);
    EXPECT_EQ(Get(kInputFader, 3, kFader), 104);
    EXPECT_EQ(Get(kInputFader, 4, kFader), 105);
    EXPECT_EQ(Get(kInputFader, 5, kFader), 106);
    EXPECT_EQ(Get(kInputFader, 6, kFader), 103) << "input 3's settings land on input 6";
    EXPECT_EQ(Get(kInputFader, 7, kFader), 107);
    EXPECT_EQ(Get(kNameInputChannel, 6, kNameShort1), 0x41414103) << "names move along";
    EXPECT_EQ(Get(kNameInputChannel, 5, kNameShort1), 0x41414106);
    EXPECT_EQ(Get(kPatchOutOmniOutSrc, 0, kOmniOut), 31 + 5);
    EXPECT_EQ(Get(kPatchOutOmniOutSrc, 1, kOmniOut), 31 + 6);
    EXPECT_EQ(Get(kPatchOutOmniOutSrc, 2, kOmniOut), 31 + 9);
    EXPECT_EQ(Get(kPatchOutSlotOutSrc, 1, 4), 79 + 3);
    // Input 5's dynamics sit at input 4 after the move, so this is where its key-in of 9 has to be
    // looked for.
    EXPECT_EQ(Get(kInputDynamics1, 4, kDynaKeyIn), 1) << "a key-in beyond the dynamics falls back";

    const auto events = ChannelEvents();
    ASSERT_EQ(events.size(), 5u);
    // The move is carried out by copying and pasting and reports those steps too: two copies, two
    // pastes and then its own event, which holds source and target in place of a channel and a
    // count.
    const uint8_t operations[] = { CGrouping::kOpCopy, CGrouping::kOpCopy, CGrouping::kOpPaste,
        CGrouping::kOpPaste, CGrouping::kOpMove };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(events[i].operation, operations[i]) << i;
    EXPECT_EQ(events[4].first, 3);
    EXPECT_EQ(events[4].second, 6);
}

TEST_F(GroupingTest, MovingStereoInputsMovesWholePairs)
{
    Select(0);
    for (uint32_t c = 48; c < 56; ++c)
        Poke(kInputFader, c, kFader, int32_t(200 + c));
    // The four pairs get groups 27 to 30, the numbers they have as pairs of their own: 48 and 49
    // give 27, 54 and 55 give 30.
    for (uint32_t c = 48; c < 56; ++c)
        Group(c, int32_t(27 + (c - 48) / 2));
    // Source and target are given by opposite sides of their pairs, and both are widened to the
    // whole pair. Pair 48/49 goes to 52/53, so 248 and 249 arrive there, and the two pairs between
    // go down by two channels. Pair 54/55 stays. The group number belongs to the place and does
    // not travel with the settings.
    ASSERT_EQ(grouping().MoveChannel(0, 49, 52, kMaskAllClasses, true), kMemOK);
    const int32_t expected[] = { 250, 251, 252, 253, 248, 249, 254, 255 };
    for (uint32_t c = 48; c < 56; ++c) {
        EXPECT_EQ(Get(kInputFader, c, kFader), expected[c - 48]) << c;
        EXPECT_EQ(Get(kGroupID_Input, c, kGroupID), int32_t(27 + (c - 48) / 2))
            << "each pair keeps its own group";
    }
    EXPECT_TRUE(ChannelEvents().empty()) << "silent";
}

} // namespace
