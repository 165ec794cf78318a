// The window's dynamics sections over the real model and the virtual console: the section
// shaped for each kind and type, the recall of a picked type (through a model double that
// records it), the type lists, the gain-reduction and level meters, the filter's Q and the
// key-in cue of a locked window; and their pictures.
#include "CCompCurve.h"
#include "CDial.h"
#include "CGateCurve.h"
#include "CMeter.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "ModelDouble.h"
#include "SelectedChannelTestSupport.h"
#include "StateDisplayWidget.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QFrame>
#include <QLabel>

#include <array>
#include <memory>

namespace zt4r::test {
namespace {

// The values are the raw numbers written to kDynaType and carried by the popups' entries, and they
// also index kTypeNames, so the two lists must keep the same order: kCompressor is 2 and names
// "COMPRESSOR".
enum Type { kGate, kDucking, kCompressor, kExpander, kCompanderH, kCompanderS, kDeEsser };
const char* const kTypeNames[]
    = { "GATE", "DUCKING", "COMPRESSOR", "EXPANDER", "COMPANDER-H", "COMPANDER-S", "DE-ESSER" };

// Turns the window's running channel number into the index within its kind, which is what the
// model's addresses take. Inputs are 0 to 55, mixes 56 to 71, matrices 72 to 79, stereo and mono
// from 80: 58 gives 2 (mix 3), 75 gives 3 (matrix 4), 82 gives 2 (mono). The limits are tested in
// rising order and the number itself is not checked.
int indexInKind(int channel)
{
    if (channel < 56)
        return channel;
    if (channel < 72)
        return channel - 56;
    if (channel < 80)
        return channel - 72;
    return channel - 80;
}

// The element of processor 1 or 2 of a channel.
int dynamicsElement(int channel, int processor)
{
    if (channel < 56)
        return processor == 1 ? kInputDynamics1 : kInputDynamics2;
    // From here on the processor argument has no effect: mixes, matrices and the stereo channels
    // have one dynamics element each, and only inputs tell 1 from 2.
    if (channel < 72)
        return kMixDynamics;
    if (channel < 80)
        return kMatrixDynamics;
    return kStereoDynamics;
}

class DynamicsTest : public SelectedChannelWindowTest {
protected:
    using SelectedChannelWindowTest::SelectedChannelWindowTest;

    // Takes the window's channel number and converts it to the element and the index within the
    // kind. The tests check the window straight after this call, so they rely on the model's
    // report having reached it by then.
    void setType(int channel, int processor, int type)
    {
        consoleSets(dynamicsElement(channel, processor), kDynaType, indexInKind(channel), type);
    }
    void setOn(int channel, int processor, int on)
    {
        consoleSets(dynamicsElement(channel, processor), kDynaOn, indexInKind(channel), on);
    }
    // "element/parameter" at a channel, as the model resolves it.
    Address at(const char* name, int channel) const
    {
        // The name supplies element and parameter; the channel is then overwritten. Callers must
        // pass the index within the kind here, not the window's channel number: mix 3 is 2, not
        // 58.
        Address a = resolveName(api(), QLatin1String(name));
        a.channel = short(channel);
        return a;
    }
    // Compares the three parts of the address separately and without stopping, so that a failure
    // shows whether the element, the parameter or the channel is the wrong one.
    static void expectBound(
        CMemProxyWidget* proxy, const Address& expected, const std::string& what)
    {
        const Address bound = boundTo(proxy);
        EXPECT_EQ(bound.element, expected.element) << what;
        EXPECT_EQ(bound.parameter, expected.parameter) << what;
        EXPECT_EQ(bound.channel, expected.channel) << what;
    }
};

// ---- The section for each kind and type ----------------------------------------------------

struct DialRow {
    const char* parameter; // null: not looked at (the dial keeps what it had)
    int table; // 0: not looked at
};

// One processor with one type, and all that its section must then show. Several fields change
// their meaning with the processor, because processor 1 is drawn by the gate widgets and processor
// 2 by the comp widgets.
struct ShapeRow {
    const char* name;
    int channel;
    int processor;
    int type;
    // In the order of the test's dial array: threshold, range or ratio, attack, decay or knee,
    // hold or release, gain. A row that swaps two of them would check the wrong widget.
    DialRow dials[6];
    // Processor 1: range/ratio, decay/knee/width, hold/release; 2: ratio/freq, knee/width.
    int captions[3];
    // Processor 1: the gain group; 2: the attack, release, gain and knee groups.
    bool gain;
    // Processor 1: the filter group and the key-in cue; 2: the key-in pop-up (else the
    // de-esser's fixed key-in caption).
    bool keyIn;
    bool gateCurve; // processor 1: the gate curve, else the compressor curve
};

// The parameter comes in through WithParamInterface because DynamicsTest is already a gtest
// fixture; TestWithParam would add a second ::testing::Test base.
class SectionShapes : public ::testing::WithParamInterface<ShapeRow>, public DynamicsTest { };

TEST_P(SectionShapes, FollowTheProcessorsType)
{
    const ShapeRow& row = GetParam();
    selectedChannel& w = window();
    const bool first = row.processor == 1;
    // The element's name, as resolveName needs it for "element/parameter". Processor 1 of a mix,
    // matrix or stereo channel uses the same upper widgets as an input's but binds to the element
    // of its own kind; processor 2 exists for inputs only.
    const QByteArray element = first && row.channel >= 56
        ? QByteArray(row.channel < 72 ? "kMixDynamics"
                : row.channel < 80    ? "kMatrixDynamics"
                                      : "kStereoDynamics")
        : QByteArray(first ? "kInputDynamics1" : "kInputDynamics2");
    CDial* const dials[6]
        = { first ? w.gateThresholdDial : w.compThreshold, first ? w.gateRangeDial : w.compRatio,
              first ? w.gateAttackDial : w.compAttack, first ? w.gateDecayDial : w.compKnee,
              first ? w.gateHoldDial : w.compRelease, first ? w.gateGainDial : w.compGain };

    // Run once after the model's report and once after a channel switch; the text in how tells
    // which of the two passes failed.
    auto expectShape = [&](const char* how) {
        const std::string what = std::string(row.name) + " " + how;
        CPopup* popup = first ? w.gateTypePopup : w.compTypePopup;
        EXPECT_EQ(popup->currentRawSelection(), row.type) << what;
        for (int k = 0; k < 6; ++k) {
            const std::string dial = what + " " + dials[k]->objectName().toStdString();
            if (row.dials[k].parameter) {
                const QByteArray name = element + "/" + row.dials[k].parameter;
                expectBound(dials[k], at(name.constData(), indexInKind(row.channel)), dial);
            }
            // Any id but 0 is compared, negative ones too: the range dial has -9 for GATE and -1
            // for DUCKING.
            if (row.dials[k].table) {
                EXPECT_EQ(dials[k]->tableId(), row.dials[k].table) << dial;
            }
        }
        if (first) {
            EXPECT_EQ(w.gateRangeRatioLabel->state(), row.captions[0]) << what;
            EXPECT_EQ(w.gateDecayKneeWidthLabel->state(), row.captions[1]) << what;
            EXPECT_EQ(w.gateHoldReleaseLabel->state(), row.captions[2]) << what;
            // isHidden tells the widget's own state. isVisible would also be false while the
            // window around it is not on screen, and this test does not show the window itself.
            EXPECT_EQ(!w.gateGainGroup->isHidden(), row.gain) << what;
            EXPECT_EQ(!w.gateFilterGroup->isHidden(), row.keyIn) << what;
            EXPECT_EQ(!w.gateCue->isHidden(), row.keyIn) << what;
            EXPECT_EQ(!w.gateCurve->isHidden(), row.gateCurve) << what;
            EXPECT_EQ(!w.gateCompCurve->isHidden(), !row.gateCurve) << what;
        } else {
            EXPECT_EQ(w.compRatioFreqLabel->state(), row.captions[0]) << what;
            EXPECT_EQ(w.compKneeWidthLabel->state(), row.captions[1]) << what;
            // The row's gain flag stands for all four groups here: the de-esser hides attack,
            // release, gain and knee together, and the other types of processor 2 show them
            // together.
            for (QFrame* group :
                { w.compAttackGroup, w.compReleaseGroup, w.compGainGroup, w.compKneeGroup })
                EXPECT_EQ(!group->isHidden(), row.gain) << what;
            EXPECT_EQ(!w.compKeyInPopup->isHidden(), row.keyIn) << what;
            EXPECT_EQ(w.compKeyInPopup->isEnabled(), row.keyIn) << what;
            EXPECT_EQ(!w.compKeyInDeEsser->isHidden(), !row.keyIn) << what;
        }
    };

    // From another type, so that the model's report reshapes the section; then once more by
    // switching channels, as the re-shaping reads the types. Processor 1 of an input takes
    // GATE to EXPANDER only.
    const bool inputGate = first && row.channel < 56;
    // Picks a starting type that differs from the row's and that the processor offers. A
    // compressor on input 5's processor 2 starts from COMPANDER-H, one on channel 49's processor 1
    // from GATE, and every other type starts from COMPRESSOR.
    const int other = row.type != kCompressor ? kCompressor : inputGate ? kGate : kCompanderH;
    // The order matters: the other type is set before the channel is shown, so the window is first
    // built with it, and the row's type then arrives as a change while the channel is on display.
    setType(row.channel, row.processor, other);
    show(row.channel);
    setType(row.channel, row.processor, row.type);
    expectShape("reported");
    // Leaves the channel so that the next call is a real switch. Channel 0 has to go by way of 82,
    // as showing 0 would not leave it.
    show(row.channel == 0 ? 82 : 0);
    show(row.channel);
    expectShape("re-shaped");
}

// COMPRESSOR and EXPANDER share their dial tables, with knee 8 and gain 1000. The companders turn
// the knee into a width, with table 1001, gain table 7 and the next caption state: 2 instead of 1
// on processor 1, and 1 instead of 0 on processor 2. The third caption of a processor 2 row is a
// filler that the test does not read.
const ShapeRow kShapes[] = {
    { "Input1Gate", 0, 1, kGate,
        { { "kDynaThreshold", 0 }, { "kDynaRange", -9 }, { "kDynaAttack", 0 }, { "kDynaDecay", 5 },
            { "kDynaHold", 4 }, { nullptr, 0 } },
        { 0, 0, 0 }, false, true, true },
    { "Input6Ducking", 5, 1, kDucking,
        { { "kDynaThreshold", 0 }, { "kDynaRange", -1 }, { "kDynaAttack", 0 }, { "kDynaDecay", 5 },
            { "kDynaHold", 4 }, { nullptr, 0 } },
        { 0, 0, 0 }, false, true, true },
    // Processor 1 of an input calls the compressor's release kDynaDecay.
    { "StereoInput1RightCompressor", 49, 1, kCompressor,
        { { "kDynaThreshold", 0 }, { "kDynaRatio", 6 }, { "kDynaAttack", 0 }, { "kDynaKnee", 8 },
            { "kDynaDecay", 5 }, { "kDynaGain", 1000 } },
        { 1, 1, 1 }, true, false, false },
    { "Input4Expander", 3, 1, kExpander,
        { { "kDynaThreshold", 0 }, { "kDynaRatio", 6 }, { "kDynaAttack", 0 }, { "kDynaKnee", 8 },
            { "kDynaDecay", 5 }, { "kDynaGain", 1000 } },
        { 1, 1, 1 }, true, false, false },
    { "Mix3Compressor", 58, 1, kCompressor,
        { { "kDynaThreshold", 0 }, { "kDynaRatio", 6 }, { "kDynaAttack", 0 }, { "kDynaKnee", 8 },
            { "kDynaRelease", 5 }, { "kDynaGain", 1000 } },
        { 1, 1, 1 }, true, false, false },
    { "Mix3CompanderH", 58, 1, kCompanderH,
        { { "kDynaThreshold", 0 }, { "kDynaRatio", 6 }, { "kDynaAttack", 0 }, { "kDynaKnee", 1001 },
            { "kDynaRelease", 5 }, { "kDynaGain", 7 } },
        { 1, 2, 1 }, true, false, false },
    { "Matrix4CompanderS", 75, 1, kCompanderS,
        { { "kDynaThreshold", 0 }, { "kDynaRatio", 6 }, { "kDynaAttack", 0 }, { "kDynaKnee", 1001 },
            { "kDynaRelease", 5 }, { "kDynaGain", 7 } },
        { 1, 2, 1 }, true, false, false },
    { "StereoRightExpander", 81, 1, kExpander,
        { { "kDynaThreshold", 0 }, { "kDynaRatio", 6 }, { "kDynaAttack", 0 }, { "kDynaKnee", 8 },
            { "kDynaRelease", 5 }, { "kDynaGain", 1000 } },
        { 1, 1, 1 }, true, false, false },
    { "MonoCompressor", 82, 1, kCompressor,
        { { "kDynaThreshold", 0 }, { "kDynaRatio", 6 }, { "kDynaAttack", 0 }, { "kDynaKnee", 8 },
            { "kDynaRelease", 5 }, { "kDynaGain", 1000 } },
        { 1, 1, 1 }, true, false, false },
    { "Input5Compressor2", 4, 2, kCompressor,
        { { "kDynaThreshold", 0 }, { "kDynaRatio", 6 }, { "kDynaAttack", 0 }, { "kDynaKnee", 8 },
            { "kDynaRelease", 0 }, { "kDynaGain", 1000 } },
        { 0, 0, 0 }, true, true, false },
    { "Input5CompanderH2", 4, 2, kCompanderH,
        { { "kDynaThreshold", 0 }, { "kDynaRatio", 6 }, { "kDynaAttack", 0 }, { "kDynaKnee", 1001 },
            { "kDynaRelease", 0 }, { "kDynaGain", 7 } },
        { 0, 1, 0 }, true, true, false },
    // The de-esser's frequency is its kDynaRelease, captioned FREQ.
    { "StereoInput2DeEsser", 50, 2, kDeEsser,
        { { "kDynaThreshold", 0 }, { "kDynaRelease", 10 }, { nullptr, 0 }, { nullptr, 0 },
            { nullptr, 0 }, { nullptr, 0 } },
        { 1, 0, 0 }, false, false, false },
};
// The row's name becomes part of the test's name. gtest needs these to be unique within the suite,
// so a new row needs a name of its own.
INSTANTIATE_TEST_SUITE_P(Rows, SectionShapes, ::testing::ValuesIn(kShapes),
    [](const ::testing::TestParamInfo<ShapeRow>& info) { return testName(info.param.name); });

// A value outside the handled types binds and re-tables nothing; an input's upper section
// then shows neither gain nor filter.
TEST_F(DynamicsTest, AnUnknownTypeLeavesTheDialsAlone)
{
    setType(0, 1, kCompressor);
    show(0);
    selectedChannel& w = window();
    const Address range = boundTo(w.gateRangeDial);
    // Called directly, past the model, with a number beyond kDeEsser (6). The compressor set
    // before had the gain group showing and the ratio table 6 on the range dial, so the checks
    // below can tell the group being hidden from the dial being left as it was.
    w.dynamics1TypeChange(9);
    expectBound(w.gateRangeDial, range, "range");
    EXPECT_EQ(w.gateRangeDial->tableId(), 6);
    EXPECT_TRUE(w.gateGainGroup->isHidden());
    EXPECT_TRUE(w.gateFilterGroup->isHidden());
    EXPECT_TRUE(w.gateCue->isHidden());
    w.dynamics2TypeChange(9);
    // This test sets no type for processor 2, so the 6 rests on the type the model starts with.
    // Table 6 is the ratio table of the compressor and the companders; a de-esser would have 10
    // here.
    EXPECT_EQ(w.compRatio->tableId(), 6);
    EXPECT_FALSE(w.compKeyInPopup->isHidden());
}

// ---- Type lists -----------------------------------------------------------------------------

struct ListRow {
    // The channel shown first, so that the lists have to be rebuilt on the way to the row's
    // channel instead of being met as the window made them.
    int from;
    int channel;
    std::array<int, 4> upper;
    std::array<int, 4> lower; // all -1: not looked at (the section is hidden)
};

class TypeLists : public ::testing::WithParamInterface<ListRow>, public DynamicsTest { };

TEST_P(TypeLists, OfferTheTypesOfTheKind)
{
    const ListRow& row = GetParam();
    show(row.from);
    show(row.channel);
    auto expectList = [&](CPopup* popup, const std::array<int, 4>& raws) {
        // ASSERT leaves the lambda, not the test. It keeps the loop below from reading past the
        // end of a shorter list.
        ASSERT_EQ(size_t(popup->entries().size()), raws.size())
            << popup->objectName().toStdString();
        for (size_t i = 0; i < raws.size(); ++i) {
            EXPECT_EQ(popup->entries().at(int(i)).raw, raws[i]);
            EXPECT_EQ(popup->entries().at(int(i)).text, QLatin1String(kTypeNames[raws[i]]));
        }
    };
    expectList(window().gateTypePopup, row.upper);
    // The first value alone decides whether the lower list is looked at, so a row either gives all
    // four types or starts with -1.
    if (row.lower[0] >= 0)
        expectList(window().compTypePopup, row.lower);
}

// The first five rows cross between an input and a mix, matrix or stereo channel, whose upper
// lists differ. The last goes from a matrix to mono, where the list must come out the same.
const ListRow kLists[] = {
    { 56, 0, { kGate, kDucking, kCompressor, kExpander },
        { kCompressor, kCompanderH, kCompanderS, kDeEsser } },
    { 82, 48, { kGate, kDucking, kCompressor, kExpander },
        { kCompressor, kCompanderH, kCompanderS, kDeEsser } },
    { 0, 56, { kCompressor, kExpander, kCompanderH, kCompanderS }, { -1, -1, -1, -1 } },
    { 48, 72, { kCompressor, kExpander, kCompanderH, kCompanderS }, { -1, -1, -1, -1 } },
    { 0, 81, { kCompressor, kExpander, kCompanderH, kCompanderS }, { -1, -1, -1, -1 } },
    { 72, 82, { kCompressor, kExpander, kCompanderH, kCompanderS }, { -1, -1, -1, -1 } },
};
INSTANTIATE_TEST_SUITE_P(Rows, TypeLists, ::testing::ValuesIn(kLists));

// ---- Recall ---------------------------------------------------------------------------------

// The model as the window sees it while it recalls: the recall is noted, the values are the
// real model's.
class RecallRecorder : public ModelDouble {
public:
    explicit RecallRecorder(IMemAPI* model)
        : m_model(model)
    {
    }
    // Notes the call and answers with the result the test chose. Nothing is passed on to the real
    // model, so a type can change only when the test itself sets it through the console.
    LONG MAPI_recallDynamicsLibrary(int type, int channel, int processor) override
    {
        calls.push_back({ type, channel, processor });
        return result;
    }
    int MAPI_getValue(short e, short p, short c, int flags, LONG* err) override
    {
        return m_model->MAPI_getValue(e, p, c, flags, err);
    }
    LONG MAPI_resolveAddressTable(TSymbolicAddress* table) override
    {
        return m_model->MAPI_resolveAddressTable(table);
    }

    std::vector<std::array<int, 3>> calls;
    LONG result = S_OK;

private:
    // Borrowed: the recorder does not delete it, and the model must outlive the window that holds
    // the recorder.
    IMemAPI* m_model;
};

// The window whose recalls reach the recorder.
class RecordingWindow : public selectedChannelIEditorExtensions {
public:
    explicit RecordingWindow(IMemAPI* model)
        : selectedChannelIEditorExtensions(false, nullptr)
        , recorder(model)
    {
    }
    // The recorder stands in only while a recall runs. At other times the window gets the real
    // model, as the recorder forwards just reading values and resolving addresses.
    IMemAPI* memAPI() override
    {
        return m_recalling ? &recorder : selectedChannelIEditorExtensions::memAPI();
    }
    // The base class does the real work and asks memAPI() for the model in between. The flag
    // covers only what happens before the base call returns; a recall made later would go to the
    // real model and be missing from the record.
    void recallDynamicsLibrary(int type, int processor) override
    {
        m_recalling = true;
        selectedChannelIEditorExtensions::recallDynamicsLibrary(type, processor);
        m_recalling = false;
    }

    RecallRecorder recorder;

private:
    bool m_recalling = false;
};

class DynamicsRecallTest : public DynamicsTest {
protected:
    // Replaces the window the base fixture made. The old one is deleted before the new one is
    // built, so the two never exist side by side. m_recording is a second, typed pointer to the
    // object in m_window and must not be deleted on its own.
    DynamicsRecallTest()
    {
        delete m_window.data();
        m_recording = new RecordingWindow(api());
        m_window = m_recording;
    }
    RecordingWindow* m_recording;
};

// The processor starts with current, the user picks picked, and the model answers the recall with
// result. The picked type must be in that processor's list, or the test stops before choosing.
struct RecallRow {
    const char* name;
    int channel;
    int processor;
    int current;
    int picked;
    LONG result;
};

class RecallPicks : public ::testing::WithParamInterface<RecallRow>, public DynamicsRecallTest { };

TEST_P(RecallPicks, RecallOnceAndFollowOnlyTheModel)
{
    const RecallRow& row = GetParam();
    m_recording->recorder.result = row.result;
    setType(row.channel, row.processor, row.current);
    show(row.channel);
    // Leaves the current type and comes back while the channel is shown, so that the popup is
    // moved by reports. A popup that took such a move for a user's pick would leave a call in the
    // record.
    setType(row.channel, row.processor, row.current == kCompressor ? kExpander : kCompressor);
    setType(row.channel, row.processor, row.current);
    CPopup* popup = row.processor == 1 ? window().gateTypePopup : window().compTypePopup;
    ASSERT_EQ(popup->currentRawSelection(), row.current);
    // Types the re-shaping and the model reported recalled nothing.
    EXPECT_TRUE(m_recording->recorder.calls.empty());

    // choose() takes the place in the list, not the raw type. On an input's processor 2,
    // COMPANDER-H is raw 4 but stands at position 1.
    const int position = popup->positionOfRaw(row.picked);
    ASSERT_GE(position, 0);
    popup->choose(position);
    using Call = std::array<int, 3>;
    // The recall takes the window's channel number, not the index within the kind, and counts
    // processors from 0: the mix 3 row expects { 5, 58, 0 } and input 5's processor 2 expects { 4,
    // 4, 1 }.
    const std::vector<Call> once { { row.picked, row.channel, row.processor - 1 } };
    EXPECT_EQ(m_recording->recorder.calls, once);
    // The processor keeps its type until the model reports another.
    EXPECT_EQ(popup->currentRawSelection(), row.current);
    // Plays the model's report by hand, since the recorder recalled nothing. The popup must follow
    // it without starting a second recall.
    setType(row.channel, row.processor, row.picked);
    EXPECT_EQ(popup->currentRawSelection(), row.picked);
    EXPECT_EQ(m_recording->recorder.calls, once);
}

// The refused row expects the same as the others: the section follows the reported type alone, so
// neither S_OK nor E_FAIL moves the popup.
const RecallRow kRecalls[] = {
    { "Input5CompanderHOnProcessor2", 4, 2, kCompressor, kCompanderH, S_OK },
    { "Input1Ducking", 0, 1, kGate, kDucking, S_OK },
    { "StereoInput2RightDeEsser", 51, 2, kCompressor, kDeEsser, S_OK },
    { "Mix3CompanderS", 58, 1, kCompressor, kCompanderS, S_OK },
    { "StereoRightExpanderRefused", 81, 1, kCompressor, kExpander, E_FAIL },
};
INSTANTIATE_TEST_SUITE_P(Rows, RecallPicks, ::testing::ValuesIn(kRecalls),
    [](const ::testing::TestParamInfo<RecallRow>& info) { return testName(info.param.name); });

// On the model itself: the pick recalls the type's library entry into that processor of that
// channel, and the section takes the type the model reports.
TEST_F(DynamicsTest, APickedTypeRecallsItsEntryIntoTheProcessor)
{
    // Besides the target, the two likeliest wrong targets get known types: the same processor of
    // the next channel and the other processor of this channel. A recall with a channel or
    // processor off by one would change one of them.
    setType(4, 2, kCompressor);
    setType(5, 2, kCompressor);
    setType(4, 1, kGate);
    show(4);
    CPopup* popup = window().compTypePopup;
    popup->choose(popup->positionOfRaw(kCompanderH));
    // The recall runs in the real model, so its effects are waited for one after the other: first
    // the stored type, without which the rest means nothing, then the popup, then the dial's table
    // and the caption.
    ASSERT_TRUE(waitUntil([&] {
        return api()->MAPI_getValue(kInputDynamics2, kDynaType, 4, 0, nullptr) == kCompanderH;
    }));
    EXPECT_TRUE(waitUntil([&] { return popup->currentRawSelection() == kCompanderH; }));
    // The section takes the new type's shape once the window has reshaped.
    EXPECT_TRUE(waitUntil([&] { return window().compKnee->tableId() == 1001; }))
        << window().compKnee->tableId();
    EXPECT_TRUE(waitUntil([&] { return window().compKneeWidthLabel->state() == 1; }));
    EXPECT_EQ(api()->MAPI_getValue(kInputDynamics1, kDynaType, 4, 0, nullptr), kGate);
    // Processor 1 and the next channel keep theirs.
    EXPECT_EQ(api()->MAPI_getValue(kInputDynamics2, kDynaType, 5, 0, nullptr), kCompressor);
}

// ---- Meters ---------------------------------------------------------------------------------

struct GainReductionRow {
    // A processor with one path uses the right meter alone, so left is -1 while right still holds
    // an index. Both are indices within the kind, and pairIndex is that of the pair's first
    // channel.
    const char* name;
    int channel;
    int pairElement; // -1: unpaired
    int pairIndex;
    int processor;
    int on;
    const char* meter; // null: both hidden
    int left; // -1: hidden
    int right;
};

class GainReductionMeters : public ::testing::WithParamInterface<GainReductionRow>,
                            public DynamicsTest { };

TEST_P(GainReductionMeters, ShowTheProcessorsPathsWhileOn)
{
    const GainReductionRow& row = GetParam();
    // Pairing comes before the channel is shown, so here the window meets the pair already made;
    // PairingAMixBindsBothPaths covers pairing while the mix is on display.
    if (row.pairElement >= 0)
        consoleSets(row.pairElement, kPair, row.pairIndex, 1);
    // Starts from the opposite state, so that the last setOn is a change that reaches the window
    // while the channel is shown.
    setOn(row.channel, row.processor, !row.on);
    show(row.channel);
    setOn(row.channel, row.processor, row.on);
    selectedChannel& w = window();
    CMeter* left = row.processor == 1 ? w.gateCompGRMeterL : w.compGRMeterL;
    CMeter* right = row.processor == 1 ? w.gateCompGRMeterR : w.compGRMeterR;
    const std::string what = row.name;
    EXPECT_EQ(!left->isHidden(), row.meter && row.left >= 0) << what;
    EXPECT_EQ(!right->isHidden(), row.meter != nullptr) << what;
    if (!row.meter)
        return;
    if (row.left >= 0)
        expectBound(left, at(row.meter, row.left), what + " left");
    expectBound(right, at(row.meter, row.right), what + " right");
}

// Two paths always run from the even channel to the odd one, whichever is selected: channel 49
// expects 0x30 and 0x31, which are 48 and 49, and matrix 2 expects 0 and 1. Stereo inputs and the
// stereo channel have two paths without a pair being set; mixes and matrices need one.
const GainReductionRow kGainReductions[] = {
    { "Input1", 0, -1, 0, 1, 1, "kMeterInput/kMeterInDYN1GR", -1, 0 },
    { "Input5Processor2", 4, -1, 0, 2, 1, "kMeterInput/kMeterInDYN2GR", -1, 4 },
    { "StereoInput2Processor2", 50, -1, 0, 2, 1, "kMeterInput/kMeterInDYN2GR", 0x32, 0x33 },
    { "StereoInput2Processor2Off", 50, -1, 0, 2, 0, nullptr, -1, -1 },
    { "StereoInput1Right", 49, -1, 0, 1, 1, "kMeterInput/kMeterInDYN1GR", 0x30, 0x31 },
    { "Mix3Unpaired", 58, -1, 0, 1, 1, "kMeterMix/kMeterOutDYNGR", -1, 2 },
    { "Mix3Paired", 58, kMixPair, 2, 1, 1, "kMeterMix/kMeterOutDYNGR", 2, 3 },
    { "Mix3Off", 58, kMixPair, 2, 1, 0, nullptr, -1, -1 },
    { "Matrix2Paired", 73, kMatrixPair, 0, 1, 1, "kMeterMatrix/kMeterOutDYNGR", 0, 1 },
    { "StereoLeft", 80, -1, 0, 1, 1, "kMeterStereo/kMeterOutDYNGR", 0, 1 },
    { "Mono", 82, -1, 0, 1, 1, "kMeterStereo/kMeterOutDYNGR", -1, 2 },
};
INSTANTIATE_TEST_SUITE_P(Rows, GainReductionMeters, ::testing::ValuesIn(kGainReductions),
    [](const ::testing::TestParamInfo<GainReductionRow>& info) {
        return testName(info.param.name);
    });

// Pairing mixes 3 and 4 while mix 3 is shown gives both meters of each pair their path.
TEST_F(DynamicsTest, PairingAMixBindsBothPaths)
{
    setOn(58, 1, 1);
    show(58);
    selectedChannel& w = window();
    EXPECT_TRUE(w.gateCompGRMeterL->isHidden());
    EXPECT_TRUE(w.gateLevelInMeterL->isHidden());
    EXPECT_EQ(w.gateLRLabel->state(), 0);
    // No show() follows: the window has to add the left paths on the pairing report alone.
    consoleSets(kMixPair, kPair, 2, 1);
    EXPECT_FALSE(w.gateCompGRMeterL->isHidden());
    expectBound(w.gateCompGRMeterL, at("kMeterMix/kMeterOutDYNGR", 2), "left");
    expectBound(w.gateCompGRMeterR, at("kMeterMix/kMeterOutDYNGR", 3), "right");
    EXPECT_FALSE(w.gateLevelInMeterL->isHidden());
    expectBound(w.gateLevelInMeterL, at("kMeterMix/kMeterOutPostEQ", 2), "in left");
    expectBound(w.gateLevelOutMeterR, at("kMeterMix/kMeterOutPostDYN", 3), "out right");
    EXPECT_EQ(w.gateLRLabel->state(), 1);
}

struct LevelRow {
    const char* name;
    int channel;
    int section;
    const char* in;
    const char* out;
    bool twoPaths;
    int first; // one path: the channel's index; two: the even channel of the pair
};

class LevelMeters : public ::testing::WithParamInterface<LevelRow>, public DynamicsTest { };

TEST_P(LevelMeters, ShowOneOrTwoPaths)
{
    const LevelRow& row = GetParam();
    // Comes from a channel with another number of paths where it can: 48 has two, so a one-path
    // channel must hide what 48 showed, and 48 itself is reached from 0, which has one.
    show(row.channel == 48 ? 0 : 48);
    show(row.channel);
    selectedChannel& w = window();
    const bool upper = row.section == 1;
    // In the order in left, in right, out left, out right. With one path the inner two remain, the
    // right one for the input and the left one for the output, which is why the checks for hiding
    // look at 0 and 3.
    CMeter* const meters[4] = { upper ? w.gateLevelInMeterL : w.compLevelInMeterL,
        upper ? w.gateLevelInMeterR : w.compLevelInMeterR,
        upper ? w.gateLevelOutMeterL : w.compLevelOutMeterL,
        upper ? w.gateLevelOutMeterR : w.compLevelOutMeterR };
    StateDisplayWidget* marks = upper ? w.gateLRLabel : w.compLRLabel;
    const std::string what = row.name;
    EXPECT_EQ(marks->state(), row.twoPaths ? 1 : 0) << what;
    EXPECT_EQ(!meters[0]->isHidden(), row.twoPaths) << what;
    EXPECT_EQ(!meters[3]->isHidden(), row.twoPaths) << what;
    if (row.twoPaths) {
        expectBound(meters[0], at(row.in, row.first), what + " in left");
        expectBound(meters[1], at(row.in, row.first + 1), what + " in right");
        expectBound(meters[2], at(row.out, row.first), what + " out left");
        expectBound(meters[3], at(row.out, row.first + 1), what + " out right");
    } else {
        expectBound(meters[1], at(row.in, row.first), what + " in");
        expectBound(meters[2], at(row.out, row.first), what + " out");
    }
}

// The upper section's output is the lower section's input: kMeterInPostDYN1 is out in the upper
// input rows and in in the lower ones. For two paths the index is the even channel's, so channel
// 49 expects 48.
const LevelRow kLevels[] = {
    { "Input1Upper", 0, 1, "kMeterInput/kMeterInPostEQ", "kMeterInput/kMeterInPostDYN1", false, 0 },
    { "Input8Lower", 7, 2, "kMeterInput/kMeterInPostDYN1", "kMeterInput/kMeterInPostDYN2", false,
        7 },
    { "StereoInput1RightUpper", 49, 1, "kMeterInput/kMeterInPostEQ", "kMeterInput/kMeterInPostDYN1",
        true, 48 },
    { "StereoInput1LeftLower", 48, 2, "kMeterInput/kMeterInPostDYN1",
        "kMeterInput/kMeterInPostDYN2", true, 48 },
    { "Mix1", 56, 1, "kMeterMix/kMeterOutPostEQ", "kMeterMix/kMeterOutPostDYN", false, 0 },
    { "Matrix8", 79, 1, "kMeterMatrix/kMeterOutPostEQ", "kMeterMatrix/kMeterOutPostDYN", false, 7 },
    { "StereoRight", 81, 1, "kMeterStereo/kMeterOutPostEQ", "kMeterStereo/kMeterOutPostDYN", true,
        0 },
    { "Mono", 82, 1, "kMeterStereo/kMeterOutPostEQ", "kMeterStereo/kMeterOutPostDYN", false, 2 },
};
INSTANTIATE_TEST_SUITE_P(Rows, LevelMeters, ::testing::ValuesIn(kLevels),
    [](const ::testing::TestParamInfo<LevelRow>& info) { return testName(info.param.name); });

// The gain-reduction bars: the gate's for an input's gate, the compressor's otherwise.
TEST_F(DynamicsTest, GainReductionBarsFollowTheProcessor)
{
    const char* const gate = "zt4r_slch_lmt_dyna_gr_on_gate.png";
    const char* const compressor = "zt4r_slch_lmt_dyna_gr_on_comp.png";
    // The gate of input channel 3, at mix 3's index, does not make mix 3's bars the gate's.
    setType(2, 1, kCompressor);
    // The rows build on each other. Input 3 is left at GATE before mix 3 is shown, and both have
    // index 2 in their kind, so a window that read the input's type for the mix would show the
    // wrong bars in the last row.
    const struct {
        int channel;
        int type;
        const char* image;
    } rows[] = { { 2, kGate, gate }, { 2, kDucking, compressor }, { 2, kExpander, compressor },
        { 2, kGate, gate }, { 58, kCompressor, compressor } };
    for (const auto& r : rows) {
        show(r.channel);
        setType(r.channel, 1, r.type);
        for (CMeter* meter : { window().gateCompGRMeterL, window().gateCompGRMeterR })
            EXPECT_EQ(meter->meterImageName(), QLatin1String(r.image))
                << r.channel << " type " << r.type;
    }
}

TEST_F(DynamicsTest, OnlyTheBandPassFilterShowsItsQ)
{
    show(0);
    // Type 2 comes between the others so that the group has to appear and disappear again; each
    // step differs from the one before.
    for (int type : { 2, 0, 2, 1 }) {
        consoleSets(kInputDynamics1, kDynaFilterType, 0, type);
        EXPECT_EQ(!window().filterQGroup->isHidden(), type == 2) << type;
    }
}

// ---- The key-in cue of a locked window ------------------------------------------------------

class LockedDynamicsTest : public DynamicsTest {
protected:
    LockedDynamicsTest()
        : DynamicsTest(selectedChannelAddOn::kAdditionalView)
    {
    }
};

TEST_F(LockedDynamicsTest, NeverShowsTheKeyInCue)
{
    // Gates, whose filter group shows the cue in a window that is not locked.
    setType(0, 1, kGate);
    setType(3, 1, kDucking);
    // Passes through gates and other kinds and ends on channel 0, which the type changes below
    // need to have on display.
    for (int channel : { 0, 56, 3, 48, 0 }) {
        show(channel);
        EXPECT_TRUE(window().gateCue->isHidden()) << channel;
    }
    setType(0, 1, kCompressor);
    setType(0, 1, kGate);
    // The filter group is back, so the type does call for the key-in controls. The cue staying
    // hidden below is then due to the locked window and not to the type.
    EXPECT_FALSE(window().gateFilterGroup->isHidden());
    EXPECT_TRUE(window().gateCue->isHidden());
}

// ---- Pictures -------------------------------------------------------------------------------

class DynamicsScreens : public DynamicsTest { };

// Each type is set before its channel is shown, so the pictures catch the section as a channel
// switch builds it. The checks before the first two pictures make sure that the wanted section is
// in them.
TEST_F(DynamicsScreens, CompressorOnDynamics1AndDeEsserOnDynamics2)
{
    bind();
    showWindow();
    setType(0, 1, kCompressor);
    setOn(0, 1, 1);
    show(0);
    EXPECT_EQ(window().gateTypePopup->entryText(window().gateTypePopup->currentSelection()),
        QLatin1String("COMPRESSOR"));
    shoot(window(), QStringLiteral("dynamics1_COMPRESSOR"));

    setType(48, 2, kDeEsser);
    setOn(48, 2, 1);
    show(48);
    EXPECT_FALSE(window().compKeyInDeEsser->isHidden());
    shoot(window(), QStringLiteral("dynamics2_DE-ESSER"));

    setType(58, 1, kCompanderH);
    show(58);
    shoot(window(), QStringLiteral("dynamics1_mix3_COMPANDER-H"));
}

} // namespace
} // namespace zt4r::test
