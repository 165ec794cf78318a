// The patch questions over the real model: when they ask, what they say, the keys of the box
// and the answers that let a change go on.
#include "CPopup.h"
#include "CSearchablePopup.h"
#include "ConsoleTestSupport.h"
#include "BoxAnswerer.h"
#include "NSPatchCommon.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace zt4r::test {
namespace {

// A window that withdraws open questions, as the Selected Channel window does when it changes
// its channel.
class ClosingWindow : public QWidget {
    Q_OBJECT
signals:
    // Emitted while a box is open, this has to end the question with E_FAIL, as a No would.
    void closePatchConfirmDialog();
};

// Selects in make() which confirmation class is built, and with it whether the source is read from
// the searchable pop-up or from the plain one.
enum class Kind { OutPatch, DirectOut, InsertOut, InsertIn, InPatch };

// One question: the preferences, what is patched now, what is chosen, and optionally another
// source that already feeds the chosen port.
struct Row {
    const char* name;
    Kind kind;
    // Preference 5 asks at a change even when nothing is replaced, such as from NONE to a free
    // port.
    bool p5;
    // Preference 13 alone asks when a patch would be lost. For outputs that is a source leaving
    // its port or, with exceptions for direct outs, a port that is already fed; for inputs it is
    // one source replacing another, not a change from or to NONE.
    bool p13;
    int source; // the searchable pop-up's source; for InPatch the pop-up's channel
    // 0 stands for NONE in both current and chosen, and real ports count from 1.
    int current;
    int chosen;
    const char* otherPort; // a port parameter holding otherValue before the question
    // Picks the port among those sharing a parameter name, counted from 0: kOmniOut with channel 1
    // is OMNI 2.
    short otherChannel;
    // The source stored in that port, in a numbering different from that of the source field: 3
    // reads back as MIX3, 25 as ST L, 32 as DIR CH2 and 80 as INS CH2.
    int otherValue;
    const char* text; // nullptr: nothing is asked
};

class PatchQuestionTest : public LinkedConsole {
protected:
    PatchQuestionTest()
        : m_search(&m_window)
    {
        // This gives the pop-up its parameter but no channel; make() adds the channel through
        // MAPI_connectProxy().
        m_popup.setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn"));
    }

    void preferences(bool p5, bool p13)
    {
        m_prefs.set(5, p5 ? 1 : 0);
        m_prefs.set(13, p13 ? 1 : 0);
    }
    // A failed ASSERT in here leaves this helper alone; the calling test goes on with the port not
    // set.
    void setName(const char* name, short channel, int value)
    {
        // The entry with the null name ends the table. The 0xFFFF values are placeholders that the
        // resolving call replaces with the real element and parameter.
        IMemAPI::TSymbolicAddress table[] = { { name, 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
        ASSERT_EQ(api()->MAPI_resolveAddressTable(table), S_OK);
        ASSERT_NE(table[0].element, 0) << name;
        api()->MAPI_setValue(
            short(table[0].element), short(table[0].parameter), channel, value, 2047, 0);
    }
    std::unique_ptr<NS_Utilities::IConfirmUserAction> make(Kind kind, int source)
    {
        using namespace NSPatchCommon;
        // The source passes through uchar, so a row's source has to lie within 0 to 255.
        m_search.setSourceValue(uchar(source));
        switch (kind) {
        case Kind::OutPatch:
            return std::make_unique<OutPatchIConfirmUserAction>(api(), &m_window, &m_search);
        case Kind::DirectOut:
            return std::make_unique<DirectOutIConfirmUserAction>(api(), &m_window, &m_search);
        case Kind::InsertOut:
            return std::make_unique<InsertOutIConfirmUserAction>(api(), &m_window, &m_search);
        case Kind::InsertIn:
            return std::make_unique<InsertInIConfirmUserAction>(api(), &m_window, &m_search);
        case Kind::InPatch:
            // For the input patch the source is a channel, and it reaches the confirmation by way
            // of the pop-up's connection, not through the searchable pop-up.
            api()->MAPI_connectProxy(&m_popup, source);
            return std::make_unique<InPatchIConfirmUserAction>(api(), &m_window, &m_popup);
        }
        // Reached only by a value outside the enumeration, since each kind returns from its case.
        return nullptr;
    }

    // Declared before m_search, which takes its address in the constructor; members are built in
    // this order and destroyed in reverse.
    ClosingWindow m_window;
    CSearchablePopup m_search;
    CPopup m_popup;
};

class PatchQuestionTable : public PatchQuestionTest, public ::testing::WithParamInterface<Row> { };

TEST_P(PatchQuestionTable, AsksWithItsTextAndYesLetsTheChangeGoOn)
{
    const Row& row = GetParam();
    preferences(row.p5, row.p13);
    if (row.otherPort)
        setName(row.otherPort, row.otherChannel, row.otherValue);
    // The input patch question looks up the present source in the model, so it has to be written
    // there first. The other kinds get it through confirm() alone.
    if (row.kind == Kind::InPatch)
        setName("kPatchInInput/kPatchIn", short(row.source), row.current);
    auto confirmation = make(row.kind, row.source);
    // Has to exist before confirm() is called, because confirm() does not return until its box has
    // been answered.
    BoxAnswerer answerer(clickYes);
    // S_OK comes back both when nothing is asked and when Yes is clicked, so the number of boxes
    // shown is what tells the two apart.
    EXPECT_EQ(confirmation->confirm(0, row.current, row.chosen), S_OK);
    if (!row.text) {
        EXPECT_EQ(answerer.shown, 0);
        return;
    }
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_EQ(answerer.text, QString::fromUtf8(row.text));
}

constexpr const char* kOmni2 = "kPatchOutOmniOutSrc/kOmniOut";
// The number in the name is the output within a slot and the channel is the slot, from 0:
// kSlotOut16 with channel 2 is SLOT3-16.
constexpr const char* kSlotOut1 = "kPatchOutSlotOutSrc/kSlotOut1";
constexpr const char* kSlotOut8 = "kPatchOutSlotOutSrc/kSlotOut8";
constexpr const char* kSlotOut16 = "kPatchOutSlotOutSrc/kSlotOut16";
// The rack is the channel and the side is in the name, so channel 0 gives RACK1B and channel 1
// gives RACK2B.
constexpr const char* kRackIn2 = "kPatchOutRackSrc/kRackIn2";
// One parameter serves both sides, and channel 1 is the right one, 2TROUT R.
constexpr const char* k2TrOut = "kPatchOutD2trSrc/kD2trOut";

// Output ports run on from group to group: 1 is OMNI 1, 17 is SLOT1-1, 64 is SLOT3-16, 66 is
// RACK1B, 68 is RACK2B and 82 is 2TROUT R. A number past the table, such as 90, still asks but
// with an empty name. Insert outs use the input numbering instead, where 57 is SLOT1-1, 64 is
// SLOT1-8 and 108 is RACK2B. Sources count from 0: 56 is MIX 1, 72 MATRIX1, 80 ST L and 82
// MONO(C).
const Row kRows[] = {
    // Output patch: MIX 1 (56) between output ports.
    { "OutBothOff", Kind::OutPatch, false, false, 56, 1, 2, kOmni2, 1, 3, nullptr },
    { "OutMoveToAFreePort", Kind::OutPatch, false, true, 56, 1, 2, nullptr, 0, 0,
        "Change patch?\n[MIX 1] : OMNI 1 -> OMNI 2\n\nYes to cancel the current MIX 1 output "
        "patches." },
    { "OutMoveToAFedPort", Kind::OutPatch, false, true, 56, 1, 2, kOmni2, 1, 3,
        "Change patch?\n[MIX 1] : OMNI 1 -> OMNI 2\n\nMIX3 is already patched to OMNI 2.\n\n"
        "Yes to cancel the current MIX 1 output patches." },
    { "OutFromNoneToAFreePort", Kind::OutPatch, false, true, 56, 0, 2, nullptr, 0, 0, nullptr },
    { "OutFromNoneToAFedPort", Kind::OutPatch, false, true, 56, 0, 2, kOmni2, 1, 3,
        "Change patch?\n[MIX 1] : NONE -> OMNI 2\n\nMIX3 is already patched to OMNI 2.\n\nYes "
        "to cancel the current MIX 1 output patches." },
    { "OutToNone", Kind::OutPatch, false, true, 56, 3, 0, nullptr, 0, 0,
        "Change patch?\n[MIX 1] : OMNI 3 -> NONE\n\nYes to cancel the current MIX 1 output "
        "patches." },
    { "OutEveryChange", Kind::OutPatch, true, false, 56, 0, 2, nullptr, 0, 0,
        "Change patch?\n[MIX 1] : NONE -> OMNI 2\n\nYes to cancel the current MIX 1 output "
        "patches." },
    { "OutSlot16OfSlot3", Kind::OutPatch, false, true, 82, 0, 64, kSlotOut16, 2, 25,
        "Change patch?\n[MONO(C)] : NONE -> SLOT3-16\n\nST L is already patched to SLOT3-16."
        "\n\nYes to cancel the current MONO(C) output patches." },
    { "OutMonitorSource", Kind::OutPatch, false, true, 84, 1, 2, nullptr, 0, 0,
        "Change patch?\n[MONITOR R] : OMNI 1 -> OMNI 2\n\nYes to cancel the current MONITOR R "
        "output patches." },
    { "OutUnnamedSource", Kind::OutPatch, false, true, 90, 1, 2, nullptr, 0, 0,
        "Change patch?\n[] : OMNI 1 -> OMNI 2\n\nYes to cancel the current  output patches." },
    { "OutBothOnFromNoneToAFreePort", Kind::OutPatch, true, true, 56, 0, 2, nullptr, 0, 0,
        "Change patch?\n[MIX 1] : NONE -> OMNI 2\n\nYes to cancel the current MIX 1 output "
        "patches." },
    { "OutToAFedRack", Kind::OutPatch, false, true, 72, 0, 66, kRackIn2, 0, 26,
        "Change patch?\n[MATRIX1] : NONE -> RACK1B\n\nST R is already patched to RACK1B.\n\n"
        "Yes to cancel the current MATRIX1 output patches." },
    { "OutToAFed2TrOutR", Kind::OutPatch, false, true, 80, 0, 82, k2TrOut, 1, 1,
        "Change patch?\n[ST L] : NONE -> 2TROUT R\n\nMIX1 is already patched to 2TROUT R.\n\n"
        "Yes to cancel the current ST L output patches." },
    { "OutToAPortOutsideTheTable", Kind::OutPatch, false, true, 56, 1, 90, nullptr, 0, 0,
        "Change patch?\n[MIX 1] : OMNI 1 -> \n\nYes to cancel the current MIX 1 output "
        "patches." },
    // Direct out of CH 1 (0): the other source is read for OMNI and slot outputs only.
    { "DirectToAFedSlot", Kind::DirectOut, false, true, 0, 0, 17, kSlotOut1, 0, 32,
        "Change patch?\n[DIR CH 1] : NONE -> SLOT1-1\n\nDIR CH2 is already patched to "
        "SLOT1-1.\n\nYes to cancel the current DIR CH 1 patches." },
    { "DirectFromNoneToARack", Kind::DirectOut, false, true, 0, 0, 68, kRackIn2, 1, 40, nullptr },
    { "DirectFromAPortToARack", Kind::DirectOut, false, true, 0, 3, 68, kRackIn2, 1, 40,
        "Change patch?\n[DIR CH 1] : OMNI 3 -> RACK2B\n\nYes to cancel the current DIR CH 1 "
        "patches." },
    { "DirectToTheLastFedSlot", Kind::DirectOut, false, true, 31, 0, 64, kSlotOut16, 2, 31,
        "Change patch?\n[DIR CH32] : NONE -> SLOT3-16\n\nDIR CH1 is already patched to "
        "SLOT3-16.\n\nYes to cancel the current DIR CH32 patches." },
    { "DirectToNone", Kind::DirectOut, false, true, 0, 3, 0, nullptr, 0, 0,
        "Change patch?\n[DIR CH 1] : OMNI 3 -> NONE\n\nYes to cancel the current DIR CH 1 "
        "patches." },
    { "DirectEveryChange", Kind::DirectOut, true, false, 0, 0, 68, kRackIn2, 1, 40,
        "Change patch?\n[DIR CH 1] : NONE -> RACK2B\n\nYes to cancel the current DIR CH 1 "
        "patches." },
    { "DirectBothOff", Kind::DirectOut, false, false, 0, 3, 17, kSlotOut1, 0, 32, nullptr },
    // Insert out of CH 1, numbered as the input sources.
    { "InsertOutToAFedSlot", Kind::InsertOut, false, true, 0, 0, 64, kSlotOut8, 0, 80,
        "Change patch?\n[INS CH 1] : NONE -> SLOT1-8\n\nINS CH2 is already patched to "
        "SLOT1-8.\n\nYes to cancel the current INS CH 1 patches." },
    { "InsertOutToAFedRack", Kind::InsertOut, false, true, 0, 0, 108, kRackIn2, 1, 1,
        "Change patch?\n[INS CH 1] : NONE -> RACK2B\n\nMIX1 is already patched to RACK2B.\n\n"
        "Yes to cancel the current INS CH 1 patches." },
    { "InsertOutFromNoneToAFreeSlot", Kind::InsertOut, false, true, 0, 0, 57, nullptr, 0, 0,
        nullptr },
    { "InsertOutFromASlotToAFreeSlot", Kind::InsertOut, false, true, 0, 57, 58, nullptr, 0, 0,
        "Change patch?\n[INS CH 1] : SLOT1-1 -> SLOT1-2\n\nYes to cancel the current INS CH 1 "
        "patches." },
    { "InsertOutEveryChange", Kind::InsertOut, true, false, 0, 0, 57, nullptr, 0, 0,
        "Change patch?\n[INS CH 1] : NONE -> SLOT1-1\n\nYes to cancel the current INS CH 1 "
        "patches." },
    { "InsertOutToAnInputIsNoPort", Kind::InsertOut, false, true, 0, 0, 5, kSlotOut1, 0, 32,
        nullptr },
    // Insert in of MIX 1.
    { "InsertInReplaced", Kind::InsertIn, false, true, 56, 5, 6, nullptr, 0, 0,
        "Change patch?\n[INS MIX 1] : IN 5 -> IN 6" },
    { "InsertInFromNone", Kind::InsertIn, false, true, 56, 0, 6, nullptr, 0, 0, nullptr },
    { "InsertInToNone", Kind::InsertIn, false, true, 56, 5, 0, nullptr, 0, 0, nullptr },
    { "InsertInEveryChange", Kind::InsertIn, true, false, 56, 0, 6, nullptr, 0, 0,
        "Change patch?\n[INS MIX 1] : NONE -> IN 6" },
    { "InsertInBothOnToNone", Kind::InsertIn, true, true, 82, 5, 0, nullptr, 0, 0,
        "Change patch?\n[INS MONO(C)] : IN 5 -> NONE" },
    { "InsertInBothOff", Kind::InsertIn, false, false, 56, 5, 6, nullptr, 0, 0, nullptr },
    // Input patch of CH 4 (3), asked by what the model holds.
    { "InPatchReplaced", Kind::InPatch, false, true, 3, 4, 7, nullptr, 0, 0,
        "Change patch?\n[CH 4] : IN 4 -> IN 7" },
    { "InPatchFromNone", Kind::InPatch, false, true, 3, 0, 7, nullptr, 0, 0, nullptr },
    { "InPatchToNone", Kind::InPatch, false, true, 3, 4, 0, nullptr, 0, 0, nullptr },
    { "InPatchEveryChange", Kind::InPatch, true, false, 3, 4, 0, nullptr, 0, 0,
        "Change patch?\n[CH 4] : IN 4 -> NONE" },
    { "InPatchOfAStereoInput", Kind::InPatch, false, true, 49, 50, 105, nullptr, 0, 0,
        "Change patch?\n[STIN1R] : STIN1R -> RACK1A" },
    { "InPatchBothOff", Kind::InPatch, false, false, 3, 4, 7, nullptr, 0, 0, nullptr },
};

// The row's name becomes part of the test's name, so two rows must not share one.
INSTANTIATE_TEST_SUITE_P(Rows, PatchQuestionTable, ::testing::ValuesIn(kRows),
    [](const ::testing::TestParamInfo<Row>& info) { return testName(info.param.name); });

TEST_F(PatchQuestionTest, WithoutPreferencesEveryChangeGoesOn)
{
    NSPatchCommon::OutPatchIConfirmUserAction none(nullptr, &m_window, &m_search);
    // This answerer would refuse a box, so S_OK together with a count of 0 shows that no box came
    // up for either confirmation.
    BoxAnswerer answerer([](QMessageBox* box) { box->reject(); });
    EXPECT_EQ(none.confirm(0, 1, 2), S_OK);
    ModelHolder unassociated; // a model without preferences
    NSPatchCommon::OutPatchIConfirmUserAction noPrefs(unassociated.api(), &m_window, &m_search);
    EXPECT_EQ(noPrefs.confirm(0, 1, 2), S_OK);
    EXPECT_EQ(answerer.shown, 0);
}

struct KeyRow {
    const char* name;
    int key;
    LONG result;
};

class PatchQuestionKeys : public PatchQuestionTest,
                          public ::testing::WithParamInterface<KeyRow> { };

TEST_P(PatchQuestionKeys, OnlyTheYesKeyLetsTheChangeGoOn)
{
    // With preference 5 on, the change from 1 to 2 is sure to ask, whatever the model holds.
    preferences(true, false);
    auto confirmation = make(Kind::OutPatch, 56);
    m_window.show();
    BoxAnswerer answerer([key = GetParam().key](QMessageBox* box) { press(box, key); });
    EXPECT_EQ(confirmation->confirm(0, 1, 2), GetParam().result);
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_EQ(answerer.caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(answerer.icon, QMessageBox::Question);
    // Enter and Escape must lead to the same button, so that a key pressed in haste keeps the old
    // patch.
    EXPECT_EQ(answerer.defaultButton, answerer.escapeButton);
    // remove() changes the stored text in place, so this has to come after the comparison with the
    // escape button, whose text keeps any ampersand.
    EXPECT_EQ(answerer.defaultButton.remove(QLatin1Char('&')), QStringLiteral("No"));
}

// Enter presses the default button, which is No, and so gives E_FAIL just as Escape does.
INSTANTIATE_TEST_SUITE_P(Keys, PatchQuestionKeys,
    ::testing::Values(KeyRow { "Enter", Qt::Key_Return, E_FAIL },
        KeyRow { "Escape", Qt::Key_Escape, E_FAIL }, KeyRow { "Yes", Qt::Key_Y, S_OK }),
    [](const ::testing::TestParamInfo<KeyRow>& info) { return testName(info.param.name); });

// Every question can be withdrawn by its window, and one whose source or channel moved while
// it was open never lets the change go on.
TEST_F(PatchQuestionTest, AQuestionOvertakenByAChannelChangeIsAnsweredNo)
{
    preferences(true, false);
    for (Kind kind :
        { Kind::OutPatch, Kind::DirectOut, Kind::InsertOut, Kind::InsertIn, Kind::InPatch }) {
        SCOPED_TRACE(int(kind));
        // One confirmation serves both rounds below, which also shows that it can be asked again
        // after a withdrawn question.
        auto confirmation = make(kind, 3);
        {
            // The inner block ends this answerer before the next one is made, so the two do not
            // compete for the same box.
            BoxAnswerer withdrawn(
                [this](QMessageBox*) { emit m_window.closePatchConfirmDialog(); });
            EXPECT_EQ(confirmation->confirm(0, 1, 2), E_FAIL);
            EXPECT_EQ(withdrawn.shown, 1);
            // A withdrawn box must also clear the open state, or later questions would still count
            // as open.
            EXPECT_FALSE(NSPatchCommon::confirmDialogOpen());
        }

        // Source and channel both move from 3 to 4 while the box is open, since four kinds look at
        // the searchable pop-up and the input patch at the other one. Yes is clicked all the same,
        // so the E_FAIL can only come from the move.
        BoxAnswerer moved([this](QMessageBox* box) {
            m_search.setSourceValue(4);
            api()->MAPI_connectProxy(&m_popup, 4);
            clickYes(box);
        });
        EXPECT_EQ(confirmation->confirm(0, 1, 2), E_FAIL);
        EXPECT_EQ(moved.shown, 1);
        // Puts source and channel back to 3, the value the next kind starts from.
        m_search.setSourceValue(3);
        api()->MAPI_connectProxy(&m_popup, 3);
    }
}

TEST_F(PatchQuestionTest, AnOpenQuestionIsKnown)
{
    preferences(true, false);
    auto confirmation = make(Kind::InsertIn, 0);
    // The state is caught inside the answerer, because confirm() returns only after the box has
    // closed.
    bool openWhileShown = false;
    BoxAnswerer answerer([&](QMessageBox* box) {
        openWhileShown = NSPatchCommon::confirmDialogOpen();
        box->reject();
    });
    EXPECT_FALSE(NSPatchCommon::confirmDialogOpen());
    EXPECT_EQ(confirmation->confirm(0, 1, 2), E_FAIL);
    EXPECT_TRUE(openWhileShown);
    EXPECT_FALSE(NSPatchCommon::confirmDialogOpen());
}

// The window that asked is active again afterwards, its focus where it was: its keys (Ctrl+Z)
// work without a click.
TEST_F(PatchQuestionTest, TheWindowHasItsFocusBackAfterTheQuestion)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    // Activation arrives as an event some time after the request, and a field gains focus only in
    // an active window, so both are waited for in this order.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    // Yes and Escape close the box by different routes, and the focus has to come back after
    // either. The second round also starts from what the first one left.
    for (const int key : { int(Qt::Key_Y), int(Qt::Key_Escape) }) {
        SCOPED_TRACE(key);
        BoxAnswerer answer([key](QMessageBox* box) { press(box, key); });
        NSPatchCommon::execConfirmDialog(&window, nullptr, QStringLiteral("Change patch?"));
        EXPECT_EQ(answer.shown, 1);
        // Closing the box does not make the window active at once; the change comes through the
        // event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
        EXPECT_TRUE(field->hasFocus());
    }
}

} // namespace
} // namespace zt4r::test

#include "test_patchConfirmations.moc"
