// The DCA group editor over the real console model linked with the virtual console: its form on
// both frames, binding, the cells, the names and their highlight, clearing a DCA with its
// question and undo, the 32-channel frame, focus and keys.
#include "BoxAnswerer.h"
#include "CCursorLabel.h"
#include "CGrid.h"
#include "CNameEditor.h"
#include "DCAAddOn.h"
#include "DCAIEditorExtensions.h"
#include "FormChecks.h"
#include "GroupGridSection.h"
#include "GroupsTestSupport.h"
#include "TestSupport.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// Works the grid of DCA rows and channel columns with sent mouse and key events and reads the
// result from the model, the grid and the virtual console. Rows and name fields count from 0,
// while addresses and button names count DCAs from 1, so row 4 belongs to DCA 5. Tests that need
// focus or scrolling show the window first; the others send events to a window that is not shown.
// The clear tests set up a box answerer before the click, because the click does not return until
// the question is closed.
const WindowFacts kFacts { "{B34A07CB-20C2-4691-A483-4F1A793172AD}", "DCA Group",
    "DCAMuteGroupAssign", "DCA Group", QSize(709, 550),
    // The grid frame is wider than its scroll view by design.
    "qt_scrollarea_viewport|dcag_in_scroll" };

// The channel counts from 0 and the group from 1: assign(10, 5) gives "0AkInputDCA/kDCAAssign5",
// the cell in column 10, row 4.
QString assign(int channel, int group)
{
    return channelAddress(channel, QStringLiteral("kInputDCA/kDCAAssign%1").arg(group));
}

class DCATest : public GroupWindowTest<DCAAddOn, DCAIEditorExtensions> {
protected:
    CGrid* grid() const { return m_window->dcag_in_cGrid; }
    QColor nameBack(int row) const
    {
        return m_window->names()[row]->palette().color(QPalette::Base);
    }
    // A name counts as lit when its background is anything but black, so a highlight left behind
    // in another row is found whatever its colour.
    int litNames() const
    {
        int lit = 0;
        for (CNameEditor* name : m_window->names())
            lit += name->palette().color(QPalette::Base) != Qt::black;
        return lit;
    }
};

class DCAFormChecks : public GroupsConsole, public ::testing::WithParamInterface<bool> { };

TEST_P(DCAFormChecks, FormIsSound)
{
    setFrame(GetParam());
    expectSoundForm<DCAAddOn>(*api(), QStringLiteral(ZT4R_WINDOW_IMAGES), kFacts);
}

INSTANTIATE_TEST_SUITE_P(Frames, DCAFormChecks, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "On48" : "On32");
    });

TEST_F(DCATest, PlugInOffersOneKindWithoutMenuEntry)
{
    expectOneKindWithoutMenuEntry<DCAAddOn>(kFacts);
}

TEST_F(DCATest, BindingMakesOneNotifierPerCellOncePerModel)
{
    open();
    // Eight DCA rows by 56 channel columns, 448 cells: 48 input channels and the 8 channels of the
    // stereo inputs.
    EXPECT_EQ(m_window->notifierCount(), 8 * 56);
    // Counting the whole object tree also shows leftovers that notifierCount() would miss, such as
    // old notifiers still owned by the window.
    const int children = int(m_window->findChildren<QObject*>().size());
    m_window->setMemAPI(api());
    EXPECT_EQ(m_window->notifierCount(), 8 * 56);
    EXPECT_EQ(m_window->findChildren<QObject*>().size(), children);
    {
        ModelHolder other;
        other.xtnd()->MAPI_setModelVariant(true);
        m_window->setMemAPI(other.api());
        EXPECT_EQ(m_window->notifierCount(), 8 * 56);
        EXPECT_EQ(m_window->findChildren<QObject*>().size(), children);
        // The other model ends with this block, so the window has to leave it first.
        m_window->setMemAPI(api());
    }
    EXPECT_EQ(m_window->findChildren<QObject*>().size(), children);
    // Bound to the current model: a cell writes it.
    clickCell(grid(), 4, 1);
    EXPECT_EQ(value(assign(4, 2)), 1);
}

struct CellCase {
    int column;
    int row;
};

class DCACells : public DCATest, public ::testing::WithParamInterface<CellCase> { };

// Column j, row r: channel j's assignment to DCA r + 1, at the console too.
TEST_P(DCACells, ACellWritesItsChannelsAssignment)
{
    open();
    const CellCase c = GetParam();
    clickCell(grid(), c.column, c.row);
    EXPECT_EQ(value(assign(c.column, c.row + 1)), 1);
    EXPECT_TRUE(grid()->isCellOn(c.column, c.row));
    // The model and the grid change with the click, but the console's copy arrives over the link
    // and is waited for.
    EXPECT_TRUE(waitUntil([&] { return consoleValue(assign(c.column, c.row + 1)) == 1; }));
    // A second click on the same cell takes the assignment back.
    clickCell(grid(), c.column, c.row);
    EXPECT_EQ(value(assign(c.column, c.row + 1)), 0);
}

// The edges where a column could be mapped wrongly: the first and last input channel, the first
// and last stereo column, and channel 31, the last input of the 32-channel frame.
INSTANTIATE_TEST_SUITE_P(Corners, DCACells,
    ::testing::Values(CellCase { 0, 0 }, CellCase { 47, 7 }, CellCase { 48, 3 }, CellCase { 55, 4 },
        CellCase { 31, 2 }),
    [](const ::testing::TestParamInfo<CellCase>& info) {
        return "Column" + std::to_string(info.param.column) + "Row"
            + std::to_string(info.param.row);
    });

TEST_F(DCATest, AConsoleChangeShowsAtOnce)
{
    open();
    setFromConsole(assign(9, 6), 1);
    EXPECT_TRUE(grid()->isCellOn(9, 5));
    setFromConsole(assign(9, 6), 0);
    EXPECT_FALSE(grid()->isCellOn(9, 5));
}

TEST_F(DCATest, TheNameOfTheCursorRowLightsUp)
{
    open();
    EXPECT_EQ(m_window->highlightedRow(), -1);
    // Moving along one row must keep a single name lit, and the channel header has to follow to
    // the last column, 20.
    for (int column : { 0, 5, 20 })
        hoverCell(grid(), column, 2);
    EXPECT_EQ(m_window->highlightedRow(), 2);
    EXPECT_EQ(litNames(), 1);
    EXPECT_EQ(nameBack(2), QColor(227, 224, 10));
    EXPECT_EQ(m_window->names()[2]->palette().color(QPalette::Text), QColor(51, 51, 51));
    EXPECT_EQ(m_window->section()->groupHeader()->currentCell(), 2);
    EXPECT_EQ(m_window->section()->channelHeader()->currentCell(), 20);
    hoverCell(grid(), 20, 3);
    EXPECT_EQ(m_window->highlightedRow(), 3);
    // The row the pointer left gets its usual colours back, yellow on black, before a second name
    // can count as lit.
    EXPECT_EQ(nameBack(2), Qt::black);
    EXPECT_EQ(m_window->names()[2]->palette().color(QPalette::Text), QColor(255, 255, 0));
    EXPECT_EQ(litNames(), 1);
    leaveGrid(grid());
    EXPECT_EQ(m_window->highlightedRow(), -1);
    EXPECT_EQ(litNames(), 0);
    EXPECT_EQ(m_window->section()->channelHeader()->currentCell(), -1);
    // Back onto the same row (the pointer comes in at the grid's edge, another column).
    hoverCell(grid(), 0, 3);
    EXPECT_EQ(m_window->highlightedRow(), 3);
    EXPECT_EQ(litNames(), 1);
    // Rows run from 0 to 7, so 8 and -1 are refused.
    EXPECT_FALSE(m_window->setHeaderSelected(8, true));
    EXPECT_FALSE(m_window->setHeaderSelected(-1, true));
}

TEST_F(DCATest, NamesEditDCANamesAndFollowTheConsole)
{
    open();
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    CNameEditor* name = m_window->names()[4];
    name->setFocus();
    // With the old name selected, the first key replaces it and the eight characters fit.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("STRINGS9"));
    QTest::keyClick(name, Qt::Key_X);
    EXPECT_EQ(name->text(), "STRINGS9") << "a ninth character is not taken";
    QTest::keyClick(name, Qt::Key_Return);
    // Four characters a word, the first in the most significant byte.
    EXPECT_EQ(value(QStringLiteral("04kDCAName/kNameShort1")), int(0x53545249));
    // STRINGS9 is split into "STRI" and "NGS9"; the second word is 4E 47 53 39 in hexadecimal.
    EXPECT_EQ(value(QStringLiteral("04kDCAName/kNameShort2")), int(0x4E475339));
    EXPECT_EQ(value(QStringLiteral("00kDCAName/kNameShort1")) == int(0x53545249), false);
    // Escape ends the edit without a write.
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("BRASS"));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(value(QStringLiteral("04kDCAName/kNameShort1")), int(0x53545249));
    setFromConsole(QStringLiteral("07kDCAName/kNameShort1"), 0x564F4358); // "VOCX"
    // The second word is zeroed so that the name ends after its first four characters.
    setFromConsole(QStringLiteral("07kDCAName/kNameShort2"), 0);
    EXPECT_TRUE(waitUntil([&] { return m_window->names()[7]->text() == "VOCX"; }));
}

class DCAClear : public DCATest, public ::testing::WithParamInterface<bool> { };

TEST_P(DCAClear, TheQuestionNamesTheDCAAndYesClearsItsRowOnly)
{
    open();
    for (int column : { 0, 10, 50 })
        clickCell(grid(), column, 4);
    // A cell in the row of DCA 4, sharing column 10 with the cleared row, shows whether the clear
    // reaches beyond its own DCA.
    clickCell(grid(), 10, 3);
    // The setup clicks must stay apart from the clear: the single undo below has to end with these
    // cells on, not take the clicks back as well.
    api()->MAPI_flushUndoBuffers();
    const bool yes = GetParam();
    // Has to exist before the click, which returns only once the box has been answered.
    BoxAnswerer answer([yes](QMessageBox* box) {
        if (yes)
            clickYes(box);
        else
            press(box, Qt::Key_Escape);
    });
    m_window->dcag_in_clear5->click();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.caption, "CONFIRMATION");
    EXPECT_EQ(answer.text, "Clear DCA 5 Assigns?");
    // Enter and Escape lead to the same button, so a hasty key press leaves the assignments alone.
    EXPECT_EQ(answer.defaultButton, answer.escapeButton);
    for (int column : { 0, 10, 50 })
        EXPECT_EQ(value(assign(column, 5)), yes ? 0 : 1) << column;
    EXPECT_EQ(value(assign(10, 4)), 1) << "another DCA stays";
    if (!yes)
        return;
    EXPECT_TRUE(waitUntil([&] { return consoleValue(assign(50, 5)) == 0; }));
    // One undo has to restore three cells, so the clear must be a single step and not one for each
    // cell.
    api()->MAPI_performUndoRedo(true);
    settle();
    for (int column : { 0, 10, 50 })
        EXPECT_EQ(value(assign(column, 5)), 1) << "one undo brings the row back";
    EXPECT_TRUE(grid()->isCellOn(50, 4));
}

INSTANTIATE_TEST_SUITE_P(Answers, DCAClear, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "Yes" : "No");
    });

TEST_F(DCATest, EnterAnswersNoToTheQuestion)
{
    open();
    clickCell(grid(), 7, 0);
    BoxAnswerer answer([](QMessageBox* box) { press(box, Qt::Key_Return); });
    m_window->dcag_in_clear1->click();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(value(assign(7, 1)), 1);
}

TEST_F(DCATest, ClosingTheWindowWhileTheQuestionIsOpenClearsNothing)
{
    open();
    clickCell(grid(), 3, 6);
    // Deletes the editor while its own question is still open, so the click handler goes on
    // without its window and must not touch it or clear the row.
    BoxAnswerer answer([this](QMessageBox*) { delete m_window.data(); });
    // The click is queued so that it runs from the event loop inside the wait below. With the
    // window as context, the call is dropped should the window go first.
    QMetaObject::invokeMethod(
        m_window.data(), [this] { m_window->dcag_in_clear7->click(); }, Qt::QueuedConnection);
    EXPECT_TRUE(waitUntil([&] { return m_window.isNull(); }));
    EXPECT_EQ(answer.shown, 1);
    // Read from the model, which belongs to the fixture and outlives the window.
    EXPECT_EQ(value(assign(3, 7)), 1);
}

TEST_F(DCATest, On32ChannelsColumns33To48RefuseClicksAndNamesStayEditable)
{
    open(false);
    // Columns 32 to 47 are channels 33 to 48, which this frame does not have. The click goes to
    // row 0 and the check to row 7, so more than the clicked cell must be disabled.
    for (int column : { 32, 40, 47 }) {
        clickCell(grid(), column, 0);
        EXPECT_EQ(value(assign(column, 1)), 0) << column;
        EXPECT_TRUE(grid()->isCellDisabled(column, 7));
    }
    // The neighbours on both sides of the disabled block, 31 and 48, and the last column still
    // take clicks.
    for (int column : { 31, 48, 55 }) {
        clickCell(grid(), column, 0);
        EXPECT_EQ(value(assign(column, 1)), 1) << column;
    }
    for (CNameEditor* name : m_window->names()) {
        EXPECT_TRUE(name->isEnabled());
        EXPECT_FALSE(name->isReadOnly());
    }
}

TEST_F(DCATest, TheMouseGivesTheGridTheFocusOnlyInTheActiveWindow)
{
    open();
    m_window->show();
    m_window->activateWindow();
    // A widget gets keyboard focus only in an active window, so the focus checks below depend on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    CNameEditor* name = m_window->names()[0];
    name->setFocus();
    ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
    QWidget other;
    // The editor asks the host services which window is active, and they now name a different one.
    m_services.active = &other;
    enterGrid(grid());
    EXPECT_TRUE(name->hasFocus()) << "another window is the active editor";
    m_services.active = m_window;
    enterGrid(grid());
    EXPECT_TRUE(waitUntil([&] { return grid()->hasFocus(); }));
    leaveGrid(grid());
    // Leaving the grid hands the focus to the window itself, not back to the name field that had
    // it before.
    EXPECT_TRUE(waitUntil([&] { return m_window->hasFocus(); }));
}

TEST_F(DCATest, KeysMoveTheCursorToggleCellsAndScrollWithMargin)
{
    open();
    m_window->resize(709, 550);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    QScrollBar* bar = m_window->dcag_in_scroll->horizontalScrollBar();
    // Without a scroll range, the scrolling checks below would have nothing to test.
    ASSERT_GT(bar->maximum(), 0) << "the window is narrower than the grid";
    EXPECT_EQ(bar->value(), 0);
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Right);
    QTest::keyClick(grid(), Qt::Key_Down);
    // Right and Down end at column 0, row 1, so the first key only brings the cursor onto the
    // grid's first column.
    EXPECT_EQ(grid()->cursorCell(), QPoint(0, 1));
    QTest::keyClick(grid(), Qt::Key_Space);
    EXPECT_EQ(value(assign(0, 2)), 1);
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(grid(), Qt::Key_Right);
    EXPECT_EQ(grid()->cursorCell(), QPoint(40, 1));
    EXPECT_GT(bar->value(), 0);
    // The cell and two cells past it are inside the viewport.
    QRect cell;
    grid()->index2PixelRect(QPoint(40, 1), cell);
    // From the cell's centre, two cell widths reach the centre of the second cell to the right.
    // The position is in the scrolled widget's coordinates, where the bar's value is the
    // viewport's left edge.
    const int right = grid()->mapTo(m_window->dcag_in_grid, cell.center()).x() + 2 * cell.width();
    EXPECT_LE(right, bar->value() + m_window->dcag_in_scroll->viewport()->width());
    QTest::keyClick(grid(), Qt::Key_Space);
    EXPECT_EQ(value(assign(40, 2)), 1);
}

TEST_F(DCATest, Screenshots)
{
    for (const bool is48 : { true, false }) {
        open(is48);
        // c % 8 + 1 spreads the cells over the DCAs: channel 3 goes to DCA 4, channel 17 to DCA 2.
        for (int c : { 0, 1, 2, 3, 16, 17, 33, 48, 49 })
            setFromConsole(assign(c, c % 8 + 1), 1);
        setFromConsole(assign(5, 3), 1);
        // The number goes into the lowest byte, which is the fourth character: n = 0 adds 0x31 and
        // gives "DCA1", n = 7 gives "DCA8".
        for (int n = 0; n < 8; ++n)
            setFromConsole(channelAddress(n, QStringLiteral("kDCAName/kNameShort1")),
                int(0x44434100u + unsigned('1' + n))); // "DCA1" ...
        // The pointer rests on the cell of channel 5 and DCA 3 that was switched on above, so the
        // picture shows a set cell under the cursor and its row's name lit.
        hoverCell(grid(), 5, 2);
        saveScreenshot(m_window, QStringLiteral("dca_%1_cursor").arg(is48 ? "48" : "32"));
        // The next round opens a new window for the other frame, so this one is removed first.
        delete m_window.data();
    }
}

} // namespace
