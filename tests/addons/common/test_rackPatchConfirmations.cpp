// The rack patch questions over the real model: when each of the six asks, its exact text, the
// destination of an output entry, the answers and the window that withdraws the question.
#include "BoxAnswerer.h"
#include "CPopup.h"
#include "CSearchablePopup.h"
#include "ConsoleTestSupport.h"
#include "RackPatchConfirmations.h"

#include <vector>

namespace zt4r::test {
namespace {

// The rack slot withdraws its questions when its mount type changes.
class ClosingSlot : public QWidget {
    Q_OBJECT
signals:
    // Emitted by the answers test while a question is open. A confirmation given the slot must
    // then end its question as cancelled.
    void closePatchConfirmDialog();
};

// The enumerator values index kKindNames, so both lists must keep the same order.
enum class Kind { GeqOut, Vari15Out, GeqIn, Vari15In, EffectIn, EffectOut };

struct Write {
    const char* address; // without channel code
    short channel;
    int value;
};

// One question case. The source and side fields set up the rack asked about, while previous and
// chosen are the two menu entries passed to confirm(), with 0 standing for NONE.
struct Row {
    const char* name;
    Kind kind;
    bool p5;
    bool p13;
    // Outputs: the search's source value; inputs: the rack of the pop-up (input 1, or input 2
    // when side is 1).
    int source;
    int side;
    int previous;
    int chosen;
    std::vector<Write> model; // written before the question
    const char* text; // nullptr: nothing is asked
};

constexpr const char* kMount = "kRackMount/kRackMountType";
constexpr const char* kRackIn1 = "kPatchOutRackSrc/kRackIn1";
constexpr const char* kRackIn2 = "kPatchOutRackSrc/kRackIn2";
constexpr const char* kInsertInput = "kPatchInInsertInput/kPatchIn";
constexpr const char* kInsertStereo = "kPatchInInsertStereo/kPatchIn";
constexpr const char* kInputPatch = "kPatchInInput/kPatchIn";

class RackQuestionTest : public LinkedConsole {
protected:
    RackQuestionTest()
        : m_search(&m_slot)
    {
    }

    // With only 5 set, the rows expect a question for every change, even from or to NONE. With
    // only 13 set, a change to NONE or from NONE to a free place passes silently, and with both
    // off nothing is asked.
    void preferences(bool p5, bool p13)
    {
        m_prefs.set(5, p5 ? 1 : 0);
        m_prefs.set(13, p13 ? 1 : 0);
    }
    // Sets one model value by its directory name. An ASSERT that fails here leaves only this
    // helper, so the test body still runs on after it.
    void write(const Write& w)
    {
        // The entry with a null name ends the table. Resolving fills element and parameter in
        // place, and an element still 0 afterwards is treated as an unknown name.
        IMemAPI::TSymbolicAddress table[] = { { w.address, 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
        ASSERT_EQ(api()->MAPI_resolveAddressTable(table), S_OK);
        ASSERT_NE(table[0].element, 0) << w.address;
        api()->MAPI_setValue(
            short(table[0].element), short(table[0].parameter), w.channel, w.value, 2047, 0);
    }
    // Builds the confirmation of the given kind. Output kinds read the source from m_search, input
    // kinds read the rack from m_popup, and both are prepared for every kind so that the switch
    // only has to pick the class. The two effect classes take the slot last, the four GEQ ones
    // take it second.
    NS_Utilities::IConfirmUserAction* make(Kind kind, int source, int side)
    {
        using namespace NSPatchCommon;
        m_search.setSourceValue(uchar(source));
        m_popup.setNamedAddress(
            QStringLiteral("FE") + QString::fromLatin1(side ? kRackIn2 : kRackIn1));
        // For the input kinds the source is the zero-based rack, used here as the channel: 4 binds
        // the pop-up to rack 5.
        api()->MAPI_connectProxy(&m_popup, source);
        switch (kind) {
        case Kind::GeqOut:
            return new GEQPatchIConfirmUserAction(api(), &m_slot, &m_search);
        case Kind::Vari15Out:
            return new Vari15GEQPatchInsertOutConfirmUserAction(api(), &m_slot, &m_search);
        case Kind::GeqIn:
            return new GEQPatchInsInConfirmUserAction(api(), &m_slot, &m_popup);
        case Kind::Vari15In:
            return new Vari15GEQPatchInsertInputConfirmUserAction(api(), &m_slot, &m_popup);
        case Kind::EffectIn:
            return new EffectInPatchConfirm(api(), &m_popup, &m_slot);
        case Kind::EffectOut:
            return new EffectOutPatchConfirm(api(), &m_search, &m_slot);
        }
        return nullptr;
    }

    // Declared first because the two members below take its address when they are constructed.
    // Reverse destruction also means they go before it does.
    ClosingSlot m_slot; // parent of every confirmation made here
    CSearchablePopup m_search;
    CPopup m_popup { &m_slot };
};

class RackQuestionTable : public RackQuestionTest, public ::testing::WithParamInterface<Row> { };

// The rows with a text check the count and the wording of the box, and that Yes returns S_OK.
TEST_P(RackQuestionTable, AsksWithItsTextAndYesLetsTheChangeGoOn)
{
    const Row& row = GetParam();
    preferences(row.p5, row.p13);
    for (const Write& w : row.model)
        write(w);
    auto* confirmation = make(row.kind, row.source, row.side);
    // Has to exist before confirm() is called, since confirm() returns only once the question has
    // been answered.
    BoxAnswerer answerer(clickYes);
    EXPECT_EQ(confirmation->confirm(0, row.previous, row.chosen), S_OK);
    // An unasked change returns S_OK just as an accepted one does, so only the count of boxes
    // shown tells the two apart.
    if (!row.text) {
        EXPECT_EQ(answerer.shown, 0) << answerer.text.toStdString();
        return;
    }
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_EQ(answerer.text, QString::fromUtf8(row.text));
}

// Output sources count two per rack: 8 is rack 5 L, 9 is rack 5 R and 14 belongs to rack 8. The
// values written to the insert and input patches count the same way from 105, so 106 is RACK1B,
// 110 is 105 + 5 or RACK3B, and 119 is 105 + 14 or RACK8L(A). Channels are zero-based, so channel
// 1 is CH2. Among the GEQ input sources 79 is INS CH1, which makes 90 INS CH12.
const Row kRows[] = {
    // 31-band GEQ of rack 1 (source 0) to inserts; entry 57 is CH 1's insert.
    { "GeqOutBothOff", Kind::GeqOut, false, false, 0, 0, 57, 58, { { kInsertInput, 1, 106 } },
        nullptr },
    { "GeqOutFromNoneToAFreeInsert", Kind::GeqOut, false, true, 0, 0, 0, 57, {}, nullptr },
    { "GeqOutFromNoneToAFedInsert", Kind::GeqOut, false, true, 0, 0, 0, 58,
        { { kInsertInput, 1, 106 } },
        "Change patch?\n[GEQ1] : NONE -> INS CH2\n\nRACK1B is already patched to INS IN CH2" },
    { "GeqOutMoved", Kind::GeqOut, false, true, 0, 0, 57, 59, {},
        "Change patch?\n[GEQ1] : INS CH1 -> INS CH3" },
    { "GeqOutToNone", Kind::GeqOut, false, true, 0, 0, 57, 0, {}, nullptr },
    { "GeqOutEveryChange", Kind::GeqOut, true, false, 0, 0, 57, 0, {},
        "Change patch?\n[GEQ1] : INS CH1 -> NONE" },
    { "GeqOutOfRack8ToAFedStereoInsert", Kind::GeqOut, false, true, 14, 0, 0, 129,
        { { kInsertStereo, 0, 119 } },
        "Change patch?\n[GEQ8] : NONE -> INS STL\n\nRACK8L(A) is already patched to INS IN STL" },
    { "Vari15OutOfBToAFedInsert", Kind::Vari15Out, false, true, 3, 0, 0, 57,
        { { kInsertInput, 0, 105 } },
        "Change patch?\n[GEQ2] : NONE -> INS CH1\n\nRACK1A is already patched to INS IN CH1" },
    { "Vari15OutFromNoneToAFreeInsert", Kind::Vari15Out, false, true, 3, 0, 0, 57, {}, nullptr },
    // GEQ inputs: the source another GEQ input already takes.
    { "GeqInBothOff", Kind::GeqIn, false, false, 0, 0, 80, 81, {}, nullptr },
    { "GeqInFromNoneToAFreeSource", Kind::GeqIn, false, true, 0, 0, 0, 79, { { kMount, 0, 1 } },
        nullptr },
    { "GeqInReplaced", Kind::GeqIn, false, true, 0, 0, 80, 81, { { kMount, 0, 1 } },
        "Change patch?\n[GEQ1] : INS CH2 -> INS CH3" },
    { "GeqInToNone", Kind::GeqIn, false, true, 0, 0, 80, 0, {}, nullptr },
    { "GeqInEveryChange", Kind::GeqIn, true, false, 0, 0, 0, 79, {},
        "Change patch?\n[GEQ1] : NONE -> INS CH1" },
    { "Vari15InToASourceThatInput2OfAnotherGeqTakes", Kind::Vari15In, false, true, 2, 0, 0, 90,
        { { kMount, 2, 2 }, { kMount, 3, 2 }, { kRackIn2, 3, 90 } },
        "Change patch?\n[GEQ3] : NONE -> INS CH12\n\nRACK4B is already patched to INS OUT CH12" },
    { "Vari15InToASourceThatABlankRackTakes", Kind::Vari15In, false, true, 2, 0, 0, 90,
        { { kMount, 2, 2 }, { kMount, 3, 0 }, { kRackIn2, 3, 90 } }, nullptr },
    { "GeqInToAMixBusThatAnEffectTakes", Kind::GeqIn, false, true, 0, 0, 0, 127,
        { { kMount, 0, 1 }, { kMount, 4, 3 }, { kRackIn1, 4, 127 } }, nullptr },
    { "GeqInOutsideTheSharedSources", Kind::GeqIn, false, true, 0, 0, 0, 5,
        { { kMount, 0, 1 }, { kMount, 1, 1 }, { kRackIn1, 1, 5 } }, nullptr },
    // Effect inputs of rack 5: asked by what the bound parameter holds.
    { "EffectInOfAnUnpatchedInput", Kind::EffectIn, false, true, 4, 0, 0, 1, { { kRackIn1, 4, 0 } },
        nullptr },
    { "EffectInChangesAPatchedInput", Kind::EffectIn, false, true, 4, 1, 1, 2,
        { { kRackIn2, 4, 1 } }, "Change patch?\n[RACKIN 5R] : MIX1 -> MIX2" },
    { "EffectInToNoneNeverAsks", Kind::EffectIn, false, true, 4, 0, 1, 0, { { kRackIn1, 4, 1 } },
        nullptr },
    { "EffectInEveryChange", Kind::EffectIn, true, false, 4, 0, 0, 1, { { kRackIn1, 4, 0 } },
        "Change patch?\n[RACKIN 5L] : NONE -> MIX1" },
    // Effect outputs of rack 5 (sources 8 and 9), also to the input patches.
    { "EffectOutOfRFromNoneToAFreePatch", Kind::EffectOut, false, true, 9, 0, 0, 1, {}, nullptr },
    { "EffectOutOfRMoved", Kind::EffectOut, false, true, 9, 0, 1, 2, {},
        "Change patch?\n[RACKOUT 5R] : CH1 -> CH2\n\nYes to cancel the current RACKOUT 5R "
        "patches." },
    { "EffectOutToAFedPatch", Kind::EffectOut, false, true, 8, 0, 0, 3, { { kInputPatch, 2, 110 } },
        "Change patch?\n[RACKOUT 5L] : NONE -> CH3\n\nRACK3B is already patched to CH3.\n\nYes "
        "to cancel the current RACKOUT 5L patches." },
    { "EffectOutToNoneNeverAsks", Kind::EffectOut, false, true, 8, 0, 1, 0, {}, nullptr },
    { "EffectOutEveryChangeToNone", Kind::EffectOut, true, false, 8, 0, 1, 0, {},
        "Change patch?\n[RACKOUT 5L] : CH1 -> NONE\n\nYes to cancel the current RACKOUT 5L "
        "patches." },
    { "EffectOutOfAGeqRackHasNoName", Kind::EffectOut, true, false, 3, 0, 0, 1, {},
        "Change patch?\n[] : NONE -> CH1\n\nYes to cancel the current  patches." },
    { "EffectOutBothOff", Kind::EffectOut, false, false, 8, 0, 1, 2, {}, nullptr },
};

// The row name becomes part of the test name, and GoogleTest needs those to be unique, so no two
// rows may share one.
INSTANTIATE_TEST_SUITE_P(Rows, RackQuestionTable, ::testing::ValuesIn(kRows),
    [](const ::testing::TestParamInfo<Row>& info) { return testName(info.param.name); });

// Checks both ends of each block of entries. Within a block the channel is the entry less the
// block's first entry, so 104 in the block from 57 gives channel 47. Entry 0 and entries past 131
// have no destination, shown by element 0.
TEST(RackDestination, EntriesNameTheParameterThatHoldsTheirSource)
{
    struct {
        int entry;
        short element;
        short channel;
    } const cases[] = { { 0, 0, 0 }, { 1, 138, 0 }, { 56, 138, 55 }, { 57, 139, 0 },
        { 104, 139, 47 }, { 105, 140, 0 }, { 120, 140, 15 }, { 121, 141, 0 }, { 128, 141, 7 },
        { 129, 142, 0 }, { 131, 142, 2 }, { 132, 0, 0 } };
    for (const auto& c : cases) {
        const NSPatchCommon::RackDestination d = NSPatchCommon::rackDestination(c.entry);
        EXPECT_EQ(d.element, c.element) << c.entry;
        // Without an element the channel means nothing, so it is not compared.
        if (c.element) {
            EXPECT_EQ(d.channel, c.channel) << c.entry;
        }
    }
}

TEST_F(RackQuestionTest, WithoutModelOrPreferencesEveryChangeGoesOn)
{
    // Rejecting makes an unexpected question return a cancelled result instead of leaving the test
    // waiting for an answer.
    BoxAnswerer answerer([](QMessageBox* box) { box->reject(); });
    NSPatchCommon::GEQPatchIConfirmUserAction none(nullptr, &m_slot, &m_search);
    EXPECT_EQ(none.confirm(0, 57, 58), S_OK);
    NSPatchCommon::EffectInPatchConfirm noneIn(nullptr, &m_popup, nullptr);
    EXPECT_EQ(noneIn.confirm(0, 1, 2), S_OK);
    ModelHolder unassociated; // a model without preferences
    NSPatchCommon::EffectOutPatchConfirm noPrefs(unassociated.api(), &m_search, nullptr);
    EXPECT_EQ(noPrefs.confirm(0, 1, 2), S_OK);
    EXPECT_EQ(answerer.shown, 0);
}

struct AnswerRow {
    const char* name;
    Kind kind;
    int key; // 0: the slot withdraws the question
    LONG result;
};

class RackQuestionAnswers : public RackQuestionTest,
                            public ::testing::WithParamInterface<AnswerRow> { };

// Only Yes lets the change go on; No, Enter, Escape and the slot closing the question cancel
// it, and the pop-up then writes nothing.
TEST_P(RackQuestionAnswers, OnlyYesLetsTheChangeGoOn)
{
    const AnswerRow& row = GetParam();
    // Preference 5 makes each of the six kinds ask for the change from entry 0 to entry 1 used
    // below.
    preferences(true, false);
    m_slot.show();
    auto* confirmation = make(row.kind, 4, 0);
    // Runs while confirm() is waiting. With key 0 the box gets no answer at all, so only the
    // slot's signal can end the question.
    BoxAnswerer answerer([&](QMessageBox* box) {
        if (row.key)
            press(box, row.key);
        else
            emit m_slot.closePatchConfirmDialog();
    });
    EXPECT_EQ(confirmation->confirm(0, 0, 1), row.result);
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_EQ(answerer.caption, QStringLiteral("Confirmation"));
    // The ampersand that marks a button's shortcut letter is removed, so the check holds with or
    // without one.
    EXPECT_EQ(answerer.defaultButton.remove(QLatin1Char('&')), QStringLiteral("No"));
    // The open state must be cleared however the question ended, by an answer or by the slot.
    EXPECT_FALSE(NSPatchCommon::confirmDialogOpen());
}

constexpr Kind kAllKinds[] = { Kind::GeqOut, Kind::Vari15Out, Kind::GeqIn, Kind::Vari15In,
    Kind::EffectIn, Kind::EffectOut };
// Indexed by the integer value of Kind, so the order has to follow the enumerators.
const char* const kKindNames[]
    = { "GeqOut", "Vari15Out", "GeqIn", "Vari15In", "EffectIn", "EffectOut" };

// Crosses the four answers with the six kinds into 24 rows. The GeqOut in the answers is
// overwritten for each kind.
std::vector<AnswerRow> answerRows()
{
    const AnswerRow answers[] = { { "Yes", Kind::GeqOut, Qt::Key_Y, S_OK },
        { "Enter", Kind::GeqOut, Qt::Key_Return, E_FAIL },
        { "Escape", Kind::GeqOut, Qt::Key_Escape, E_FAIL }, { "Closer", Kind::GeqOut, 0, E_FAIL } };
    std::vector<AnswerRow> rows;
    for (Kind kind : kAllKinds) {
        // Taken by value, because the kind is changed in the copy and the answers array is const.
        for (AnswerRow a : answers) {
            a.kind = kind;
            rows.push_back(a);
        }
    }
    return rows;
}

// Joins the kind and the answer, as in GeqOutYes, which keeps the 24 names distinct.
INSTANTIATE_TEST_SUITE_P(Answers, RackQuestionAnswers, ::testing::ValuesIn(answerRows()),
    [](const ::testing::TestParamInfo<AnswerRow>& info) {
        return std::string(kKindNames[int(info.param.kind)]) + info.param.name;
    });

} // namespace
} // namespace zt4r::test

#include "test_rackPatchConfirmations.moc"
