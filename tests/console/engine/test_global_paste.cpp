// Global paste into stored scenes and their linked entries, its filters, and the start
// procedures of a start and a reset.
#include "LibraryFixture.h"

#include "mem_global_paste.h"

using namespace zt4r::test;

namespace {

// The target has to lie above the presets, which refuse a paste as read-only, and the entry after
// it must stay without data for the refusal test.
constexpr uint32_t kTarget = 10;

class GlobalPaste : public LibraryTest {
protected:
    GlobalPaste()
    {
        // Filter items and channel selections start switched off, so a paste carries just what a
        // test turns on with Item and Select. Settings left on would let other parameters through
        // and hide a filter that passes too much.
        for (uint32_t item = 0; item < E(kSetupGlobalPasteFilterIn)->GetChannelCount(); ++item) {
            E(kSetupGlobalPasteFilterIn)->WriteValueDirect(item, kPasteFilter, 0);
            E(kSetupGlobalPasteFilterOut)->WriteValueDirect(item, kPasteFilter, 0);
        }
        for (uint32_t e :
            { kSetupGlobalPasteChSelIn, kSetupGlobalPasteChSelOut, kSetupGlobalPasteChSelOthers }) {
            for (uint32_t ch = 0; ch < E(e)->GetChannelCount(); ++ch)
                E(e)->WriteValueDirect(ch, kGlobalPasteChOn, 0);
        }
    }
    CGlobalPaste* Paste() { return memory().GetGlobalPaste(); }
    CElement** Elements() { return memory().GetElements(); }
    void Item(uint32_t filter, uint32_t item)
    {
        E(filter)->WriteValueDirect(item, kPasteFilter, 1);
    }
    void Select(uint32_t element, uint32_t place)
    {
        E(element)->WriteValueDirect(place, kGlobalPasteChOn, 1);
    }
    int32_t SceneValue(uint32_t entry, uint32_t element, uint32_t channel, uint32_t parameter)
    {
        // The tests expect no -1, so a failed read cannot pass for a fader at 0.
        int32_t value = -1;
        EXPECT_EQ(L(0)->GetEntryValue(entry, element, channel, parameter, &value), kMemOK);
        return value;
    }
    // The memory's faders at 100 + channel into a copy; the target scene stored with faders 0.
    void CopyOverAScene()
    {
        // The order matters: the scene is stored while the faders are 0, and the live faders
        // change before the copy. Scene and clipboard thus differ on all 56 channels, even channel
        // 0 with 0 against 100, and a pasted fader can be told from a kept one. A failing ASSERT
        // leaves this helper but not the calling test.
        for (uint32_t ch = 0; ch < 56; ++ch)
            E(kInputFader)->WriteValueDirect(ch, kFader, 0);
        ASSERT_EQ(StoreEntry(0, kTarget), kMemOK);
        for (uint32_t ch = 0; ch < 56; ++ch)
            E(kInputFader)->WriteValueDirect(ch, kFader, int32_t(100 + ch));
        ASSERT_EQ(Paste()->Copy(), kMemOK);
    }
};

TEST_F(GlobalPaste, RefusalsComeFirst)
{
    // This has to run before CopyOverAScene, while the clipboard is still empty.
    EXPECT_EQ(Paste()->Paste(0, kTarget, kMaskAllClasses), kMemNotAvailable) << "nothing copied";
    CopyOverAScene();
    ASSERT_TRUE(Paste()->IsCopied());
    EXPECT_EQ(Paste()->Paste(0, L(0)->GetLastPresetEntry(), kMaskAllClasses), kMemReadOnly);
    // The entry count is one past the last valid index.
    EXPECT_EQ(Paste()->Paste(0, L(0)->GetEntryCount(), kMaskAllClasses), kMemOutOfRange);
    EXPECT_EQ(Paste()->Paste(0, kTarget + 1, kMaskAllClasses), kMemNotAvailable) << "no data";
    // The mode is judged before the protection: the same call must return the same code below,
    // once the scene is protected.
    EXPECT_EQ(Paste()->Paste(3, kTarget, kMaskAllClasses), kMemOutOfRange);
    ASSERT_EQ(L(0)->SetProtect(kTarget, true, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(Paste()->Paste(3, kTarget, kMaskAllClasses), kMemOutOfRange)
        << "a mode above 2 is refused for a protected scene as well";
}

TEST_F(GlobalPaste, TheFaderItemPastesOnlyTheSelectedInputsFaders)
{
    CopyOverAScene();
    // Input 2's on value is flipped after the scene was stored, and the second Copy takes it in.
    // Input 2 is selected but only the fader item is on, so a filter that looked at the channel
    // alone would carry the flipped value into the scene.
    E(kInputOn)->WriteValueDirect(2, 0, 1 - E(kInputOn)->GetValue(2, 0));
    ASSERT_EQ(Paste()->Copy(), kMemOK);
    const int32_t sceneOn = SceneValue(kTarget, kInputOn, 2, 0);
    // Item 6 passes the faders. Inputs 2 and 5 therefore get 102 and 105, and the other channels
    // keep the stored 0.
    Item(kSetupGlobalPasteFilterIn, 6);
    Select(kSetupGlobalPasteChSelIn, 2);
    Select(kSetupGlobalPasteChSelIn, 5);
    EventRecorder recorder;
    memory().AddCallback(25, kMaskAllClasses, EventRecorder::Callback);
    ASSERT_EQ(Paste()->Paste(0, kTarget, kMaskAllClasses), kMemOK);
    for (uint32_t ch = 0; ch < 8; ++ch) {
        const bool selected = ch == 2 || ch == 5;
        EXPECT_EQ(SceneValue(kTarget, kInputFader, ch, kFader), selected ? int32_t(100 + ch) : 0)
            << ch;
    }
    EXPECT_EQ(SceneValue(kTarget, kInputOn, 2, 0), sceneOn);
    EXPECT_TRUE(L(0)->IsValid(kTarget, true)) << "checksum";
    EXPECT_EQ(E(0)->GetClientBase(), E(0)->GetMainBase());
    EXPECT_EQ(E(kInputFader)->GetValue(0, kFader), 100) << "the memory stays";
    ASSERT_FALSE(recorder.ofEvent(25).empty());
    // For event 25, data[2] tells the phase of the paste: the first one reported is 1, and 3
    // stands for the head-amp phase checked further down.
    EXPECT_EQ(recorder.ofEvent(25)[0].data[2], 1u);
}

TEST_F(GlobalPaste, AChannelWithoutItsPartnerBreaksTheDynamicsPairInTheScene)
{
    // Both partners are flagged before the scene is stored, so the pair exists in the scene as
    // well as in the memory, and its breaking can be seen in one and not in the other.
    E(kInputDyna1Pair)->WriteValueDirect(2, 0, 1);
    E(kInputDyna1Pair)->WriteValueDirect(3, 0, 1);
    CopyOverAScene();
    CElement* dynamics = E(kInputDynamics1);
    // The copied dynamics value is made to differ from the one in the scene: 0 turns into 1 and
    // anything else into 0.
    dynamics->WriteValueDirect(2, 1, dynamics->GetValue(2, 1) == 0 ? 1 : 0);
    ASSERT_EQ(Paste()->Copy(), kMemOK);
    Item(kSetupGlobalPasteFilterIn, 3);
    // Input 3 is not selected, so the paste gives one side of the pair settings that the other
    // does not get. It therefore clears the flag on both sides; clearing input 2 alone would leave
    // input 3 marked as half of a pair.
    Select(kSetupGlobalPasteChSelIn, 2);
    ASSERT_EQ(Paste()->Paste(0, kTarget, kMaskAllClasses), kMemOK);
    EXPECT_EQ(SceneValue(kTarget, kInputDyna1Pair, 2, 0), 0);
    EXPECT_EQ(SceneValue(kTarget, kInputDyna1Pair, 3, 0), 0);
    EXPECT_EQ(E(kInputDyna1Pair)->GetValue(2, 0), 1) << "the memory keeps its pair";
}

TEST_F(GlobalPaste, AProtectedSceneStaysButItsLinkedInPatchTakesThePatch)
{
    CopyOverAScene();
    const uint32_t inPatch = L(1)->GetLastEntry();
    ASSERT_EQ(StoreEntry(1, inPatch), kMemOK);
    // The link number is one above the entry's index in its own library, so the entry at inPatch
    // is linked as inPatch + 1.
    ASSERT_EQ(L(0)->SetInPatchNum(kTarget, inPatch + 1, true, kMaskAllClasses), kMemOK);
    E(kPatchInInput)->WriteValueDirect(4, kPatchIn, 9);
    ASSERT_EQ(Paste()->Copy(), kMemOK);
    ASSERT_EQ(L(0)->SetProtect(kTarget, true, kMaskAllClasses, 0), kMemOK);
    // The image is taken after the protection is set, so that setting the flag cannot show up as a
    // difference.
    const std::vector<uint8_t> scene = Image(L(0), kTarget);
    // Item 17 passes the patch and item 6 the fader. The fader item gives the paste something to
    // write into the scene, 104 over 0 for input 4, so an unchanged image shows the protection at
    // work and not an empty filter.
    Item(kSetupGlobalPasteFilterIn, 17);
    Item(kSetupGlobalPasteFilterIn, 6);
    Select(kSetupGlobalPasteChSelIn, 4);

    // With preference 14 on, the linked entry is guarded along with the scene and the paste
    // reports kMemProtected. With it off, the same call succeeds through the linked entry alone.
    E(kSetupPreference)->WriteValueDirect(14, 0, 1);
    EXPECT_EQ(Paste()->Paste(0, kTarget, kMaskAllClasses), kMemProtected);
    E(kSetupPreference)->WriteValueDirect(14, 0, 0);
    ASSERT_EQ(Paste()->Paste(0, kTarget, kMaskAllClasses), kMemOK);
    EXPECT_EQ(Image(L(0), kTarget), scene);
    int32_t source = 0;
    // The parameter comes before the channel in this call, so 4 is the input.
    ASSERT_EQ(L(1)->GetEntryImageValue(inPatch, kPatchInInput, kPatchIn, 4, &source), kMemOK);
    EXPECT_EQ(source, 9);
    EXPECT_TRUE(L(1)->IsValid(inPatch, true));
}

TEST_F(GlobalPaste, LocalInputHeadAmpsAreNotWrittenIntoAHeadAmpEntry)
{
    CopyOverAScene();
    const uint32_t headAmps = L(10)->GetLastEntry();
    ASSERT_EQ(StoreEntry(10, headAmps), kMemOK);
    ASSERT_EQ(L(0)->SetHAPatchNum(kTarget, headAmps + 1, true, kMaskAllClasses), kMemOK);
    E(kPatchInInput)->WriteValueDirect(0, kPatchIn, 1); // local input 0
    ASSERT_EQ(Paste()->Copy(), kMemOK);
    // This makes sure the copy resolved the channel's source. The entry staying unchanged below
    // then follows from the rule for local inputs and not from a source that was not found.
    ASSERT_TRUE(Paste()->GetInputChannel(0)->found);
    const std::vector<uint8_t> entry = Image(L(10), headAmps);
    Item(kSetupGlobalPasteFilterIn, 16);
    Select(kSetupGlobalPasteChSelIn, 0);
    EventRecorder recorder;
    memory().AddCallback(25, kMaskAllClasses, EventRecorder::Callback);
    ASSERT_EQ(Paste()->Paste(0, kTarget, kMaskAllClasses), kMemOK);
    EXPECT_EQ(Image(L(10), headAmps), entry);
    // An unchanged image would not reveal a rewrite with equal values; the absence of phase 3
    // shows that no head-amp write was announced either.
    for (const RecordedEvent& e : recorder.ofEvent(25))
        EXPECT_NE(e.data[2], 3u) << "no head-amp phase without a write";
}

// Output and others filters on their own: element, parameter, channel and the selection.
struct FilterCase {
    const char* name;
    uint32_t filterItem; // of the output filter, 0xFF none
    // Places number the outputs in one row, mixes from 0 and matrices from 16, so place 18 is
    // matrix channel 2 and place 19 its partner, channel 3.
    std::vector<uint32_t> places; // selected output places
    uint32_t element, parameter, channel;
    bool passes;
};

class OutputFilter : public GlobalPaste, public ::testing::WithParamInterface<FilterCase> { };

TEST_P(OutputFilter, Passes)
{
    const FilterCase& c = GetParam();
    if (c.filterItem != 0xFF)
        Item(kSetupGlobalPasteFilterOut, c.filterItem);
    for (uint32_t place : c.places)
        Select(kSetupGlobalPasteChSelOut, place);
    // The filter function answers from the setup values alone, so these cases need neither a copy
    // nor a stored scene.
    EXPECT_EQ(PasteFilterOut(Elements(), c.element, c.parameter, c.channel, 0), c.passes);
}

// With place 0 selected, send parameters 4 and 5 belong to the chosen bus, 6 to another one and 2
// to none. Channel 7 is the sending input there and needs no selection. Matrix balance passes for
// both sides when one is selected, while the pair flag needs both, because it would otherwise join
// a pasted channel to one that took nothing.
INSTANTIATE_TEST_SUITE_P(Cases, OutputFilter,
    ::testing::Values(FilterCase { "SendsToASelectedBus", 15, { 0 }, kInputToMix, 4, 7, true },
        FilterCase { "SendLevelToASelectedBus", 15, { 0 }, kInputToMix, 5, 7, true },
        FilterCase { "NoSendToAnUnselectedBus", 15, { 0 }, kInputToMix, 6, 7, false },
        FilterCase { "NeverTheFirstThreeSendParameters", 15, { 0 }, kInputToMix, 2, 7, false },
        FilterCase { "NeverAnInputsOwnFader", 0, { 0, 1, 16 }, kInputFader, 0, 0, false },
        FilterCase { "MatrixBalanceOfASelectedChannel", 8, { 18 }, kMatrixBalance, 0, 2, true },
        FilterCase { "MatrixBalanceOfTheUnselectedPartner", 8, { 18 }, kMatrixBalance, 0, 3, true },
        FilterCase { "NoMatrixPairWithoutThePartner", 0, { 18 }, kMatrixPair, 0, 2, false },
        FilterCase { "MatrixPairOfABothSelectedPair", 0, { 18, 19 }, kMatrixPair, 0, 2, true },
        FilterCase { "AMatrixFaderWithTheFaderItem", 6, { 18 }, kMatrixFader, 0, 2, true },
        FilterCase { "NoMatrixFaderWithoutTheItem", 7, { 18 }, kMatrixFader, 0, 2, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalPaste, TheInputFilterNeverPastesTheMatrixSends)
{
    // Item 0 covers many settings at once: the fader passes although its own item 6 is off. Matrix
    // sends and library links stay exceptions even then. Inputs 2 and 3 are both selected because
    // the pair flag needs both partners.
    Item(kSetupGlobalPasteFilterIn, 0);
    Select(kSetupGlobalPasteChSelIn, 2);
    Select(kSetupGlobalPasteChSelIn, 3);
    EXPECT_TRUE(PasteFilterIn(Elements(), kInputFader, 0, 2, 0));
    EXPECT_TRUE(PasteFilterIn(Elements(), kInputToMixPan, 0, 2, 0));
    EXPECT_FALSE(PasteFilterIn(Elements(), kInputToMatrix, 3, 2, 0));
    EXPECT_FALSE(PasteFilterIn(Elements(), kInputToMatrixPan, 0, 2, 0));
    EXPECT_FALSE(PasteFilterIn(Elements(), kInputEQLink, 0, 2, 0)) << "library links never";
    EXPECT_TRUE(PasteFilterIn(Elements(), kInputPair, 0, 2, 0)) << "a whole pair with item 0";
    EXPECT_FALSE(PasteFilterIn(Elements(), kInputFader, 0, 4, 0)) << "not selected";
}

TEST_F(GlobalPaste, TheOthersFilterTakesDCAsEffectsAndGEQs)
{
    // The places run from the DCAs at 0 over the racks at 8 to the effect racks at 16. No filter
    // item is set, so the selection alone lets these through. Rack 2 without rack 3 passes its
    // gains but not its link, which would tie it to a rack that took nothing.
    Select(kSetupGlobalPasteChSelOthers, 1); // DCA 1
    Select(kSetupGlobalPasteChSelOthers, 8 + 2); // rack 2, not its partner 3
    Select(kSetupGlobalPasteChSelOthers, 16 + 1); // effect rack 1
    EXPECT_TRUE(PasteFilterOthers(Elements(), kDCAFader, 0, 1, 0));
    EXPECT_FALSE(PasteFilterOthers(Elements(), kDCAFader, 0, 2, 0));
    EXPECT_TRUE(PasteFilterOthers(Elements(), kEffect, 4, 1, 0));
    EXPECT_FALSE(PasteFilterOthers(Elements(), kEffect, 5, 1, 0));
    EXPECT_FALSE(PasteFilterOthers(Elements(), kGEQ, kGEQLink, 2, 0));
    EXPECT_FALSE(PasteFilterOthers(Elements(), kGEQ, 2, 2, 0));
    EXPECT_TRUE(PasteFilterOthers(Elements(), kGEQ, kGEQGainL1, 2, 0));
    EXPECT_FALSE(PasteFilterOthers(Elements(), kInputFader, 0, 1, 0));
}

TEST_F(GlobalPaste, LinkedEntriesOfProtectedScenesAreGuardedByPreferenceFourteen)
{
    const uint32_t inPatch = L(1)->GetLastEntry();
    ASSERT_EQ(StoreEntry(0, kTarget), kMemOK);
    ASSERT_EQ(StoreEntry(1, inPatch), kMemOK);
    ASSERT_EQ(L(0)->SetInPatchNum(kTarget, inPatch + 1, true, kMaskAllClasses), kMemOK);
    ASSERT_EQ(L(0)->SetProtect(kTarget, true, kMaskAllClasses, 0), kMemOK);
    // An entry is refused when two things meet: preference 14 is on and a protected scene links to
    // it. The link alone does not guard it, and the entry before it, without such a link, stays
    // free even with the preference on.
    EXPECT_TRUE(LinkedEntryFree(Elements(), 1, inPatch));
    E(kSetupPreference)->WriteValueDirect(14, 0, 1);
    EXPECT_FALSE(LinkedEntryFree(Elements(), 1, inPatch));
    EXPECT_TRUE(LinkedEntryFree(Elements(), 1, inPatch - 1));
}

// ---------------------------------------------------------------------------------------------
// Start procedures

void ExpectStartResults(CMixerMemory& memory)
{
    CElement* in = memory.GetElement(kBackupPatchAssignIn);
    // The expected counts are worked out anew from the patches as they stand, so the check holds
    // whatever patch a start or reset left behind.
    std::vector<int32_t> uses(in->GetChannelCount(), 0);
    for (uint32_t e : { kPatchInInput, kPatchInInsertInput }) {
        CElement* patch = memory.GetElement(e);
        for (uint32_t ch = 0; ch < patch->GetChannelCount(); ++ch) {
            for (uint32_t p = 0; p < patch->GetParamCount(); ++p) {
                const int32_t s = patch->GetValue(ch, p);
                // Source 0 is not counted, and a value beyond the table must not index the vector.
                if (s > 0 && uint32_t(s) < uses.size())
                    ++uses[uint32_t(s)];
            }
        }
    }
    // The stored counter stops at 255, so a larger count is cut to that before comparing.
    for (uint32_t s = 0; s < uses.size(); ++s)
        EXPECT_EQ(in->GetValue(s, kPatchAssign), std::min(uses[s], 255)) << "source " << s;
    EXPECT_EQ(in->GetValue(0, kPatchAssign), 0) << "source 0 counts nothing";
    EXPECT_EQ(memory.GetElement(kBackupPatchAssignOut)->GetChannelCount(), 183u);
    CElement* guest = memory.GetElement(kUK_UserName_Guest);
    // Four characters share one 32-bit value, the first in the highest byte, and unused places
    // hold spaces (0x20).
    EXPECT_EQ(uint32_t(guest->GetValue(0, kUserName1)), 0x47756573u); // "Gues"
    EXPECT_EQ(uint32_t(guest->GetValue(0, kUserName2)), 0x74202020u); // "t   "
    EXPECT_EQ(memory.GetElement(kBackupLibraryExtra)->GetValue(0, kCompressStartOffset), 523);
    CElement* library = memory.GetElement(kBackupLibrary);
    for (uint32_t lib = 0; lib < 11; ++lib) {
        EXPECT_EQ(library->GetValue(lib, kLibNow), library->GetValue(lib, kLibLast)) << lib;
        EXPECT_EQ(library->GetValue(lib, kLibEditFlag), 0) << lib;
    }
}

TEST_F(LibraryTest, StartProceduresRunAfterInitAndAfterAReset)
{
    ExpectStartResults(memory());
    E(kPatchInInput)->WriteValueDirect(7, kPatchIn, 3);
    E(kPatchInInput)->WriteValueDirect(8, kPatchIn, 3);
    // With its first four characters wiped, the guest name cannot pass the second check unless the
    // reset writes it again.
    E(kUK_UserName_Guest)->WriteValueDirect(0, kUserName1, 0);
    ASSERT_EQ(memory().Reset(false), kMemOK);
    ExpectStartResults(memory());
}

TEST_F(LibraryTest, PortUsesCountEachSourceOnce)
{
    // Three of the 56 inputs use source 5 and the other 53 sit on source 0, which must still count
    // 0. The insert patches are emptied below because they count towards the same table and could
    // raise the expected 3.
    for (uint32_t ch = 0; ch < 56; ++ch)
        E(kPatchInInput)->WriteValueDirect(ch, kPatchIn, ch < 3 ? 5 : 0);
    for (uint32_t ch = 0; ch < E(kPatchInInsertInput)->GetChannelCount(); ++ch)
        E(kPatchInInsertInput)->WriteValueDirect(ch, 0, 0);
    // The procedures are called directly and not through Reset, so the patch written above is the
    // one they count.
    RunStartProcedures(memory().GetElements());
    EXPECT_EQ(E(kBackupPatchAssignIn)->GetValue(5, kPatchAssign), 3);
    EXPECT_EQ(E(kBackupPatchAssignIn)->GetValue(6, kPatchAssign), 0);
    EXPECT_EQ(E(kBackupPatchAssignIn)->GetValue(0, kPatchAssign), 0);
}

} // namespace
