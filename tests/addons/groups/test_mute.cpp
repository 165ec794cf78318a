// The mute group editor over the real console model linked with the virtual console: its form
// on both frames, binding, the cells of both sections, the masters and safes, clearing a group
// with its question and undo, and the 32-channel frame.
#include "BoxAnswerer.h"
#include "CCursorLabel.h"
#include "CGrid.h"
#include "FormChecks.h"
#include "GroupGridSection.h"
#include "GroupsTestSupport.h"
#include "MuteAddOn.h"
#include "MuteIEditorExtensions.h"
#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// Both the form checks and the plug-in check compare against these facts, so a change to the
// form's size or caption has to be made here as well. The last string holds two object names
// joined by a bar.
const WindowFacts kFacts { "{06D49FCF-8ADF-4313-BD37-FA2237CFA773}", "Mute Group",
    "MuteGroupAssign", "Mute Group", QSize(753, 550),
    // The input grid frame is wider than its scroll view by design.
    "qt_scrollarea_viewport|mutg_in_scroll" };

// Channels count from 0 and groups from 1, so cell (47, 7) of the input grid is inputAssign(47,
// 8). Columns 48 to 55, the stereo inputs, continue the same channel numbering and need no offset.
QString inputAssign(int channel, int group)
{
    return channelAddress(channel, QStringLiteral("kInputMute/kMuteAssign%1").arg(group));
}

// The element and channel of an output column.
QString outputAssign(int column, int group)
{
    // The 27 output columns run over three elements, each counting its own channels from 0:
    // columns 0 to 15 are mix groups, 16 to 23 matrix groups and 24 to 26 stereo groups. Column 19
    // is thus matrix channel 3 and column 26 stereo channel 2.
    const QString parameter = QStringLiteral("/kMuteAssign%1").arg(group);
    if (column < 16)
        return channelAddress(column, QStringLiteral("kMixGroup") + parameter);
    if (column < 24)
        return channelAddress(column - 16, QStringLiteral("kMatrixGroup") + parameter);
    return channelAddress(column - 24, QStringLiteral("kStereoGroup") + parameter);
}

QString master(int group)
{
    // Each master is a channel of one element, so group 3 is found at channel 2.
    return channelAddress(group - 1, QStringLiteral("kSceneMuteMaster/kMuteMaster"));
}

class MuteTest : public GroupWindowTest<MuteAddOn, MuteIEditorExtensions> {
protected:
    CGrid* inputGrid() const { return m_window->mutg_in_cGrid; }
    CGrid* outputGrid() const { return m_window->mutg_out_cGrid; }
};

class MuteFormChecks : public GroupsConsole, public ::testing::WithParamInterface<bool> { };

TEST_P(MuteFormChecks, FormIsSound)
{
    // The parameter is true for the 48-channel frame. The frame is set first so that the form is
    // checked against it.
    setFrame(GetParam());
    expectSoundForm<MuteAddOn>(*api(), QStringLiteral(ZT4R_WINDOW_IMAGES), kFacts);
}

INSTANTIATE_TEST_SUITE_P(Frames, MuteFormChecks, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "On48" : "On32");
    });

TEST_F(MuteTest, PlugInOffersOneKindWithoutMenuEntry)
{
    expectOneKindWithoutMenuEntry<MuteAddOn>(kFacts);
}

TEST_F(MuteTest, BindingMakesOneNotifierPerCellOncePerModel)
{
    open();
    // Eight groups by 56 input and 27 output columns gives 664 notifiers, one for each cell.
    EXPECT_EQ(m_window->notifierCount(), 8 * (56 + 27));
    // The child count is the baseline: binding the same model again, or another one, must not
    // leave extra objects under the window.
    const int children = int(m_window->findChildren<QObject*>().size());
    m_window->setMemAPI(api());
    EXPECT_EQ(m_window->findChildren<QObject*>().size(), children);
    {
        ModelHolder other;
        other.xtnd()->MAPI_setModelVariant(true);
        m_window->setMemAPI(other.api());
        EXPECT_EQ(m_window->notifierCount(), 8 * (56 + 27));
        EXPECT_EQ(m_window->findChildren<QObject*>().size(), children);
        // The window goes back to the fixture's model before the other one is destroyed at the end
        // of this block. The click below then shows that the cells write to the model bound last.
        m_window->setMemAPI(api());
    }
    clickCell(outputGrid(), 20, 6);
    EXPECT_EQ(value(outputAssign(20, 7)), 1);
}

// Column and row are grid positions counted from 0, so the group number in the address is row + 1.
struct CellCase {
    bool input;
    int column;
    int row;
};

class MuteCells : public MuteTest, public ::testing::WithParamInterface<CellCase> { };

TEST_P(MuteCells, ACellWritesItsParameterAndChannel)
{
    open();
    const CellCase c = GetParam();
    CGrid* grid = c.input ? inputGrid() : outputGrid();
    const QString address
        = c.input ? inputAssign(c.column, c.row + 1) : outputAssign(c.column, c.row + 1);
    // The first click sets the assignment and the second takes it away. The console's value is
    // waited for because it need not have arrived when the click returns.
    clickCell(grid, c.column, c.row);
    EXPECT_EQ(value(address), 1) << address.toStdString();
    EXPECT_TRUE(waitUntil([&] { return consoleValue(address) == 1; }));
    clickCell(grid, c.column, c.row);
    EXPECT_EQ(value(address), 0);
}

// The columns lie on the edges of the element ranges, where a wrong offset would show: 15 and 16
// part mix from matrix, 23 and 24 matrix from stereo. No section repeats a column, which keeps the
// generated names, such as Out16Row4, unique.
INSTANTIATE_TEST_SUITE_P(Columns, MuteCells,
    ::testing::Values(CellCase { true, 0, 0 }, CellCase { true, 47, 7 }, CellCase { true, 55, 2 },
        CellCase { false, 0, 0 }, CellCase { false, 15, 3 }, CellCase { false, 16, 4 },
        CellCase { false, 23, 5 }, CellCase { false, 24, 6 }, CellCase { false, 26, 7 }),
    [](const ::testing::TestParamInfo<CellCase>& info) {
        return std::string(info.param.input ? "In" : "Out") + std::to_string(info.param.column)
            + "Row" + std::to_string(info.param.row);
    });

TEST_F(MuteTest, AMatrixAssignmentFromTheConsoleShowsInColumn19)
{
    open();
    setFromConsole(outputAssign(19, 2), 1);
    // Group 2 is row 1. The same position in the input grid belongs to another channel and must
    // stay off.
    EXPECT_TRUE(outputGrid()->isCellOn(19, 1));
    EXPECT_FALSE(inputGrid()->isCellOn(19, 1));
    setFromConsole(outputAssign(19, 2), 0);
    EXPECT_FALSE(outputGrid()->isCellOn(19, 1));
}

TEST_F(MuteTest, AMasterSwitchedInOneSectionShowsInTheOther)
{
    open();
    m_window->mutg_in_mute3_2->click();
    EXPECT_EQ(value(master(3)), 1);
    EXPECT_TRUE(m_window->mutg_out_mute3->isOn());
    // The button is already on through the shared master, so this click switches it off for both
    // sections.
    m_window->mutg_out_mute3->click();
    EXPECT_FALSE(m_window->mutg_in_mute3_2->isOn());
    setFromConsole(master(8), 1);
    EXPECT_TRUE(m_window->mutg_in_mute8_2->isOn());
    EXPECT_TRUE(m_window->mutg_out_mute8->isOn());
}

// True answers the question with Yes; false presses Return, which must leave the assignments
// alone.
class MuteClear : public MuteTest, public ::testing::WithParamInterface<bool> { };

// Clearing group 3 of the input section leaves the output section, the masters and the safes.
TEST_P(MuteClear, TheQuestionNamesTheMasterAndYesClearsThatSectionsRow)
{
    open();
    for (int column : { 1, 30, 52 })
        clickCell(inputGrid(), column, 2);
    // These are the neighbours that clearing must spare: group 2 on an input that is also in group
    // 3, and group 3 on an output, column 18.
    clickCell(inputGrid(), 30, 1);
    clickCell(outputGrid(), 18, 2);
    m_window->mutg_in_mute3_2->click();
    m_window->inputSafeButtons()[30]->click();
    ASSERT_EQ(value(channelAddress(30, QStringLiteral("kMuteSafeInput/kMuteSafeOn"))), 1);
    // Emptying the undo buffers drops the setup clicks, so the undo further down can only take
    // back the clearing.
    api()->MAPI_flushUndoBuffers();
    const bool yes = GetParam();
    // The answerer must exist before the click, since the question is shown and answered while
    // click() runs.
    BoxAnswerer answer([yes](QMessageBox* box) {
        if (yes)
            clickYes(box);
        else
            press(box, Qt::Key_Return);
    });
    m_window->mutg_in_clear3->click();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.caption, "CONFIRMATION");
    EXPECT_EQ(answer.text, "Clear MUTE MASTER 3 Assigns?");
    for (int column : { 1, 30, 52 })
        EXPECT_EQ(value(inputAssign(column, 3)), yes ? 0 : 1) << column;
    EXPECT_EQ(value(inputAssign(30, 2)), 1);
    EXPECT_EQ(value(outputAssign(18, 3)), 1) << "the output section keeps group 3";
    EXPECT_EQ(value(master(3)), 1);
    EXPECT_EQ(value(channelAddress(30, QStringLiteral("kMuteSafeInput/kMuteSafeOn"))), 1);
    if (!yes)
        return;
    // A single undo has to restore all three columns, so the clearing must be recorded as one
    // step, not one per cell.
    api()->MAPI_performUndoRedo(true);
    settle();
    for (int column : { 1, 30, 52 })
        EXPECT_EQ(value(inputAssign(column, 3)), 1) << "one undo brings the row back";
}

INSTANTIATE_TEST_SUITE_P(Answers, MuteClear, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "Yes" : "No");
    });

TEST_F(MuteTest, ClearingAnOutputGroupLeavesTheInputs)
{
    open();
    clickCell(inputGrid(), 4, 4);
    // Column 25 is stereo channel 1 and row 4 is group 5. The question has the same wording for
    // both sections, so only the values tell which one was cleared.
    clickCell(outputGrid(), 25, 4);
    BoxAnswerer answer([](QMessageBox* box) { clickYes(box); });
    m_window->mutg_out_clear5->click();
    EXPECT_EQ(answer.text, "Clear MUTE MASTER 5 Assigns?");
    EXPECT_EQ(value(outputAssign(25, 5)), 0);
    EXPECT_EQ(value(inputAssign(4, 5)), 1);
}

TEST_F(MuteTest, SafeButtonsAreBoundInColumnOrder)
{
    open();
    // A button's index in the list is its grid column, although the object names start a new count
    // at column 48.
    const QList<COnOffButton*>& in = m_window->inputSafeButtons();
    ASSERT_EQ(in.size(), 56);
    EXPECT_EQ(in[0]->objectName(), "mutg_in_safe_1");
    EXPECT_EQ(in[48]->objectName(), "mutg_in_safe_1L");
    in[55]->click();
    EXPECT_EQ(value(channelAddress(55, QStringLiteral("kMuteSafeInput/kMuteSafeOn"))), 1);
    const QList<COnOffButton*>& out = m_window->outputSafeButtons();
    ASSERT_EQ(out.size(), 27);
    out[20]->click(); // matrix 5
    EXPECT_EQ(value(channelAddress(4, QStringLiteral("kMuteSafeMatrix/kMuteSafeOn"))), 1);
    // Stereo channel 2 is column 24 + 2 = 26, the last button.
    setFromConsole(channelAddress(2, QStringLiteral("kMuteSafeStereo/kMuteSafeOn")), 1);
    EXPECT_TRUE(out[26]->isOn());
    // The headers follow the cursor.
    hoverCell(outputGrid(), 26, 7);
    EXPECT_EQ(m_window->outputSection()->channelHeader()->currentCell(), 26);
    EXPECT_EQ(m_window->outputSection()->groupHeader()->currentCell(), 7);
    // The value -1 means no current cell: hovering over one section leaves the other's header
    // unmarked.
    EXPECT_EQ(m_window->inputSection()->channelHeader()->currentCell(), -1);
}

TEST_F(MuteTest, On32ChannelsInputs33To48AreDisabledAndTheStereoInputsWork)
{
    open(false);
    // Columns 32 and 47 are the first and last inputs the smaller frame lacks. The stereo inputs
    // keep columns 48 to 55 there and do not move up.
    for (int column : { 32, 47 }) {
        clickCell(inputGrid(), column, 0);
        EXPECT_EQ(value(inputAssign(column, 1)), 0) << column;
        EXPECT_FALSE(m_window->inputSafeButtons()[column]->isEnabled());
    }
    EXPECT_TRUE(m_window->inputSafeButtons()[31]->isEnabled());
    for (int column : { 48, 55 }) {
        clickCell(inputGrid(), column, 0);
        EXPECT_EQ(value(inputAssign(column, 1)), 1) << column;
        m_window->inputSafeButtons()[column]->click();
        EXPECT_EQ(value(channelAddress(column, QStringLiteral("kMuteSafeInput/kMuteSafeOn"))), 1);
    }
    clickCell(outputGrid(), 10, 0);
    EXPECT_EQ(value(outputAssign(10, 1)), 1) << "the outputs are the same on both frames";
}

TEST_F(MuteTest, Screenshots)
{
    for (const bool is48 : { true, false }) {
        open(is48);
        // The remainder keeps the group within 1 to 8 and spreads the marks over the rows: column
        // 17 gets group 2 and column 53 group 6.
        for (int c : { 0, 1, 2, 3, 9, 17, 48, 53 })
            setFromConsole(inputAssign(c, c % 8 + 1), 1);
        for (int c : { 0, 5, 16, 19, 24, 26 })
            setFromConsole(outputAssign(c, (c + 3) % 8 + 1), 1);
        setFromConsole(master(2), 1);
        setFromConsole(channelAddress(1, QStringLiteral("kMuteSafeInput/kMuteSafeOn")), 1);
        setFromConsole(channelAddress(0, QStringLiteral("kMuteSafeMatrix/kMuteSafeOn")), 1);
        hoverCell(inputGrid(), 6, 4);
        saveScreenshot(m_window, QStringLiteral("mute_%1_cursor").arg(is48 ? "48" : "32"));
        // The window is deleted here so that the next pass opens a new one for the other frame.
        delete m_window.data();
    }
}

} // namespace
