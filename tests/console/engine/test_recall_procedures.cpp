// The store and recall procedures: recall safe and focus recall of scenes, the pair rules of
// the marks, tracking, channel library links, head amps, GEQ band counts, titles and the
// user-level copies.
#include "LibraryFixture.h"

#include "mem_range_proc.h"
#include "mem_recall_marks.h"

#include <array>
#include <functional>
#include <set>
#include <tuple>

using namespace zt4r::test;

namespace {

// Scenes in these tests go to and come from this entry of library 0.
constexpr uint32_t kScene = 1;

// One probed value: the scene holds `stored`, the memory `current` before the recall.
struct Probe {
    uint32_t element, channel, parameter;
};
using ProbeSet = std::set<std::tuple<uint32_t, uint32_t, uint32_t>>;

// The parameters the recall-safe table probes on input channels 2 to 5.
std::vector<Probe> InputProbes()
{
    std::vector<Probe> probes;
    const std::pair<uint32_t, uint32_t> params[]
        = { { kInputFader, kFader }, { kInputAttenuator, kAtt }, { kInputHPF, 0 }, { kInputEQ, 0 },
              { kInputOn, 0 }, { kInputToMix, kMix1Level }, { kInputToMix, kMix1On },
              { kInputDynamics1, 1 }, { kInputPan, kChannelPan } };
    for (uint32_t ch = 2; ch <= 5; ++ch) {
        for (const auto& [e, p] : params)
            probes.push_back({ e, ch, p });
    }
    return probes;
}

class SceneRecallTest : public LibraryTest {
public:
    using LibraryTest::E;
    // One above the minimum for the scene and the minimum itself for the memory: the two differ
    // for each probe, and both suit a switch that knows only two states.
    int32_t SceneValue(const Probe& p)
    {
        CElement* e = E(p.element);
        return e->GetStaticParamMin(p.parameter) + 1;
    }
    int32_t MemoryValue(const Probe& p) { return E(p.element)->GetStaticParamMin(p.parameter); }
    void Put(uint32_t element, uint32_t channel, uint32_t parameter, int32_t value)
    {
        ASSERT_EQ(E(element)->WriteValueDirect(channel, parameter, value), kMemOK)
            << element << "/" << parameter;
    }
    // Stores the probes' scene values (and whatever `scene` sets) into entry 1, then gives the
    // memory other values and the settings of `setup`; recalls entry 1 and returns the probes
    // that kept the memory's value.
    ProbeSet RecallKeeps(const std::function<void()>& scene, const std::function<void()>& setup)
    {
        // The order matters. Settings made by `scene` must be in memory before the store so that
        // the entry holds them, and those made by `setup` come after it, so that they belong to
        // the console when the recall runs.
        const std::vector<Probe> probes = InputProbes();
        for (const Probe& p : probes)
            Put(p.element, p.channel, p.parameter, SceneValue(p));
        if (scene)
            scene();
        // The function returns a value, which rules out ASSERT here; a failed store is recorded
        // and the run goes on.
        EXPECT_EQ(StoreEntry(0, kScene), kMemOK);
        for (const Probe& p : probes)
            Put(p.element, p.channel, p.parameter, MemoryValue(p));
        if (setup)
            setup();
        EXPECT_EQ(L(0)->Recall(0, 0, kScene, kMaskAllClasses, 0, 0), kMemOK);
        // A recall may point the elements at another data block while it works. Afterwards they
        // must be back on the main memory, or the values read below would come from the wrong
        // place.
        EXPECT_EQ(E(0)->GetClientBase(), E(0)->GetMainBase());
        ProbeSet kept;
        for (const Probe& p : probes) {
            const int32_t now = E(p.element)->GetValue(p.channel, p.parameter);
            // A third value, neither the scene's nor the memory's, means that some step altered
            // the probe, and must not pass for either outcome.
            EXPECT_TRUE(now == SceneValue(p) || now == MemoryValue(p))
                << p.element << "/" << p.parameter << " ch " << p.channel << " = " << now;
            if (now == MemoryValue(p))
                kept.insert({ p.element, p.channel, p.parameter });
        }
        return kept;
    }
    // Builds the expected set for one channel from element and parameter pairs, in the same tuple
    // form that RecallKeeps returns.
    static ProbeSet Channel(
        uint32_t ch, std::initializer_list<std::pair<uint32_t, uint32_t>> params)
    {
        ProbeSet set;
        for (const auto& [e, p] : params)
            set.insert({ e, ch, p });
        return set;
    }
    static ProbeSet AllOf(uint32_t ch)
    {
        ProbeSet set;
        for (const Probe& p : InputProbes()) {
            if (p.channel == ch)
                set.insert({ p.element, p.channel, p.parameter });
        }
        return set;
    }
    static ProbeSet Everything()
    {
        ProbeSet set;
        for (const Probe& p : InputProbes())
            set.insert({ p.element, p.channel, p.parameter });
        return set;
    }
    // The first set is taken by value, so the helper can change its own copy and return it.
    static ProbeSet Minus(ProbeSet a, const ProbeSet& b)
    {
        for (const auto& x : b)
            a.erase(x);
        return a;
    }
    static ProbeSet Plus(ProbeSet a, const ProbeSet& b)
    {
        a.insert(b.begin(), b.end());
        return a;
    }
};

// The expected set is a function and not a ready set, so it is worked out when the test runs and
// not while the cases are being registered.
struct SafeCase {
    const char* name;
    std::function<void(SceneRecallTest&)> scene; // settings stored with the scene
    std::function<void(SceneRecallTest&)> setup; // settings of the console
    std::function<ProbeSet()> kept;
};

class RecallSafeTable : public SceneRecallTest, public ::testing::WithParamInterface<SafeCase> { };

TEST_P(RecallSafeTable, ExactlyTheListedParametersKeepTheirValue)
{
    const SafeCase& c = GetParam();
    // An absent setting must stay an empty function, because RecallKeeps tests it before calling.
    // Capturing by reference is enough, as both functions are used up before the call returns.
    const ProbeSet kept
        = RecallKeeps(c.scene ? std::function<void()>([&] { c.scene(*this); }) : nullptr,
            c.setup ? std::function<void()>([&] { c.setup(*this); }) : nullptr);
    EXPECT_EQ(kept, c.kept());
}

// The mode is a set of bits, one for each parameter group, and it counts only with the channel's
// switch on. In the cases below bit 4 keeps the fader, bits 6 and 7 the send levels and ons, and
// bit 0 the whole channel.
void Safe(SceneRecallTest& t, uint32_t ch, int32_t mode)
{
    t.E(kSetupRecallSafeIn)->WriteValueDirect(ch, kRecallSafeOn, 1);
    t.E(kSetupRecallSafeIn)->WriteValueDirect(ch, kRecallSafeMode, mode);
}

// Focus works the other way round from recall safe: the bits name what may be recalled. The master
// mode and the channel's own switch are set along with them, and the cases store these settings
// inside the scene.
void Focus(SceneRecallTest& t, uint32_t ch, int32_t mode)
{
    t.E(kSceneFocusRecallMaster)->WriteValueDirect(0, kFocusRecallMode, 1);
    t.E(kSceneFocusRecallIn)->WriteValueDirect(ch, kFocusRecallOn, 1);
    t.E(kSceneFocusRecallIn)->WriteValueDirect(ch, kFocusRecallMode, mode);
}

// Sets the flag on both channels of the pair, since direct writes do not go through MakePair.
void PairInputs(SceneRecallTest& t, uint32_t ch)
{
    t.E(kInputPair)->WriteValueDirect(ch, 0, 1);
    t.E(kInputPair)->WriteValueDirect(ch + 1, 0, 1);
}

// Focus on bit 1 of channel 3 lets in the attenuator, high-pass filter and EQ of that channel, so
// 36 - 3 = 33 probes keep their value. Where focus would release the fader and recall safe holds
// it, safe wins and nothing is recalled. A safe fader on channel 4 protects channel 5 as well, but
// only if the two are paired.
INSTANTIATE_TEST_SUITE_P(Scenes, RecallSafeTable,
    ::testing::Values(SafeCase { "NothingKept", nullptr, nullptr, [] { return ProbeSet(); } },
        SafeCase { "SafeFaderGroupOfOneChannel", nullptr,
            [](SceneRecallTest& t) { Safe(t, 5, 1 << 4); },
            [] {
                return SceneRecallTest::Channel(5, { { kInputFader, kFader } });
            } },
        SafeCase { "SafeBitZeroKeepsEveryGroup", nullptr, [](SceneRecallTest& t) { Safe(t, 5, 1); },
            [] { return SceneRecallTest::AllOf(5); } },
        SafeCase { "SafeSendLevelsAndOns", nullptr,
            [](SceneRecallTest& t) { Safe(t, 3, (1 << 6) | (1 << 7)); },
            [] {
                return SceneRecallTest::Channel(
                    3, { { kInputToMix, kMix1Level }, { kInputToMix, kMix1On } });
            } },
        SafeCase { "SelectedStripKeepsEverything", nullptr,
            [](SceneRecallTest& t) { t.E(kBackupSelPressIn)->WriteValueDirect(4, kSelPress, 1); },
            [] { return SceneRecallTest::AllOf(4); } },
        SafeCase { "FocusOnOneGroupRecallsOnlyIt", [](SceneRecallTest& t) { Focus(t, 3, 1 << 1); },
            nullptr,
            [] {
                return SceneRecallTest::Minus(SceneRecallTest::Everything(),
                    SceneRecallTest::Channel(
                        3, { { kInputAttenuator, kAtt }, { kInputHPF, 0 }, { kInputEQ, 0 } }));
            } },
        SafeCase { "SafeInsideFocusStillKeeps", [](SceneRecallTest& t) { Focus(t, 3, 1 << 4); },
            [](SceneRecallTest& t) { Safe(t, 3, 1 << 4); },
            [] { return SceneRecallTest::Everything(); } },
        SafeCase { "PairedPartnerKeepsTheSafeFader", [](SceneRecallTest& t) { PairInputs(t, 4); },
            [](SceneRecallTest& t) {
                PairInputs(t, 4);
                Safe(t, 4, 1 << 4);
            },
            [] {
                return SceneRecallTest::Plus(
                    SceneRecallTest::Channel(4, { { kInputFader, kFader } }),
                    SceneRecallTest::Channel(5, { { kInputFader, kFader } }));
            } },
        SafeCase { "UnpairedPartnerIsRecalled", nullptr,
            [](SceneRecallTest& t) { Safe(t, 4, 1 << 4); },
            [] {
                return SceneRecallTest::Channel(4, { { kInputFader, kFader } });
            } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRecallTest, TheMuteMasterIsNeverRecalledFromAScene)
{
    // The scene holds 1 and the console 0, with no recall-safe setting made, so the 0 that
    // survives is due to the rule for this parameter alone.
    E(kSceneMuteMaster)->WriteValueDirect(0, 0, 1);
    ASSERT_EQ(StoreEntry(0, kScene), kMemOK);
    E(kSceneMuteMaster)->WriteValueDirect(0, 0, 0);
    ASSERT_EQ(L(0)->Recall(0, 0, kScene, kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(E(kSceneMuteMaster)->GetValue(0, 0), 0);
}

TEST_F(SceneRecallTest, ABrokenDynamicsPairAndTheSendPansFollowTheMarks)
{
    CElement** elements = memory().GetElements();
    // Marks that differ on a dynamics pair link are kept on both and the link is broken.
    E(kInputDyna1Pair)->WriteValueDirect(6, 0, 1);
    E(kInputDyna1Pair)->WriteValueDirect(7, 0, 1);
    // Only channel 6 is marked, so the pair would be split: one side kept, the other recalled.
    E(kInputDyna1Pair)->SetRecallMark(6, 0, true);
    // The second and third fields give the channel and the entry. The functions under test are
    // called directly with such a record, without a whole recall around them.
    const TRecallRecord record { 0, 0, 0, 0, nullptr };
    const CIncomingScene incoming(elements, &record);
    EqualisePairMarks(elements, incoming, 0, kMaskAllClasses);
    EXPECT_TRUE(E(kInputDyna1Pair)->TestRecallMark(7, 0));
    // Breaking the link is a write to memory, not just a change of marks, and it happens on both
    // channels because a flag left on one side would still claim a pair.
    EXPECT_EQ(E(kInputDyna1Pair)->GetValue(6, 0), 0);
    EXPECT_EQ(E(kInputDyna1Pair)->GetValue(7, 0), 0);

    // A channel whose sends follow its pan takes the pan's mark on its send pans.
    E(kInputToMix)->WriteValueDirect(8, kFollowPan, 1);
    // The follow switch is marked as well, so the channel keeps following its pan after the recall
    // and its send pans have to be kept with it.
    E(kInputToMix)->SetRecallMark(8, kFollowPan, true);
    E(kInputPan)->SetRecallMark(8, kChannelPan, true);
    EqualisePairMarks(elements, incoming, 0, kMaskAllClasses);
    for (uint32_t p = 0; p < E(kInputToMixPan)->GetParamCount(); ++p)
        EXPECT_TRUE(E(kInputToMixPan)->TestRecallMark(8, p)) << p;
}

// One output with its present source and the one the scene brings, under recall safe or under
// focus recall.
struct PatchCase {
    const char* name;
    bool inputFlag, outputFlag, focus;
    int32_t current, coming;
    bool marked; // the mark after the run (safe: set, focus: cleared)
    int32_t after; // the current source after the run
};

class OutputPatchSources : public LibraryTest, public ::testing::WithParamInterface<PatchCase> { };

TEST_P(OutputPatchSources, FollowTheSourceKinds)
{
    const PatchCase& c = GetParam();
    CElement** elements = memory().GetElements();
    CElement* omni = E(kPatchOutOmniOutSrc);
    // The incoming source is written and stored first, then replaced by the present one, so the
    // entry and the memory hold different sources when the rules compare them.
    omni->WriteValueDirect(3, kOmniOut, c.coming);
    ASSERT_EQ(StoreEntry(0, kScene), kMemOK);
    omni->WriteValueDirect(3, kOmniOut, c.current);
    const uint32_t in = c.focus ? kSceneFocusRecallInputPatch : kSetupRecallSafeInputPatch;
    const uint32_t out = c.focus ? kSceneFocusRecallOutputPatch : kSetupRecallSafeOutputPatch;
    E(in)->WriteValueDirect(0, 0, c.inputFlag);
    E(out)->WriteValueDirect(0, 0, c.outputFlag);
    // The two modes start from opposite ends: recall safe begins with no marks and sets some,
    // focus begins with all set and clears some.
    omni->SetAllRecallMarks(c.focus);
    const TRecallRecord record { 0, 0, kScene, 0, nullptr };
    MarkOutputPatchSources(elements, CIncomingScene(elements, &record), in, out, c.focus, 0);
    // `marked` says whether the rule acted, so under focus the expected mark is its opposite. With
    // an input source 40 on the output and the input flag on, focus releases it, and the mark must
    // be gone.
    EXPECT_EQ(omni->TestRecallMark(3, kOmniOut), c.focus ? !c.marked : c.marked);
    // The rules may also clear the present source. Under the safe input flag a present output 5
    // facing an incoming input 40 is marked and set to 0, so neither of the two sources remains.
    EXPECT_EQ(omni->GetValue(3, kOmniOut), c.after);
}

// Source kinds: 31 to 126 an input-side source (I), any other non-zero value an output (O).
INSTANTIATE_TEST_SUITE_P(Kinds, OutputPatchSources,
    ::testing::Values(
        PatchCase { "SafeInputFlagKeepsAnIncomingInput", true, false, false, 0, 40, true, 0 },
        PatchCase { "SafeOutputFlagKeepsAnOutput", false, true, false, 5, 5, true, 5 },
        PatchCase { "SafeInputFlagLeavesAnOutput", true, false, false, 5, 0, false, 5 },
        PatchCase { "SafeOutputFlagKeepsAnOutputOverAnInput", false, true, false, 5, 40, true, 5 },
        PatchCase {
            "SafeInputFlagClearsAnOutputWhereAnInputComes", true, false, false, 5, 40, true, 0 },
        PatchCase { "SafeInputFlagKeepsAnInputOverAnOutput", true, false, false, 40, 5, true, 40 },
        PatchCase { "FocusInputFlagReleasesAnInput", true, false, true, 40, 0, true, 40 },
        PatchCase { "FocusOutputFlagReleasesAnInputWhereAnOutputComes", false, true, true, 40, 5,
            true, 40 },
        PatchCase {
            "FocusInputFlagClearsAnInputWhereAnOutputComes", true, false, true, 40, 5, false, 0 },
        PatchCase { "FocusOutputFlagLeavesTwoInputs", false, true, true, 40, 41, false, 40 },
        PatchCase { "BothFlagsKeepEverything", true, true, false, 40, 5, true, 40 }),
    [](const auto& info) { return std::string(info.param.name); });

// One channel of an input pair kept (its pan mode marked), the other recalled.
struct PanModeCase {
    // The two arrays are indexed by the place in the pair: 0 for channel 10, which is kept, and 1
    // for channel 11, which is recalled.
    const char* name;
    int32_t coming, current; // the recalled channel's pan mode in the scene and the memory
    bool panModesKept[2], channelPansKept[2];
    int32_t keptPanMode; // the kept channel's pan mode afterwards (it was 2)
};

class PanModePairs : public LibraryTest, public ::testing::WithParamInterface<PanModeCase> { };

TEST_P(PanModePairs, FollowThePanModes)
{
    const PanModeCase& c = GetParam();
    CElement* pan = E(kInputPan);
    // Channel 11 gets its incoming mode into the scene and then its present mode into memory.
    // Channel 10 is set to 2 after the store, so a changed mode on the kept channel can be told
    // apart.
    pan->WriteValueDirect(11, kPanMode, c.coming);
    ASSERT_EQ(StoreEntry(0, kScene), kMemOK);
    pan->WriteValueDirect(11, kPanMode, c.current);
    pan->WriteValueDirect(10, kPanMode, 2);
    // One mark is left in the whole element, the pan mode of channel 10. Further marks found
    // afterwards were set by EqualisePairMarks.
    pan->SetAllRecallMarks(false);
    pan->SetRecallMark(10, kPanMode, true);
    CElement** elements = memory().GetElements();
    const TRecallRecord record { 0, 0, kScene, 0, nullptr };
    EqualisePairMarks(elements, CIncomingScene(elements, &record), kScene, kMaskAllClasses);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pan->TestRecallMark(10 + i, kPanMode), c.panModesKept[i]) << "channel " << 10 + i;
        EXPECT_EQ(pan->TestRecallMark(10 + i, kChannelPan), c.channelPansKept[i])
            << "channel " << 10 + i;
    }
    EXPECT_EQ(pan->GetValue(10, kPanMode), c.keptPanMode);
}

// With mode 1 both coming and present, channel 10 takes the 1 and keeps its mark. With 3 coming
// over 1, both modes are marked and channel 11 keeps its pan too. With 2 over 1 the mark on
// channel 10 is dropped, so its mode will be recalled, and the 2 in memory is left alone.
INSTANTIATE_TEST_SUITE_P(Cases, PanModePairs,
    ::testing::Values(
        PanModeCase { "BothStereoKeepBothPans", 3, 3, { true, true }, { true, true }, 2 },
        PanModeCase { "EqualModesGoToTheKeptChannel", 1, 1, { true, false }, { false, false }, 1 },
        PanModeCase {
            "StereoOnOneSideKeepsTheRecalledChannel", 3, 1, { true, true }, { false, true }, 2 },
        PanModeCase {
            "OtherModesReleaseTheKeptMode", 2, 1, { false, false }, { false, false }, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryTest, AKeptGangTakesTheGangItsPartnerReceives)
{
    CElement* att = E(kInputAttenuator);
    // The gang of channel 13 is on in the scene and off in memory, and channel 12 is marked as
    // kept with its gang off. Left alone, the recall would end with a gang on one side only, so
    // the 1 is written to the kept channel beforehand.
    att->WriteValueDirect(13, kAttGang, 1);
    ASSERT_EQ(StoreEntry(0, kScene), kMemOK);
    att->WriteValueDirect(12, kAttGang, 0);
    att->WriteValueDirect(13, kAttGang, 0);
    att->SetAllRecallMarks(false);
    att->SetRecallMark(12, kAttGang, true);
    CElement** elements = memory().GetElements();
    const TRecallRecord record { 0, 0, kScene, 0, nullptr };
    EqualisePairMarks(elements, CIncomingScene(elements, &record), kScene, kMaskAllClasses);
    EXPECT_EQ(att->GetValue(12, kAttGang), 1);
}

TEST_F(LibraryTest, RecallSafeHeadAmpsFollowTheSourcesResolution)
{
    CElement** elements = memory().GetElements();
    // Input 0 is fed by local input 12, input 1 by slot input 57 + 8 + 2 (group 1, input 2).
    E(kPatchInInput)->WriteValueDirect(0, kPatchIn, 13);
    // Local inputs use the values 1 to 56, so slot inputs begin at 57. 67 = 57 + 8 + 2 lies in the
    // second group of eight, and 13 is the local input with index 12.
    E(kPatchInInput)->WriteValueDirect(1, kPatchIn, 67);
    E(kSetupHX530)->WriteValueDirect(4, kHX530Port, 2); // slot group 1 is port 2
    E(kSetupHX530)->WriteValueDirect(4, kHX530PortValidity, 1);
    // The patch values are marked because the channel's source stays as it is, and the head amp to
    // protect is the one that feeds it.
    E(kPatchInInput)->SetRecallMark(0, kPatchIn, true);
    E(kPatchInInput)->SetRecallMark(1, kPatchIn, true);
    for (uint32_t ch : { 0u, 1u }) {
        E(kSetupRecallSafeIn)->WriteValueDirect(ch, kRecallSafeOn, 1);
        E(kSetupRecallSafeIn)->WriteValueDirect(ch, kRecallSafeMode, 1 << 11);
    }
    // The unit and input are worked out by the engine's own resolver, so the test checks that the
    // protection agrees with it and does not repeat the port arithmetic.
    THeadAmpSource expected;
    ASSERT_TRUE(ResolveHeadAmp(elements, 67, &expected));
    const TRecallRecord record { 0, 0, 0, 0, nullptr };
    ProtectInputHeadAmps(elements, CIncomingScene(elements, &record), 0, 0);
    EXPECT_TRUE(E(kInputHA)->TestRecallMark(12, kHAGain));
    EXPECT_TRUE(E(kInputHA)->TestRecallMark(12, kHAPhantom));
    // The phase belongs to the input channel, so its mark is on channel 1 and not on the head amp
    // unit.
    EXPECT_TRUE(E(kInputPhase)->TestRecallMark(1, kPhase));
    EXPECT_TRUE(E(kHX530)->TestRecallMark(expected.channel, kHX530Gain1 + expected.input))
        << "the unit the source resolves to";
    // The same gain on the other units must stay unmarked, or a neighbouring unit would miss its
    // recalled value.
    for (uint32_t unit = 0; unit < E(kHX530)->GetChannelCount(); ++unit) {
        if (unit != expected.channel) {
            EXPECT_FALSE(E(kHX530)->TestRecallMark(unit, kHX530Gain1 + expected.input)) << unit;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Tracking

class Tracking : public LibraryTest {
protected:
    Tracking()
    {
        // Integer division rounds the half steps down: positions 0 to 4 hold 100, 102, 105, 107
        // and 110. The last position, 1023, holds 2657, which fits the 16-bit entries.
        for (uint32_t i = 0; i < 1024; ++i)
            m_levels[i] = int16_t(100 + 10 * i / 4); // 2.5 level units a step
        // The element is given a pointer into this fixture, so the table has to be taken away
        // again before the fixture is gone.
        E(kInputFader)->SetLevelTable(m_levels.data());
        // Tracking needs the master switch as well as the channel's own.
        E(kSetupTrackingRecallMaster)->WriteValueDirect(0, kTrackingOn, 1);
        E(kSetupTrackingRecallIn)->WriteValueDirect(0, kTrackingOn, 1);
    }
    ~Tracking() override { E(kInputFader)->SetLevelTable(nullptr); }
    // Sets the offset and the recalled fader, applies the tracking once and returns the new fader
    // position.
    int32_t Track(int32_t fader, int32_t offset)
    {
        E(kSetupTrackingRecallIn)->WriteValueDirect(0, kTrackingOffset, offset);
        E(kInputFader)->WriteValueDirect(0, kFader, fader);
        ApplyTrackingOffset(memory().GetElements(), kMaskAllClasses);
        return E(kInputFader)->GetValue(0, kFader);
    }
    std::array<int16_t, 1024> m_levels;
};

TEST_F(Tracking, AnOffsetOfThreeIsThirtyLevelUnits)
{
    // An offset unit is worth ten level units. Position 400 holds 1100, three units make it 1130,
    // and that level is found at position 412.
    EXPECT_EQ(Track(400, 3), 412);
    EXPECT_EQ(m_levels[412] - m_levels[400], 30);
    // The position before the offset is saved, so it can still be read after the fader has moved.
    EXPECT_EQ(E(kBackupTrackingInputFader)->GetValue(0, 0), 400) << "the recalled position";
    EXPECT_EQ(Track(400, 0), 400);
    // Position 1020 holds 2650, and 2680 lies above the last level, 2657, so the fader stops at
    // 1023.
    EXPECT_EQ(Track(1020, 3), 1023) << "above the top";
}

TEST_F(Tracking, BelowTheFirstLevelTheFaderGoesToZero)
{
    // Position 4 holds 110, and 110 - 30 = 80 is below the first level, 100.
    EXPECT_EQ(Track(4, -3), 0);
    EXPECT_EQ(FindLevelPosition(m_levels.data(), 99), 0u);
    // 101 falls between 100 and 102 and takes the lower position, while 105 is met exactly at
    // position 2. A level below the table also gives 0, so the result alone does not tell the two
    // cases apart.
    EXPECT_EQ(FindLevelPosition(m_levels.data(), 101), 0u) << "the highest position below";
    EXPECT_EQ(FindLevelPosition(m_levels.data(), 105), 2u);
}

TEST_F(Tracking, AFaderOutsideTheTableOrNoTableMovesNothing)
{
    E(kInputFader)->WriteValueDirect(0, kFader, 1500);
    // The fader is read back and not taken to be 1500, so the check holds for whatever the element
    // makes of the written value. It lies beyond the 1024 table positions, and looking it up would
    // read past the end.
    const int32_t raw = E(kInputFader)->GetValue(0, kFader);
    E(kSetupTrackingRecallIn)->WriteValueDirect(0, kTrackingOffset, 3);
    ApplyTrackingOffset(memory().GetElements(), kMaskAllClasses);
    EXPECT_EQ(E(kInputFader)->GetValue(0, kFader), raw);
    E(kInputFader)->SetLevelTable(nullptr);
    EXPECT_EQ(Track(400, 3), 400);
}

// ---------------------------------------------------------------------------------------------
// Channel, effect, head-amp and GEQ procedures

TEST_F(LibraryTest, AChangedChannelLinkArrivesThroughTheRulesAndTheEntryStaysIntact)
{
    constexpr uint32_t entry = 20;
    E(kInputEQLink)->WriteValueDirect(0, kLink, 2);
    ASSERT_EQ(StoreEntry(3, entry), kMemOK);
    // The bytes of the entry are copied before the recall, because a recall that worked on the
    // stored image and did not restore it would change the library.
    const std::vector<uint8_t> image = Image(L(3), entry);
    // The console's link differs from the stored one, so the recall has a real change to make and
    // the link rules have to run.
    E(kInputEQLink)->WriteValueDirect(0, kLink, 1);
    E(kInputPan)->WriteValueDirect(0, kPanMode, 1);
    ASSERT_EQ(L(3)->Recall(0, 0, entry, kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(E(kInputEQLink)->GetValue(0, kLink), 2);
    EXPECT_EQ(E(kInputPan)->GetValue(0, kPanMode), 1) << "the pan mode is the channel's own";
    EXPECT_EQ(Image(L(3), entry), image);
    EXPECT_TRUE(L(3)->IsValid(entry, true)) << "checksum";

    // A recall that fails leaves the entry as it was as well.
    std::vector<uint8_t> damaged = image;
    // This pointer leads into the stored entry itself, so the next step damages the library's own
    // data. The same change is made to the copy, which becomes the expected state after the failed
    // recall.
    uint8_t* at = L(3)->GetEntryImagePointer(entry);
    at[image.size() - 1] ^= 0x55;
    damaged[image.size() - 1] ^= 0x55;
    // An exclusive-or with a non-zero value is sure to change the last byte, so the entry no
    // longer matches its checksum and the recall must be refused.
    EXPECT_NE(L(3)->Recall(0, 0, entry, kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(Image(L(3), entry), damaged);
}

TEST_F(LibraryTest, InitialDataOfAnInputSetsTheStartFaderOnlyWithThePreference)
{
    // With this preference on, recalling entry 0 brings the fader of channel 3 to 823. Entry 5 is
    // an ordinary one and brings back the 100 it was stored with.
    E(kSetupPreference)->WriteValueDirect(20, 0, 1);
    E(kInputFader)->WriteValueDirect(3, kFader, 100);
    ASSERT_EQ(StoreEntry(3, 5, 0, 3), kMemOK);
    ASSERT_EQ(L(3)->Recall(0, 3, 0, kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(E(kInputFader)->GetValue(3, kFader), 823);
    ASSERT_EQ(L(3)->Recall(0, 3, 5, kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(E(kInputFader)->GetValue(3, kFader), 100);
}

TEST_F(LibraryTest, AnEffectStoreTakesTheTitleOfTheLibraryTitleChannel)
{
    const int32_t words[4] = { 0x45636831, 0x20202020, 0x20202020, 0x20202020 };
    for (uint32_t p = 0; p < 4; ++p)
        E(kBackupLibraryTitle)->WriteValueDirect(9, kTitle1 + p, words[p]);
    const TRecallRecord record { 0, 2, 40, 0, nullptr };
    // The procedure tables are reached through the descriptor set as untyped words, so the cast
    // must name the right function type. Entry 6 is called on its own, with no store around it.
    const auto* procs
        = static_cast<const TPreRecallProc*>(memory().GetDescSet().word[kDescPreStoreProcs]);
    procs[6](memory().GetElements(), &record, kMaskAllClasses, 0, 0);
    // The title was written to channel 9 of the library title, and the record names effect channel
    // 2, so the words must turn up there.
    for (uint32_t p = 0; p < 4; ++p)
        EXPECT_EQ(E(kEffect)->GetValue(2, kTitle1 + p), words[p]);
}

TEST_F(LibraryTest, AHeadAmpRecallKeepsUnitTypesAndStepsGainsOfTypeTwo)
{
    const uint32_t entry = L(10)->GetLastEntry();
    E(kHX530)->WriteValueDirect(1, kHX530Gain1, 13);
    E(kHX530)->WriteValueDirect(1, kHX530Gain2, 18);
    ASSERT_EQ(StoreEntry(10, entry), kMemOK);
    // The type is changed after the store, in both elements that hold it, so the entry still
    // carries the earlier type and the recall must not bring it back.
    E(kHX530)->WriteValueDirect(1, kHX530Type, 2);
    E(kSetupHX530Type)->WriteValueDirect(1, kHX530Type, 2);
    ASSERT_EQ(L(10)->Recall(0, 0, entry, kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(E(kHX530)->GetValue(1, kHX530Type), 2);
    // The stored 13 does not suit type 2 and is moved to 18, while the 18 beside it stays. The
    // second gain shows that the adjustment leaves a fitting value alone.
    EXPECT_EQ(E(kHX530)->GetValue(1, kHX530Gain1), 18);
    EXPECT_EQ(E(kHX530)->GetValue(1, kHX530Gain2), 18);
}

TEST_F(LibraryTest, GEQPreRecallOpensTheBandsAndClearsTheGainsOfAGraphicRack)
{
    CElement* geq = E(kGEQ);
    E(kRackMount)->WriteValueDirect(1, kRackMountType, 2);
    geq->WriteValueDirect(1, kAvailableBandsL, 0);
    // The gains on the two sides start equal, so the difference afterwards comes from the
    // procedure, which clears the left and leaves the right.
    geq->WriteValueDirect(1, kGEQGainL1 + 4, 7);
    geq->WriteValueDirect(1, kGEQGainR1 + 4, 7);
    const TRecallRecord record { 0, 1, 5, 0, nullptr };
    const auto* procs
        = static_cast<const TPreRecallProc*>(memory().GetDescSet().word[kDescPreRecallProcs]);
    procs[7](memory().GetElements(), &record, kMaskAllClasses, 0, 1);
    // The bands go from 0 to the maximum of this channel, so the limit has to be read for rack 1.
    EXPECT_EQ(geq->GetValue(1, kAvailableBandsL), geq->GetIndParamMax(kAvailableBandsL, 1));
    EXPECT_EQ(geq->GetValue(1, kGEQGainL1 + 4), 0);
    EXPECT_EQ(geq->GetValue(1, kGEQGainR1 + 4), 7) << "the right side only with the L/R link";
    // The cleared gain must not be flagged as changed for the console.
    EXPECT_FALSE(geq->TestChanged(1, kGEQGainL1 + 4, kMaskConsole, false));
}

TEST_F(LibraryTest, UserLevelCopiesFollowTheCurrentLevel)
{
    const auto* procs
        = static_cast<const TPreRecallProc*>(memory().GetDescSet().word[kDescPostRecallProcs]);
    const TRecallRecord record { 0, 0, 0, 0, nullptr };
    // The guest's copy and the current preference are made to differ, so it can be seen whether
    // the procedure copied.
    E(kBackupPreferenceGuest)->WriteValueDirect(30, 0, 1);
    E(kSetupPreference)->WriteValueDirect(30, 0, 0);
    procs[20](memory().GetElements(), &record, kMaskAllClasses, 0, 1);
    EXPECT_EQ(E(kSetupPreference)->GetValue(30, 0), 0) << "the administrator is logged in";
    // The same call is made twice, and only the user level changes in between. At level 1 the
    // guest's 1 replaces the current 0.
    E(kUK_UserLevel)->WriteValueDirect(0, kUserLevel, 1);
    procs[20](memory().GetElements(), &record, kMaskAllClasses, 0, 1);
    EXPECT_EQ(E(kSetupPreference)->GetValue(30, 0), 1);
}

// ---------------------------------------------------------------------------------------------
// Images from outside

TEST_F(LibraryTest, ARawSceneImageWithValuesOutOfRangeRecallsSafely)
{
    ASSERT_EQ(StoreEntry(0, kScene), kMemOK);
    // Out-of-range fader, sources, ports and pairs, under a valid checksum.
    E(kInputFader)->WriteValueDirect(0, kFader, 0xFFFF);
    // There are 120 input sources, so 255 points beyond them. Channel 55 is the last input, and
    // its pair flag asks for a partner that does not exist.
    E(kPatchInInput)->WriteValueDirect(0, kPatchIn, 255);
    E(kSetupHX530)->WriteValueDirect(0, kHX530Port, 200);
    E(kInputPair)->WriteValueDirect(55, 0, 1);
    // Tracking and recall safe are switched on so that their procedures run and have to deal with
    // these values as indexes and table positions.
    E(kSetupTrackingRecallMaster)->WriteValueDirect(0, kTrackingOn, 1);
    E(kSetupTrackingRecallIn)->WriteValueDirect(0, kTrackingOn, 1);
    E(kSetupTrackingRecallIn)->WriteValueDirect(0, kTrackingOffset, 3);
    E(kSetupRecallSafeIn)->WriteValueDirect(0, kRecallSafeOn, 1);
    E(kSetupRecallSafeIn)->WriteValueDirect(0, kRecallSafeMode, 0xFFFF);
    std::vector<uint8_t> image(L(0)->GetImageSize());
    // Saving through the library gives the image a matching checksum, so it is not turned away
    // before its values are looked at.
    ASSERT_EQ(L(0)->SaveMemoryToBuffer(0, 0, image.data(), uint32_t(image.size())), kMemOK);
    ASSERT_EQ(L(0)->LoadBufferIntoMemory(
                  0, 0, kMaskAllClasses, image.data(), uint32_t(image.size()), 1, 0),
        kMemOK);
    ASSERT_EQ(L(0)->Recall(0, 0, kScene, kMaskAllClasses, 0, 0), kMemOK);
    // The checks cover the results and the data pointer, which must be back on the main memory.
    // The values that the recall leaves are not compared.
    EXPECT_EQ(E(0)->GetClientBase(), E(0)->GetMainBase());
}

} // namespace
