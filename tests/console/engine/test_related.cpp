// Tests of the related procedures: what else a change writes (pairs, balance, gangs, fixed
// buses, rack patching, EQ flats, linked channels, head amps), the cue state machine, the
// selection and navigation keys, surround and user levels, and that every procedure ends.
#include "MemoryFixture.h"
#include "mem_desc_names.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using zt4r::test::BuiltMemory;

namespace {

// Each test writes one value into a console memory built new for it and then checks which other
// values the memory wrote by itself. Starting states are written directly through Put, the write
// under test goes through Set, which runs the related procedures, and Get reads back what they
// left. Put bypasses those procedures, so both halves of a pair or link have to be arranged by
// hand before Set is called. The table-driven suites and the cue tests build on this fixture, and
// one sweep drives pseudo-random values through the elements that have a rule.
class Related : public ::testing::Test {
protected:
    CMixerMemory& memory() { return m_built.memory(); }
    CElement* E(uint32_t index) { return m_built.element(index); }
    // The function returns void because ASSERT_EQ needs that. A failed write returns from this
    // helper only, so the calling test body runs on.
    void Put(uint32_t element, uint32_t channel, uint32_t parameter, int32_t value)
    {
        ASSERT_EQ(E(element)->WriteValueDirect(channel, parameter, value), kMemOK);
    }
    int32_t Get(uint32_t element, uint32_t channel, uint32_t parameter)
    {
        return E(element)->GetValue(channel, parameter);
    }
    // The mask names every class, so the written value is itself marked for the console, while a
    // consequence on another channel is not. The result is handed back because some writes are
    // expected to answer kMemSameParameter although they had an effect.
    MemResult Set(uint32_t element, uint32_t channel, uint32_t parameter, int32_t value)
    {
        return E(element)->SetValue(channel, parameter, value, kMaskAllClasses, 2);
    }
    // Parameter index of a send inside kInputToMix: three consecutive parameters for a bus,
    // starting at 3. Bus 4 with kind 2 gives 3 * 4 + 3 + 2 = 17, and bus 5 with kind 0 gives 18,
    // the next index.
    static uint32_t Send(uint32_t bus, uint32_t kind) { return 3 * bus + 3 + kind; }

    BuiltMemory m_built;
};

// ------------------------------------------------------------------------ pairs and gangs

TEST_F(Related, PairingMixesCopiesTheFirstMixAndItsSends)
{
    Put(kMixFader, 4, kFader, 600);
    Put(kMixEQ, 4, kEQ2F, 40);
    // Each input channel gets a different value, 100 + c, so a copy that mixed up channels would
    // show as a wrong number and not just as a missing one.
    for (uint32_t c = 0; c < 56; ++c) {
        Put(kInputToMix, c, Send(4, 2), int32_t(100 + c));
        Put(kInputToMix, c, Send(4, 0), 0);
    }
    // Only mix 4 is written. Mix 5 must then take over the pair flag, fader, EQ and sends, while
    // the pans of the two are spread to -63 and 63 and are not copied.
    ASSERT_EQ(Set(kMixPair, 4, kPair, 1), kMemOK);
    EXPECT_EQ(Get(kMixPair, 5, kPair), 1);
    EXPECT_EQ(Get(kMixFader, 5, kFader), 600);
    EXPECT_EQ(Get(kMixEQ, 5, kEQ2F), 40);
    EXPECT_EQ(Get(kMixToStereo, 4, kMixToStereoPan), -63);
    EXPECT_EQ(Get(kMixToStereo, 5, kMixToStereoPan), 63);
    for (uint32_t c : { 0u, 17u, 55u }) {
        EXPECT_EQ(Get(kInputToMix, c, Send(5, 2)), int32_t(100 + c)) << c;
        EXPECT_EQ(Get(kInputToMix, c, Send(5, 0)), 0) << c;
    }
    EXPECT_EQ(Get(kMixAttenuator, 4, kAttGang), 1);

    // Unpairing clears what only a pair has.
    Put(kMixBalance, 4, kBalance, 20);
    // The balance of 20 was put in place just before, so the zero read afterwards is the work of
    // the unpairing. The pan and the attenuator gang that the pairing set on its own must go back
    // as well.
    ASSERT_EQ(Set(kMixPair, 4, kPair, 0), kMemOK);
    EXPECT_EQ(Get(kMixPair, 5, kPair), 0);
    EXPECT_EQ(Get(kMixBalance, 4, kBalance), 0);
    EXPECT_EQ(Get(kMixToStereo, 5, kMixToStereoPan), 0);
    EXPECT_EQ(Get(kMixAttenuator, 5, kAttGang), 0);
}

TEST_F(Related, BalanceMovesThePartnerTheOtherWayUpToItsLimit)
{
    // Both sides carry the pair flag because a direct write to one does not reach the other.
    Put(kMixPair, 2, kPair, 1);
    Put(kMixPair, 3, kPair, 1);
    ASSERT_EQ(Set(kMixBalance, 2, kBalance, 10), kMemOK);
    EXPECT_EQ(Get(kMixBalance, 3, kBalance), -10);
    Put(kMixBalance, 2, kBalance, 60);
    Put(kMixBalance, 3, kBalance, -60);
    // The step is 3, from 60 to 63, and the partner takes the same step downwards, from -60 to
    // -63, which is exactly its limit.
    ASSERT_EQ(Set(kMixBalance, 2, kBalance, 63), kMemOK);
    EXPECT_EQ(Get(kMixBalance, 2, kBalance), 63);
    EXPECT_EQ(Get(kMixBalance, 3, kBalance), -63);
    // The partner is placed at its limit before the own value goes to 50. The next request of 60
    // would need -73 on the partner, so neither side moves, yet the write still answers kMemOK.
    Put(kMixBalance, 3, kBalance, -63);
    Put(kMixBalance, 2, kBalance, 50);
    ASSERT_EQ(Set(kMixBalance, 2, kBalance, 60), kMemOK);
    EXPECT_EQ(Get(kMixBalance, 2, kBalance), 50) << "the partner has no room left";
}

struct GangCase {
    // Becomes the suffix of the generated test name, so it must be unique in its table and made of
    // letters and digits.
    const char* name;
    // The gang mode, both starting values and the value asked for. The procedure works with the
    // difference between request and own value, except in mode 3, where the partner takes the
    // request itself.
    int32_t mode, own, partner, request;
    int32_t ownAfter, partnerAfter;
};

// WithParamInterface is not derived from Test, so it can be added to the Related fixture without
// bringing in a second Test base.
class AttenuatorGang : public Related, public ::testing::WithParamInterface<GangCase> { };

TEST_P(AttenuatorGang, MovesThePartnerByItsMode)
{
    const GangCase& g = GetParam();
    Put(kMixAttenuator, 0, kAttGang, g.mode);
    Put(kMixAttenuator, 0, kAtt, g.own);
    Put(kMixAttenuator, 1, kAtt, g.partner);
    // The result code is left out of the check, and a row is judged by the two stored values
    // alone.
    Set(kMixAttenuator, 0, kAtt, g.request);
    EXPECT_EQ(Get(kMixAttenuator, 0, kAtt), g.ownAfter);
    EXPECT_EQ(Get(kMixAttenuator, 1, kAtt), g.partnerAfter);
}

// In RelativeCutAtTheLimit the request is a step of 30, but the partner at 220 has only 20 left up
// to 240, so both sides move by 20. In ReverseWithoutRoom the partner is already at -960 and would
// have to go down by 30, so the own value stays at 0. A gang therefore keeps the distance, or the
// sum in reverse mode, by shortening the step for both sides instead of clipping one of them.
INSTANTIATE_TEST_SUITE_P(Modes, AttenuatorGang,
    ::testing::Values(GangCase { "Off", 0, 0, 0, 30, 30, 0 },
        GangCase { "Relative", 1, 0, -100, 30, 30, -70 },
        GangCase { "RelativeCutAtTheLimit", 1, 0, 220, 30, 20, 240 },
        GangCase { "Reverse", 2, 0, 100, 30, 30, 70 },
        GangCase { "ReverseWithoutRoom", 2, 0, -960, 30, 0, -960 },
        GangCase { "Absolute", 3, 0, 50, 30, 30, 30 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Related, AFixedBusResetsEverySendToIt)
{
    // The type is written to bus 6 only, and bus 7 must take it over. For both buses the sends of
    // an input go to 0, 0 and 823 for kinds 0, 1 and 2.
    ASSERT_EQ(Set(kMixBusType, 6, kBusType, 2), kMemOK);
    EXPECT_EQ(Get(kMixBusType, 7, kBusType), 2);
    for (uint32_t bus : { 6u, 7u }) {
        for (uint32_t c : { 0u, 55u }) {
            EXPECT_EQ(Get(kInputToMix, c, Send(bus, 0)), 0);
            EXPECT_EQ(Get(kInputToMix, c, Send(bus, 1)), 0);
            EXPECT_EQ(Get(kInputToMix, c, Send(bus, 2)), 823);
        }
    }
    // Going back to type 1 must reset the sends again and not leave 823 behind. The check reads
    // bus 7, so it also proves that the partner was handled.
    ASSERT_EQ(Set(kMixBusType, 6, kBusType, 1), kMemOK);
    EXPECT_EQ(Get(kInputToMix, 3, Send(7, 0)), 1);
    EXPECT_EQ(Get(kInputToMix, 3, Send(7, 2)), 0);
}

TEST_F(Related, PatchingARackOutputIntoAnInsert)
{
    // Rack 2 is mounted first, and 109 is the patch value of its output, as 107 is for rack 1 in
    // the consequence table below.
    Put(kRackMount, 2, kRackMountType, 1);
    // The same rack output is placed in a mix insert beforehand. An output feeds one insert at a
    // time, so the later patch into input insert 5 has to set this one to 0.
    Put(kPatchInInsertMix, 0, kPatchIn, 109);
    ASSERT_EQ(Set(kPatchInInsertInput, 5, kPatchIn, 109), kMemOK);
    EXPECT_EQ(Get(kPatchOutRackSrc, 2, kRackIn1), 84);
    EXPECT_EQ(Get(kPatchInInsertMix, 0, kPatchIn), 0);
    EXPECT_EQ(Get(kPatchInInsertInput, 5, kPatchIn), 109);
    // Another source frees the rack input again.
    ASSERT_EQ(Set(kPatchInInsertInput, 5, kPatchIn, 0), kMemOK);
    EXPECT_EQ(Get(kPatchOutRackSrc, 2, kRackIn1), 0);
}

TEST_F(Related, AnEQFlatNeverStoresOne)
{
    for (uint32_t p : { kEQ1G, kEQ4G, kEQ1HPFOn })
        Put(kMatrixEQ, 3, p, p == kEQ1HPFOn ? 1 : 50);
    // The arranging writes may leave change marks, so they are dropped here and what is pending at
    // the end comes from the flat write.
    E(kMatrixEQ)->ClearAllChanged(kMaskAllClasses);
    // The stored flag stays 0, which is why the answer is kMemSameParameter, although the gains
    // and the filter switch were reset. Callers must not read this code as a sign that nothing
    // happened.
    EXPECT_EQ(Set(kMatrixEQ, 3, kEQFlat, 1), kMemSameParameter);
    EXPECT_EQ(Get(kMatrixEQ, 3, kEQFlat), 0);
    EXPECT_EQ(Get(kMatrixEQ, 3, kEQ1G), 0);
    EXPECT_EQ(Get(kMatrixEQ, 3, kEQ4G), 0);
    EXPECT_EQ(Get(kMatrixEQ, 3, kEQ1HPFOn), 0);
    EXPECT_EQ(E(kMatrixEQ)->GetValidValue(3, kEQFlat), 1) << "the trigger is still to be sent";
}

TEST_F(Related, ConsequencesNeverCarryTheConsoleClass)
{
    Put(kMixPair, 2, kPair, 1);
    Put(kMixPair, 3, kPair, 1);
    E(kMixBalance)->ClearAllChanged(kMaskAllClasses);
    ASSERT_EQ(Set(kMixBalance, 2, kBalance, 10), kMemOK);
    // The channel written by the caller is marked for the console and its partner is not, while
    // observers are told of the partner too. Without this split the console would be sent a change
    // that followed from one it already receives.
    EXPECT_TRUE(E(kMixBalance)->TestChanged(2, kBalance, kMaskConsole, false));
    EXPECT_FALSE(E(kMixBalance)->TestChanged(3, kBalance, kMaskConsole, false));
    EXPECT_TRUE(E(kMixBalance)->TestChanged(3, kBalance, kMaskObservers, false));
}

// One row per procedure family: a write and one consequence it must leave.
struct ConsequenceCase {
    const char* name;
    // Applied in order with Put, so no procedure runs while the starting state is built, and
    // related values have to be listed one by one.
    std::vector<std::array<int32_t, 4>> arrange; // element, channel, parameter, value
    uint32_t element, channel, parameter;
    int32_t value;
    // Some rows expect kMemSameParameter, for example GEQFlatClearsTheSide: the trigger's write
    // answers that code and still leaves its consequence.
    MemResult result;
    // The place read after the write. It may lie in another element, in another channel of the
    // same element, or be the written parameter itself, as in ExcludeTriggerStoresZero.
    uint32_t checkElement, checkChannel, checkParameter;
    int32_t expected;
};

class Consequences : public Related, public ::testing::WithParamInterface<ConsequenceCase> { };

TEST_P(Consequences, FollowTheWrite)
{
    const ConsequenceCase& c = GetParam();
    // The columns are signed because the value can be negative, as the pan of -30 is, so the three
    // indices are cast back to unsigned.
    for (const auto& a : c.arrange)
        Put(uint32_t(a[0]), uint32_t(a[1]), uint32_t(a[2]), a[3]);
    EXPECT_EQ(Set(c.element, c.channel, c.parameter, c.value), c.result);
    EXPECT_EQ(Get(c.checkElement, c.checkChannel, c.checkParameter), c.expected);
}

// In DayFollowsTheMonth months and days count from 0: month 1 is February, so day 30, the 31st, is
// cut to 27, the 28th. In FrameRateCutsTheFrames only the last byte changes, from 0x1C, frame 28,
// to 0x17, frame 23. In MIDIPortConflictClearsTheThru the receive setting already holds 3, and
// writing 2 completes the pair 2 and 3 that the thru port uses, so the thru is cleared.
// InputDCACountsTheAssignments reaches 2 although the first assignment was a direct write, so the
// count is taken from the assignments and not just raised by one.
INSTANTIATE_TEST_SUITE_P(EveryFamily, Consequences,
    ::testing::Values(ConsequenceCase { "APortBelongsToOneUnit", { { kHX530Setup, 4, 0, 3 } },
                          kHX530Setup, 1, 0, 3, kMemOK, kHX530Setup, 4, 0, 0 },
        ConsequenceCase { "StereoInputSelectionPairs", {}, kBackupSelBitIn, 50, 0, 1, kMemOK,
            kBackupSelBitIn, 51, 0, 1 },
        ConsequenceCase { "MonoInputSelectionAlone", {}, kBackupSelBitIn, 10, 0, 1, kMemOK,
            kBackupSelBitIn, 11, 0, 0 },
        ConsequenceCase { "DayFollowsTheMonth",
            { { kSetupDateTime, 0, 0, 9 }, { kSetupDateTime, 2, 0, 30 } }, kSetupDateTime, 1, 0, 1,
            kMemOK, kSetupDateTime, 2, 0, 27 },
        ConsequenceCase { "LibraryTitleMarksTheEdit", {}, kBackupLibraryTitle, 4, kTitle2,
            0x41424344, kMemOK, kBackupLibrary, 4, kLibEditTitleFlag, 1 },
        ConsequenceCase { "EffectTypeResetsItsParameters", { { kEffect, 1, kEffectMix, 40 } },
            kEffect, 1, kEffectType, 3, kMemOK, kEffect, 1, kEffectMix, 100 },
        ConsequenceCase { "ExcludeTriggerStoresZero", {}, kBackupExcludeTrigger, 0, kTriggerChannel,
            5, kMemOK, kBackupExcludeTrigger, 0, kTriggerChannel, 0 },
        ConsequenceCase { "GPIFunctionResetsItsParameter", { { kSetupGPIInput, 3, kGPIParam, 7 } },
            kSetupGPIInput, 3, kGPIFunc, 2, kMemOK, kSetupGPIInput, 3, kGPIParam, 0 },
        ConsequenceCase { "GlobalPasteOfAMixPair",
            { { kMixPair, 4, kPair, 1 }, { kMixPair, 5, kPair, 1 } }, kSetupGlobalPasteChSelOut, 4,
            0, 1, kMemOK, kSetupGlobalPasteChSelOut, 5, 0, 1 },
        ConsequenceCase { "MIDIPortConflictClearsTheThru",
            { { kSetupMIDIThruPort, 1, 0, 2 }, { kSetupMIDIThruPort, 1, 1, 3 },
                { kSetupMIDIRx, 0, 1, 3 } },
            kSetupMIDIRx, 0, 0, 2, kMemOK, kSetupMIDIThruPort, 1, 0, 0 },
        ConsequenceCase { "OutputTrimInitClearsTheLevels", { { kBackupOutTrimLevel, 9, 0, 500 } },
            kBackupOutTrimParam, 0, kOutPortTrimInit, 1, kMemSameParameter, kBackupOutTrimLevel, 9,
            0, 0 },
        ConsequenceCase { "PanLinkTakesTheChannelPans", { { kInputPan, 6, kChannelPan, -30 } },
            kMixFromInPanLink, 2, 0, 1, kMemOK, kInputToMixPan, 6, 1, -30 },
        ConsequenceCase { "PasteFilterAllClearsTheOthers", { { kSetupPasteFilterIn, 5, 0, 1 } },
            kSetupPasteFilterIn, 0, 0, 0, kMemOK, kSetupPasteFilterIn, 5, 0, 1 },
        ConsequenceCase { "PasteFilterOneClearsAll", {}, kSetupPasteFilterIn, 5, 0, 1, kMemOK,
            kSetupPasteFilterIn, 0, 0, 0 },
        ConsequenceCase { "RackMountResetsTheGEQ",
            { { kRackMount, 1, kRackMountType, 1 }, { kGEQ, 1, kGEQGainL3, 50 } }, kRackMount, 1,
            kRackMountType, 2, kMemOK, kGEQ, 1, kGEQGainL3, 0 },
        ConsequenceCase { "RackMountFreesThePatch",
            { { kRackMount, 1, kRackMountType, 1 }, { kPatchInInsertMix, 3, kPatchIn, 107 } },
            kRackMount, 1, kRackMountType, 0, kMemOK, kPatchInInsertMix, 3, kPatchIn, 0 },
        ConsequenceCase { "RemoteFunctionResetsTheLocateTimes",
            { { kSetupLocTime422, 4, kMachineLocTimeMin, 30 } }, kSetupRemoteFunc, 0,
            kRemoteFunction, 1, kMemOK, kSetupLocTime422, 4, kMachineLocTimeMin, 0 },
        ConsequenceCase { "FadeTimeMaster", {}, kSceneFadeTimeEnable, 0, kFadeTimeMaster, 40,
            kMemOK, kDCAFadeTime, 7, 2, 40 },
        ConsequenceCase { "AllDCAsOrOne", { { kSceneFocusRecallDCA, 3, 0, 1 } },
            kSceneFocusRecallDCAAll, 3, 0, 1, kMemOK, kSceneFocusRecallDCA, 3, 0, 0 },
        ConsequenceCase { "FocusMasterSwitchesItsRows", { { kSceneFocusRecallHA, 0, 0, 1 } },
            kSceneFocusRecallMaster, 0, kFocusRecallMode, 62, kMemOK, kSceneFocusRecallHA, 0, 0,
            0 },
        ConsequenceCase { "UnitTypeRegridsTheGains", { { kHX530, 2, kHX530Gain3, 40 } },
            kSetupHX530Type, 2, kHX530Type, 2, kMemOK, kHX530, 2, kHX530Gain3, 42 },
        ConsequenceCase { "CascadeSourceLimitsThePort",
            { { kSetupDIOCascade, 0, kDIOCascadeInPortSel, 4 } }, kSetupDIOCascade, 0,
            kDIOCascadeFrom, 4, kMemOK, kSetupDIOCascade, 0, kDIOCascadeInPortSel, 1 },
        ConsequenceCase { "PeakHoldToTheKeys", {}, kSetupMeterSetup, 0, kMeterSetupPeakHold, 1,
            kMemOK, kBackupKeySelect, 0, kKeySelectPeakHold, 1 },
        ConsequenceCase { "OneRemoteLearnsAtATime", { { kSetupRemote, 2, 4, 1 } }, kSetupRemote, 0,
            3, 1, kMemOK, kSetupRemote, 2, 4, 0 },
        ConsequenceCase { "FrameRateCutsTheFrames",
            { { kSetupTCEventParams, 0, kTCEventStartTime, 0x0102031C } }, kSetupTCEventParams, 0,
            kTCEventFrameRate, 5, kMemOK, kSetupTCEventParams, 0, kTCEventStartTime, 0x01020317 },
        ConsequenceCase { "NeverLatchDropsTheTalkback", { { kSetupTalkback, 0, kTalkbackOn, 1 } },
            kSetupTalkback, 0, kTalkbackNeverLatch, 1, kMemOK, kSetupTalkback, 0, kTalkbackOn, 0 },
        ConsequenceCase { "GEQLinkCopiesTheRackToItsPartner",
            { { kRackMount, 2, kRackMountType, 1 }, { kGEQ, 2, kGEQGainL7, 15 } }, kGEQ, 3,
            kGEQLink, 3, kMemOK, kGEQ, 3, kGEQGainL7, 15 },
        ConsequenceCase { "GEQFlatClearsTheSide",
            { { kRackMount, 0, kRackMountType, 1 }, { kGEQ, 0, kGEQGainL7, 15 } }, kGEQ, 0,
            kGEQFlatL, 1, kMemSameParameter, kGEQ, 0, kGEQGainL7, 0 },
        ConsequenceCase { "MixMinusSetsTheSends", { { kBackupMixMinus, 0, kMixChannel, 2 } },
            kBackupMixMinus, 0, kDoMixMinus, 1, kMemSameParameter, kInputToMix, 9, 3 * 2 + 5, 823 },
        ConsequenceCase { "InputDCACountsTheAssignments", { { kInputDCA, 8, 1, 1 } }, kInputDCA, 4,
            1, 1, kMemOK, kDCAAssignNum, 1, kDCAAssignIn, 2 },
        ConsequenceCase { "MuteMasterRefreshesTheActiveState", { { kInputMute, 4, 2, 1 } },
            kSceneMuteMaster, 2, kMuteMaster, 1, kMemOK, kBackupActiveInputOn, 4, 0, 0 },
        ConsequenceCase {
            "LCRIndicator", {}, kInputLCR, 5, kLCROn, 1, kMemOK, kBackupIndicator, 0, 0, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------ links and head amps

TEST_F(Related, LinkedChannelsFollowTheSelectedFamilies)
{
    Put(kGroupID_Input, 3, kGroupID, 1);
    Put(kGroupID_Input, 4, kGroupID, 1);
    // The value is 10, bits 1 and 3. With it the EQ and dynamics writes below reach channel 4,
    // while the fader write stays on channel 3.
    Put(kGroupSelectorMask, 0, kSelectorMask, 8 | 2);
    ASSERT_EQ(Set(kInputEQ, 3, kEQ2F, 50), kMemOK);
    EXPECT_EQ(Get(kInputEQ, 4, kEQ2F), 50);
    ASSERT_EQ(Set(kInputFader, 3, kFader, 400), kMemOK);
    EXPECT_EQ(Get(kInputFader, 4, kFader), 0) << "faders are not selected";
    EXPECT_EQ(Get(kBackupInputFader, 3, kFader), 400);

    // A dynamics type reaches the linked channel with its reset and its key-in cue.
    Put(kInputDynamics1, 4, kDynaAttack, 90);
    Put(kSetupCueKeyIn, 4, kCueOn, 1);
    // The consequence has consequences of its own on the linked channel: channel 4 gets the type,
    // loses its attack of 90 and drops its key-in cue, just as if the type had been written there.
    ASSERT_EQ(Set(kInputDynamics1, 3, kDynaType, 2), kMemOK);
    EXPECT_EQ(Get(kInputDynamics1, 4, kDynaType), 2);
    EXPECT_EQ(Get(kInputDynamics1, 4, kDynaAttack), E(kInputDynamics1)->GetIndParamDefault(9));
    EXPECT_EQ(Get(kSetupCueKeyIn, 4, kCueOn), 0);
}

TEST_F(Related, HeadAmpsReachEveryChannelPatchedFromThem)
{
    // Patch values count from 1, with 0 for no source, so value 3 stands for head amp 2. Channels
    // 0 and 7 share it, and channel 1 is the control that must not follow.
    Put(kPatchInInput, 0, kPatchIn, 3);
    Put(kPatchInInput, 7, kPatchIn, 3);
    ASSERT_EQ(Set(kInputHA, 2, kHAGain, 60), kMemOK);
    EXPECT_EQ(Get(kBackupInputHA, 0, kHAGain), 60);
    EXPECT_EQ(Get(kBackupInputHA, 7, kHAGain), 60);
    EXPECT_NE(Get(kBackupInputHA, 1, kHAGain), 60);

    // A unit on slot port 2: input 3 of the unit is slot source 57 + 8 + 3.
    Put(kSetupHX530, 1, kHX530Port, 2);
    Put(kSetupHX530, 1, kHX530PortValidity, 1);
    // Gain4 is input 3 counted from 0, so the sum gives 68. Channel 10 is patched to it here and
    // channel 11 further down.
    Put(kPatchInInput, 10, kPatchIn, 68);
    ASSERT_EQ(Set(kHX530, 1, kHX530Gain4, 20), kMemOK);
    EXPECT_EQ(Get(kBackupInputHA, 10, kHAGain), 20);
    // And the backup view writes through to the head amp of the patch.
    ASSERT_EQ(Set(kBackupInputHA, 10, kHAGain, 30), kMemOK);
    EXPECT_EQ(Get(kHX530, 1, kHX530Gain4), 30);
    // A patch change shows the new source's head amp.
    ASSERT_EQ(Set(kPatchInInput, 11, kPatchIn, 68), kMemOK);
    EXPECT_EQ(Get(kBackupInputHA, 11, kHAGain), 30);
    EXPECT_EQ(Get(kBackupInputHA, 11, kHAConnected), 1);
}

TEST_F(Related, TheDelayGangReachesBothElements)
{
    // The gang is not switched on by this test, so it already acts in newly built memory. One
    // write to channel 0 must reach the three monitor delays and both cue delays.
    ASSERT_EQ(Set(kSetupMonitorDelay, 0, kDelayTime, 100), kMemOK);
    for (uint32_t c = 0; c < 3; ++c)
        EXPECT_EQ(Get(kSetupMonitorDelay, c, kDelayTime), 100) << c;
    for (uint32_t c = 0; c < 2; ++c)
        EXPECT_EQ(Get(kSetupCueDelay, c, kDelayTime), 100) << c;
}

// Every related procedure, driven with pseudo-random values on every element, parameter and
// channel, ends; none of its consequences is marked for the console.
TEST_F(Related, EveryProcedureEndsAndSendsNoConsequence)
{
    // A fixed seed makes each run write the same values, so a failure can be repeated. Memory is
    // not rebuilt between writes, and a procedure therefore also meets the states that earlier
    // writes left behind.
    uint32_t seed = 12345;
    const uint32_t elements = memory().GetElementCount();
    for (uint32_t e = 0; e < elements; ++e) {
        CElement* element = E(e);
        // Elements without a rule have no related procedure to drive.
        if (!element || element->IsVoid() || element->GetRuleKind() == 0)
            continue;
        const uint32_t channels = element->GetChannelCount() > 64 ? 64 : element->GetChannelCount();
        for (uint32_t c = 0; c < channels; ++c) {
            for (uint32_t p = 0; p < element->GetParamCount(); ++p) {
                seed = seed * 1103515245u + 12345u;
                const int64_t low = element->GetStaticParamMin(p);
                const int64_t high = element->GetStaticParamMax(p);
                // The span is computed in 64 bits because a full 32-bit range has 2^32 values. If
                // the maximum lies below the minimum the span becomes 1, which keeps the modulo
                // from dividing by zero and yields the minimum.
                const int64_t span = high >= low ? high - low + 1 : 1;
                // The lowest four bits are dropped because the low bits of a generator of this
                // kind repeat after a few steps.
                const int32_t value = int32_t(low + int64_t((seed >> 4) % uint64_t(span)));
                // Console marks are cleared everywhere before each write, so a mark found
                // afterwards belongs to this write.
                for (uint32_t other = 0; other < elements; ++other) {
                    if (E(other))
                        E(other)->ClearAllChanged(kMaskConsole);
                }
                // Termination has no check of its own: a procedure that kept calling itself would
                // never get past this line. The result is ignored because a random value may be
                // refused.
                element->SetValue(c, p, value, kMaskAllClasses, 2);
                // The written element is left out because its own value is rightly marked, and
                // HasChanged looks at the element as a whole. The case of another channel in the
                // same element is covered by ConsequencesNeverCarryTheConsoleClass.
                for (uint32_t other = 0; other < elements; ++other) {
                    // The scene's edit flag is the store's own mark, sent on purpose.
                    if (other == e || other == kBackupLibrary || !E(other))
                        continue;
                    EXPECT_FALSE(E(other)->HasChanged(kMaskConsole))
                        << "element " << e << " parameter " << p << " channel " << c
                        << " marked element " << other << " for the console";
                }
            }
        }
    }
}

// ------------------------------------------------------------------------ cues

class Cue : public Related {
protected:
    // Kind of the cue now in force: 0 for none, 4 for inputs and 6 for mixes in these tests. The
    // higher number wins over the lower one.
    int32_t Active() { return Get(kSetupCue, 0, kCueActive); }
};

TEST_F(Cue, AHigherKindClearsTheLowerOne)
{
    ASSERT_EQ(Set(kSetupCueInput, 2, kCueOn, 1), kMemOK);
    EXPECT_EQ(Active(), 4);
    EXPECT_EQ(Get(kBackupIndicator, 2, 0), 1);
    // Going from kind 4 up to kind 6 discards the input cue. The stack stays 0, so nothing comes
    // back later, and the indicator moves from channel 2 to channel 3.
    ASSERT_EQ(Set(kSetupCueMix, 1, kCueOn, 1), kMemOK);
    EXPECT_EQ(Active(), 6);
    EXPECT_EQ(Get(kSetupCueInput, 2, kCueOn), 0);
    EXPECT_EQ(Get(kSetupCueStack, 0, kCueStack), 0);
    EXPECT_EQ(Get(kBackupIndicator, 3, 0), 1);
    EXPECT_EQ(Get(kBackupIndicator, 2, 0), 0);
}

TEST_F(Cue, ALowerKindSavesTheHigherOneAndGivesItBack)
{
    ASSERT_EQ(Set(kSetupCueMix, 1, kCueOn, 1), kMemOK);
    // Going down from kind 6 to kind 4 saves the mix cue first: its switch moves to the stack
    // element and the stack notes kind 6. The order of these two writes is what separates this
    // test from the one before.
    ASSERT_EQ(Set(kSetupCueInput, 2, kCueOn, 1), kMemOK);
    EXPECT_EQ(Active(), 4);
    EXPECT_EQ(Get(kSetupCueMix, 1, kCueOn), 0);
    EXPECT_EQ(Get(kSetupCueStackMix, 1, kCueOn), 1);
    EXPECT_EQ(Get(kSetupCueStack, 0, kCueStack), 6);
    // Switching off the last input cue brings back the saved kind and empties the stack, so that
    // the same cue is not restored twice.
    ASSERT_EQ(Set(kSetupCueInput, 2, kCueOn, 0), kMemOK);
    EXPECT_EQ(Active(), 6);
    EXPECT_EQ(Get(kSetupCueMix, 1, kCueOn), 1);
    EXPECT_EQ(Get(kSetupCueStackMix, 1, kCueOn), 0);
    EXPECT_EQ(Get(kSetupCueStack, 0, kCueStack), 0);
}

TEST_F(Cue, LastCueModeKeepsOneCueAndItsPartner)
{
    Put(kSetupCue, 0, kCueLast, 1);
    Put(kSetupCueInput, 7, kCueOn, 1);
    Put(kSetupCueMix, 0, kCueOn, 1);
    // The cue is written to channel 3, the upper half of the pair, so the partner has to be found
    // downwards as well. Channel 2 comes on with it, while input 7 and mix 0 go off.
    Put(kInputPair, 2, kPair, 1);
    Put(kInputPair, 3, kPair, 1);
    ASSERT_EQ(Set(kSetupCueInput, 3, kCueOn, 1), kMemOK);
    EXPECT_EQ(Get(kSetupCueInput, 3, kCueOn), 1);
    EXPECT_EQ(Get(kSetupCueInput, 2, kCueOn), 1);
    EXPECT_EQ(Get(kSetupCueInput, 7, kCueOn), 0);
    EXPECT_EQ(Get(kSetupCueMix, 0, kCueOn), 0);
}

TEST_F(Cue, ChangingTheCueModeClearsEverything)
{
    ASSERT_EQ(Set(kSetupCueMix, 1, kCueOn, 1), kMemOK);
    ASSERT_EQ(Set(kSetupCueInput, 2, kCueOn, 1), kMemOK);
    // The two writes before leave a mix cue saved under the input cue. The mode change must drop
    // the saved one too, since otherwise clearing the input cue would bring the mix back.
    ASSERT_EQ(Set(kSetupCue, 0, kCueLast, 1), kMemOK);
    EXPECT_EQ(Get(kSetupCueInput, 2, kCueOn), 0);
    EXPECT_EQ(Get(kSetupCueStack, 0, kCueStack), 0);
    EXPECT_EQ(Active(), 0);
    for (uint32_t c = 2; c <= 9; ++c)
        EXPECT_EQ(Get(kBackupIndicator, c, 0), 0) << c;
    // The one-shot clear switch never stays on.
    ASSERT_EQ(Set(kSetupCueEffect, 0, kCueOn, 1), kMemOK);
    // This trigger answers kMemOK although 0 is stored, unlike the EQ flat, which answers
    // kMemSameParameter.
    EXPECT_EQ(Set(kSetupCue, 0, kClearCue, 1), kMemOK);
    EXPECT_EQ(Get(kSetupCue, 0, kClearCue), 0);
    EXPECT_EQ(Get(kSetupCueEffect, 0, kCueOn), 0);
}

TEST_F(Cue, AFaderMovedUpReleasesItsCue)
{
    Put(kSetupCue, 0, kFaderCueRelease, 1);
    // The cue goes through Set and not Put, so the cue state is complete before the fader moves.
    ASSERT_EQ(Set(kSetupCueMix, 4, kCueOn, 1), kMemOK);
    ASSERT_EQ(Set(kMixFader, 4, kFader, 300), kMemOK);
    EXPECT_EQ(Get(kSetupCueMix, 4, kCueOn), 0);
    EXPECT_EQ(Get(kBackupMixFader, 4, kFader), 300);
}

TEST_F(Cue, WithFaderFlipTheMixCueFollowsTheSelectedMix)
{
    Put(kBackupKeySelect, 0, kKeySelectFaderFlip, 1);
    // Mixes follow the 56 input channels in the selection, so 57 is mix 1. Choosing mix 2 on the
    // encoder moves the selection to 58 and takes the cue along, with the active kind still 6.
    Put(kBackupKeySelect, 0, kKeySelectSelCh, 57);
    ASSERT_EQ(Set(kSetupCueMix, 1, kCueOn, 1), kMemOK);
    ASSERT_EQ(Set(kBackupKeySelect, 0, kKeySelectEncMix, 2), kMemOK);
    EXPECT_EQ(Get(kBackupKeySelect, 0, kKeySelectSelCh), 58);
    EXPECT_EQ(Get(kSetupCueMix, 1, kCueOn), 0);
    EXPECT_EQ(Get(kSetupCueMix, 2, kCueOn), 1);
    EXPECT_EQ(Active(), 6);
}

// ------------------------------------------------------------------------ selection

TEST_F(Related, SelectingAMixSetsItsKeysAndItsGroupMemory)
{
    ASSERT_EQ(Set(kBackupKeySelect, 0, kKeySelectSelCh, 57), kMemOK);
    EXPECT_EQ(Get(kBackupKeySelect, 0, kKeySelectOut), 1);
    EXPECT_EQ(Get(kBackupKeySelect, 0, kKeySelectMix), 1);
    // The group remembers its last selected channel. In both halves of this test the group is the
    // channel divided by eight: 57 gives 7 and 51 gives 6.
    EXPECT_EQ(Get(kBackupNavigationSel, 7, kNavigationSel), 57);
    ASSERT_EQ(Set(kBackupKeySelect, 0, kKeySelectSelCh, 51), kMemOK);
    EXPECT_EQ(Get(kBackupKeySelect, 0, kKeySelectIn), 51);
    EXPECT_EQ(Get(kBackupKeySelect, 0, kKeySelectStereoIn2), 1);
    EXPECT_EQ(Get(kBackupNavigationSel, 6, kNavigationSel), 51);
}

TEST_F(Related, TheStereoNavigationKeyShowsThreeChannels)
{
    ASSERT_EQ(Set(kBackupKeySelect, 0, kKeySelectNavigationKey, 10), kMemOK);
    // Key 10 starts at channel 10 * 8 = 80. The keys without a channel must hold -1, because 0 is
    // a valid channel.
    const int32_t expected[8] = { 80, 81, 82, -1, -1, -1, -1, -1 };
    for (uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(Get(kBackupNavigation, k, kNavigationKey), expected[k]) << k;
        EXPECT_EQ(Get(kBackupNavigation, k, kNavigationLock), expected[k]) << k;
    }
}

TEST_F(Related, LayerShortcutsGiveTheLayerBack)
{
    ASSERT_EQ(Set(kBackupToMatrix, 0, kToMatrixShortCut, 1), kMemOK);
    EXPECT_EQ(Get(kBackupKeySelect, 0, kKeySelectMixLayer), 1);
    // This flag records that the shortcut really switched the layer, and only then may its release
    // switch back.
    EXPECT_EQ(Get(kBackupToMatrix, 0, kToMatrixLayerChanged), 1);
    ASSERT_EQ(Set(kBackupToMatrix, 0, kToMatrixShortCut, 0), kMemOK);
    EXPECT_EQ(Get(kBackupKeySelect, 0, kKeySelectMixLayer), 0);
    EXPECT_EQ(Get(kBackupToMatrix, 0, kToMatrixLayerChanged), 0);
    // A shortcut to the layer already shown changes nothing and gives nothing back.
    ASSERT_EQ(Set(kBackupToMix, 0, kToMixShortCut, 1), kMemOK);
    EXPECT_EQ(Get(kBackupToMix, 0, kToMixLayerChanged), 0);
    ASSERT_EQ(Set(kBackupToMix, 0, kToMixShortCut, 0), kMemOK);
    EXPECT_EQ(Get(kBackupKeySelect, 0, kKeySelectMixLayer), 0);
}

TEST_F(Related, TalkbackDimmerAndCueUseFollowTheirChannels)
{
    ASSERT_EQ(Set(kSetupTalkbackDimmer, 2, 0, 1), kMemOK);
    ASSERT_EQ(Set(kSetupTalkbackDimmer, 3, 0, 1), kMemOK);
    // Channel 0 sums up the others: it is on as long as one of them is, so it has to be worked out
    // again at each release and not simply cleared.
    EXPECT_EQ(Get(kSetupTalkbackDimmer, 0, 0), 1);
    ASSERT_EQ(Set(kSetupTalkbackDimmer, 2, 0, 0), kMemOK);
    EXPECT_EQ(Get(kSetupTalkbackDimmer, 0, 0), 1) << "channel 3 is still on";
    ASSERT_EQ(Set(kSetupTalkbackDimmer, 3, 0, 0), kMemOK);
    EXPECT_EQ(Get(kSetupTalkbackDimmer, 0, 0), 0);

    ASSERT_EQ(Set(kBackupUseCue, 0, kUseCueDCA, 1), kMemOK);
    EXPECT_EQ(Get(kBackupKeySelect, 0, kKeySelectMuteDCAGroup), 2);
    // The two uses exclude each other: the mute use switches the DCA use off and changes the shown
    // group from 2 to 1.
    ASSERT_EQ(Set(kBackupUseCue, 0, kUseCueMute, 1), kMemOK);
    EXPECT_EQ(Get(kBackupKeySelect, 0, kKeySelectMuteDCAGroup), 1);
    EXPECT_EQ(Get(kBackupUseCue, 0, kUseCueDCA), 0);
}

TEST_F(Related, LeavingAPageResetsItsModesAndReportsTheCuesItClears)
{
    zt4r::test::EventRecorder recorder;
    memory().RegisterCallback(kMaskAllClasses, zt4r::test::EventRecorder::Callback);
    const int32_t keyInPage = 0x49475450, effectPage = 0x45464641;
    Put(kBackupLCD, 0, kLCDCurrentPage, keyInPage);
    Put(kSetupCueKeyIn, 7, kCueOn, 1);
    ASSERT_EQ(Set(kBackupLCD, 0, kLCDCurrentPage, effectPage), kMemOK);
    EXPECT_EQ(Get(kSetupCueKeyIn, 7, kCueOn), 0);
    const auto resets = recorder.ofEvent(45);
    // Only one key-in cue was on, so exactly one event may arrive. The size is asserted because
    // the next lines read the first entry.
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].data[0], 0u); // the value the console resets to
    EXPECT_EQ(resets[0].data[1], uint32_t(kSetupCueKeyIn));
    EXPECT_EQ(resets[0].data[3], 7u);
    EXPECT_EQ(resets[0].data[4], 1u); // the value it had
    // Leaving the effect pages for another page clears the effect cues.
    Put(kSetupCueEffect, 2, kCueOn, 1);
    ASSERT_EQ(Set(kBackupLCD, 0, kLCDCurrentPage, 0x4D444750), kMemOK);
    EXPECT_EQ(Get(kSetupCueEffect, 2, kCueOn), 0);
}

// ------------------------------------------------------------------------ surround, monitor

TEST_F(Related, ASurroundAssignStaysAPermutationAndSwapsTheSends)
{
    // The two sends start with different values so that the swap can be seen. The assignment
    // starts as the identity, and giving 5 to entry 2 hands the old value 2 to entry 5, so no bus
    // is lost or used twice.
    Put(kInputToMix, 9, Send(2, 0), 0);
    Put(kInputToMix, 9, Send(5, 0), 1);
    ASSERT_EQ(Get(kSetupSurrBusAssign, 5, kSurr51BusAssign), 5);
    ASSERT_EQ(Set(kSetupSurrBusAssign, 2, kSurr51BusAssign, 5), kMemOK);
    EXPECT_EQ(Get(kSetupSurrBusAssign, 2, kSurr51BusAssign), 5);
    EXPECT_EQ(Get(kSetupSurrBusAssign, 5, kSurr51BusAssign), 2);
    EXPECT_EQ(Get(kInputToMix, 9, Send(2, 0)), 1);
    EXPECT_EQ(Get(kInputToMix, 9, Send(5, 0)), 0);
}

TEST_F(Related, MonitorAndSurroundSelections)
{
    // One stereo source at a time.
    Put(kSetupMonitor, 0, kMonitorStereoA, 1);
    ASSERT_EQ(Set(kSetupMonitor, 0, kMonitorStereoB, 1), kMemOK);
    EXPECT_EQ(Get(kSetupMonitor, 0, kMonitorStereoA), 0);
    // A bass management pattern writes its preset row.
    ASSERT_EQ(Set(kSetupSurrMonitor, 0, kBassManagePattern, 3), kMemOK);
    EXPECT_EQ(Get(kSetupSurrMonitor, 0, kBassManageLPF1), 3);
    EXPECT_EQ(Get(kSetupSurrMonitor, 0, kBassManageATT2), -3);
    EXPECT_EQ(Get(kSetupSurrMonitor, 0, kBassManageAMP), 10);
    // SPL85 needs a surround level.
    EXPECT_EQ(Set(kSetupSurrMonitor, 0, kSurrMonitorSPL85, 1), kMemSameParameter);
    Put(kSetupMonitor, 0, kMonitorSurrLevel, 500);
    ASSERT_EQ(Set(kSetupSurrMonitor, 0, kSurrMonitorSPL85, 1), kMemOK);
    EXPECT_EQ(Get(kSetupSurrMonitor, 0, kMonitorSurrSPL85Level), 500);
    EXPECT_EQ(Get(kSetupSurrMonitor, 0, kSnapToSPL85), 1);
    // Bus solo in 5.1 (mode 2): the six buses on, the others off.
    Put(kSceneSurroundMode, 0, kSurroundMode, 2);
    ASSERT_EQ(Set(kSetupSurrMonitor, 0, kMonitorBusSolo, 1), kMemOK);
    EXPECT_EQ(Get(kSetupSurrMoniBus, 5, kMonitorBusOnBK), 1);
    EXPECT_EQ(Get(kSetupSurrMoniBus, 6, kMonitorBusOnBK), 0);
    // With several buses on, soloing one switches the others off.
    ASSERT_EQ(Set(kSetupSurrMoniBus, 3, kMonitorBusOnBK, 0), kMemOK);
    EXPECT_EQ(Get(kSetupSurrMoniBus, 3, kMonitorBusOnBK), 1);
    EXPECT_EQ(Get(kSetupSurrMoniBus, 0, kMonitorBusOnBK), 0);
    // The monitor matrix follows the surround mode.
    Put(kSceneSurroundMode, 0, kSurroundMode, 0);
    // The request is 1, but surround mode 0 forces the matrix to 2.
    ASSERT_EQ(Set(kSetupSurrMonitor, 0, kMonitorMatrix, 1), kMemOK);
    EXPECT_EQ(Get(kSetupSurrMonitor, 0, kMonitorMatrix), 2);
}

TEST_F(Related, UserLevelsCopyTheirPreferenceSets)
{
    Put(kBackupPreferenceAdmin, 5, kPreference, 1);
    Put(kBackupUserDefineGuest, 2, kUdefFunc, 9);
    // The level starts at 1 so that the write of 0 is a real change and loads the admin set.
    Put(kUK_UserLevel, 0, kUserLevel, 1);
    ASSERT_EQ(Set(kUK_UserLevel, 0, kUserLevel, 0), kMemOK);
    EXPECT_EQ(Get(kSetupPreference, 5, kPreference), 1);
    ASSERT_EQ(Set(kUK_UserLevel, 0, kUserLevel, 1), kMemOK);
    EXPECT_EQ(Get(kSetupUserDefine, 2, kUdefFunc), 9);
    // A preference changed at the guest level goes into the guest's set.
    ASSERT_EQ(Set(kSetupPreference, 9, kPreference, 0), kMemOK);
    EXPECT_EQ(Get(kBackupPreferenceGuest, 9, kPreference), 0);
    // The admin set must keep its own value, or a guest could alter the preferences that return
    // with level 0.
    EXPECT_EQ(Get(kBackupPreferenceAdmin, 9, kPreference), 1);
}

} // namespace
