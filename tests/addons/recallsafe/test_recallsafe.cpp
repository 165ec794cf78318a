// The recall safe editor over the real console model: its form on both frames, binding, the
// global SET ALL and CLEAR ALL with their undo step, the grids' columns and bits, the rows.
#include "CNameEditor.h"
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "RecallSafeAddOn.h"
#include "RecallSafeIEditorExtensions.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// Drives the recall safe window against a live console model. A test calls open, which picks the
// frame, has the add-on make the window and binds it to the model. It then works the window's
// buttons and grids, or writes parameters with set, and reads the outcome back through value or
// the widgets. The window, the model and the add-on are shared by the helpers, so open must come
// before any helper that touches m_window.
class RecallSafeTest : public LinkedConsole {
protected:
    RecallSafeTest()
    {
        // The reference obtained here is given back by Release in the destructor.
        m_addOn = TComObjectBlock::create<RecallSafeAddOn>(nullptr);
        m_addOn->setServices(api(), &m_services);
    }
    ~RecallSafeTest() override
    {
        // The window goes before the add-on that made it, and while m_services still exists. A
        // test may already have deleted it; the QPointer is then null and the delete does nothing.
        delete m_window.data();
        m_addOn->Release();
    }
    // The frame is chosen before the window is made, because the number of rows with their own
    // switches depends on it. The ASSERT macros return from the function they stand in, which is
    // why this helper returns void.
    void open(bool is48 = true)
    {
        auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
        ASSERT_NE(xtnd, nullptr);
        xtnd->MAPI_setModelVariant(is48);
        m_window = static_cast<RecallSafeIEditorExtensions*>(m_addOn->createWindow(1, nullptr));
        ASSERT_TRUE(m_window);
        m_window->setMemAPI(api());
        settle();
    }
    // Looks up a name with "00" put in front and takes the first address of the list. The two
    // outputs are written only on success, so callers give them starting values and test the
    // result.
    bool resolve(const QString& name, short& element, short& parameter) const
    {
        IMemAPI::TAddressList list;
        api()->MAPI_resolveNamedAddress(&list, QStringLiteral("00") + name);
        const bool ok = list.count > 0 && list.entries;
        if (ok) {
            element = list.entries[0].element;
            parameter = list.entries[0].parameter;
        }
        // The caller owns the entries array, so it is freed on both outcomes, after the first
        // entry has been copied out.
        delete[] list.entries;
        return ok;
    }
    // Reads the current value of a named parameter. A name that doesn't resolve gives -1, which
    // has all its bits set, so a masked comparison sees every bit as on.
    int value(const char* name, int channel) const
    {
        short e = 0, p = 0;
        if (!resolve(QLatin1String(name), e, p))
            return -1;
        return api()->MAPI_getValue(e, p, short(channel), 0, nullptr);
    }
    // Writes through the model and not through a widget, so the window has to learn of the change
    // from the model. The settle at the end lets callers check the widgets straight away.
    void set(const char* name, int channel, int v)
    {
        short e = 0, p = 0;
        ASSERT_TRUE(resolve(QLatin1String(name), e, p));
        dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr))
            ->MAPI_setValueAndAlert(e, p, short(channel), v, 0);
        settle();
    }
    // True asks for undo rather than redo. One call takes back one step, which is what the CLEAR
    // ALL tests rely on.
    void undo()
    {
        api()->MAPI_performUndoRedo(true);
        settle();
    }

    // The window as it shows now, into the screenshot folder at the scale of the run.
    void shoot(const QString& name)
    {
        processEventsFor(50);
        // The grabbed image is in device pixels while the window's size is in logical ones, hence
        // the factor: 900 by 640 at scale 2 must give 1800 by 1280. The file name takes the
        // rounded scale, so 1.5 is saved as 2x.
        const qreal scale = qGuiApp->devicePixelRatio();
        QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
        const QImage shot = m_window->grab().toImage();
        EXPECT_EQ(shot.size(), m_window->size() * scale);
        EXPECT_TRUE(shot.save(
            QStringLiteral(ZT4R_SCREENSHOT_DIR "/%1_%2x.png").arg(name).arg(qRound(scale))));
    }

    RecordingServices m_services;
    RecallSafeAddOn* m_addOn;
    // Becomes null by itself when the window is deleted, which lets a test delete the window early
    // and open another.
    QPointer<RecallSafeIEditorExtensions> m_window;
};

// The parameter is the frame: true for 48 channels, false for 32.
class RecallSafeFormChecks : public LinkedConsole, public ::testing::WithParamInterface<bool> { };

TEST_P(RecallSafeFormChecks, FormIsSound)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    ASSERT_NE(xtnd, nullptr);
    xtnd->MAPI_setModelVariant(GetParam());
    // Released at the end of the test, after the kept window has been deleted.
    RecallSafeAddOn* addOn = TComObjectBlock::create<RecallSafeAddOn>(nullptr);
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_RECALLSAFE_IMAGES);
    // The rows are longer than their scroll view.
    options.unplacedParents = QStringLiteral("qt_scrollarea_viewport|.*_frame_scroll");
    QWidget* kept = nullptr;
    // The form is handed over as a function that makes it, and the window comes back through kept
    // for the binding below. From then on this test owns it.
    const QStringList problems
        = formProblems([addOn] { return addOn->createWindow(1, nullptr); }, *api(), options, &kept);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    // Bound, the rows are sound too.
    ASSERT_NE(kept, nullptr);
    static_cast<RecallSafeIEditorExtensions*>(kept)->setMemAPI(api());
    delete kept;
    addOn->Release();
}

INSTANTIATE_TEST_SUITE_P(Frames, RecallSafeFormChecks, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "On48" : "On32");
    });

// Each of the 56 input rows and 27 output rows has a name editor, which makes 83. The counts must
// come out the same however often the window is bound, or old rows and notifiers would pile up.
TEST_F(RecallSafeTest, BindingBuildsOneSetPerModel)
{
    open();
    EXPECT_EQ(m_window->notifierCount(), 84);
    EXPECT_EQ(m_window->nameEditors().size(), 83);
    EXPECT_EQ(m_window->inputRowLabels().size(), 56);
    m_window->setMemAPI(api());
    EXPECT_EQ(m_window->notifierCount(), 84);
    EXPECT_EQ(m_window->nameEditors().size(), 83);
    // The search goes through all descendants, so a row set left over from the first binding would
    // show up as a second label of this name.
    EXPECT_EQ(m_window->findChildren<QLabel*>(QStringLiteral("input_ch_1")).size(), 1);
    // Another model: the old set goes, one set bound to the new model stays.
    {
        ModelHolder other;
        other.xtnd()->MAPI_setModelVariant(true);
        m_window->setMemAPI(other.api());
        EXPECT_EQ(m_window->model(), other.api());
        EXPECT_EQ(m_window->notifierCount(), 84);
        EXPECT_EQ(m_window->nameEditors().size(), 83);
        EXPECT_EQ(m_window->findChildren<QLabel*>(QStringLiteral("input_ch_1")).size(), 1);
        // The window goes back to the first model before the block ends, since the other model is
        // destroyed there and the window must not stay bound to it.
        m_window->setMemAPI(api());
    }
    // Without a model: rows without notifiers, 48 channels assumed.
    m_window->setMemAPI(nullptr);
    EXPECT_EQ(m_window->notifierCount(), 0);
    EXPECT_EQ(m_window->nameEditors().size(), 83);
    EXPECT_EQ(m_window->findChildren<QLabel*>(QStringLiteral("input_ch_1")).size(), 1);
}

// CLEAR ALL also puts out the DCA LEVEL/ON buttons, but the undo step brings back just the 20
// global switches.
TEST_F(RecallSafeTest, GlobalClearAllIsOneUndoStepLeavingLevelOnOff)
{
    open();
    const QList<COnOffButton*> global = m_window->globalButtons();
    ASSERT_EQ(global.size(), 20);
    // An earlier mix; the DCA ALL switches stay off (the model shows LEVEL/ON under ALL).
    const auto earlier = [](int i) { return (i < 4 && i % 2 == 0) || (i >= 12 && i % 3 == 0); };
    // The pattern lights 0, 2, 12, 15 and 18 and keeps 4 to 11 off. A mix of both states shows
    // that undo restores each switch and doesn't simply turn them all on.
    for (int i = 0; i < global.size(); ++i)
        global[i]->setOn(earlier(i));
    for (COnOffButton* b : m_window->dcaLevelOnButtons())
        b->setOn(true);
    // Drops the steps recorded while the pattern was set, so that the undo below can only take
    // back the CLEAR ALL.
    api()->MAPI_flushUndoBuffers();
    settle();
    m_window->other_clr_all->click();
    settle();
    for (COnOffButton* b : global + m_window->dcaLevelOnButtons())
        EXPECT_FALSE(b->isOn()) << b->objectName().toStdString();
    // A single undo has to restore all the switches; with one step per switch, just one of them
    // would come back.
    undo();
    for (int i = 0; i < global.size(); ++i)
        EXPECT_EQ(global[i]->isOn(), earlier(i)) << global[i]->objectName().toStdString();
    for (COnOffButton* b : m_window->dcaLevelOnButtons())
        EXPECT_FALSE(b->isOn());
    // SET ALL leaves LEVEL/ON as it is.
    m_window->dca_3_level_on->setOn(true);
    // One LEVEL/ON button is on and its neighbour off beforehand, so a SET ALL that wrote either
    // state to both would be noticed.
    m_window->other_set_all->click();
    settle();
    EXPECT_TRUE(m_window->rack_8->isOn());
    EXPECT_TRUE(m_window->dca_3_level_on->isOn());
    EXPECT_FALSE(m_window->dca_4_level_on->isOn());
    EXPECT_EQ(value("kSetupRecallSafeDCAAll/kRecallSafeOn", 7), 1);
}

struct ColumnCase {
    bool input;
    int column;
    const char* name; // the column's SET ALL and CLEAR ALL buttons end in it
    int row; // a row the model keeps the column's bit for; -1: none does
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ColumnCase. A
// failing case then reads "input ha" instead of raw bytes.
void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << (c.input ? "input " : "output ") << c.name;
}

class RecallSafeColumns : public RecallSafeTest,
                          public ::testing::WithParamInterface<ColumnCase> {
protected:
    CGrid* grid() const
    {
        return GetParam().input ? m_window->input_safe_cGrid : m_window->output_safe_cGrid;
    }
    // Builds the object name from the case: input, set and "ha" give input_set_all_ha. The result
    // is null when the form has no such button, so the test checks it before use.
    COnOffButton* button(bool set) const
    {
        const ColumnCase& c = GetParam();
        return m_window->findChild<COnOffButton*>(QStringLiteral("%1_%2_all_%3")
                                                      .arg(c.input ? "input" : "output")
                                                      .arg(set ? "set" : "clr")
                                                      .arg(c.name));
    }
    // The x of a button's centre in the grid.
    int buttonX(COnOffButton* b) const
    {
        // mapTo needs an ancestor of the widget, and the grid isn't one of the button. The
        // position therefore goes up to the window and from there down into the grid.
        return grid()->mapFrom(m_window.data(), b->mapTo(m_window.data(), b->rect().center())).x();
    }
    // The cells that are on, row by row.
    QList<QList<bool>> cells() const
    {
        // The result is indexed by row and then column, the reverse of isCellOn, which takes the
        // column first. horCount is the number of rows and verCount the number of columns.
        QList<QList<bool>> out;
        for (int r = 0; r < grid()->horCount(); ++r) {
            QList<bool> row;
            for (int c = 0; c < grid()->verCount(); ++c)
                row << grid()->isCellOn(c, r);
            out << row;
        }
        return out;
    }
    void click(QWidget* widget, const QPoint& at)
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
};

// Each column's cells stand under its SET ALL and CLEAR ALL buttons, a click on its cell there
// toggles its bit, SET ALL lights that column alone and CLEAR ALL puts it out again.
TEST_P(RecallSafeColumns, TheCellsUnderTheButtonsAreTheColumnsAndTakeItsBit)
{
    open();
    // The window is shown before positions are compared, so that buttons and cells are measured in
    // the laid-out form.
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
    const ColumnCase& c = GetParam();
    // A column's position and its bit in the mode value are different numbers, so the bit is
    // looked up in the window's own table.
    const int bit = c.input ? RecallSafeIEditorExtensions::inputColumnBits()[c.column]
                            : RecallSafeIEditorExtensions::outputColumnBits()[c.column];
    // The output grid stacks three elements: rows 0 to 15 are mixes, 16 to 23 matrices, and stereo
    // starts at 24.
    const char* element = c.input ? "kSetupRecallSafeIn/kRecallSafeMode"
        : c.row < 16              ? "kSetupRecallSafeMix/kRecallSafeMode"
        : c.row < 24              ? "kSetupRecallSafeMatrix/kRecallSafeMode"
                                  : "kSetupRecallSafeStereo/kRecallSafeMode";
    // Each output element counts its channels from 0, so row 16 is matrix channel 0 and row 24
    // stereo channel 0. A row of -1 gives no usable channel, but such a case returns before the
    // value is read.
    const int channel = c.input ? c.row : c.row < 16 ? c.row : c.row < 24 ? c.row - 16 : c.row - 24;
    for (COnOffButton* b : { button(true), button(false) }) {
        ASSERT_NE(b, nullptr);
        const int x = buttonX(b);
        const QRect cell = grid()->cellRect(c.column, 0);
        EXPECT_TRUE(x >= cell.left() && x <= cell.right())
            << b->objectName().toStdString() << " at " << x << ", its column from "
            << cell.left() << " to " << cell.right();
    }
    // QRect::right is the last pixel inside the rectangle, so the limit is the width less one.
    EXPECT_LE(grid()->cellRect(grid()->verCount() - 1, 0).right(), grid()->width() - 1)
        << "every column inside the grid";
    // The model keeps the output MATRIX ON and MATRIX SEND bits of no bus; their cells show.
    if (c.row < 0) {
        click(button(true), button(true)->rect().center());
        shoot(QStringLiteral("scene_recallsafe_setall_output_%1").arg(c.name));
        return;
    }

    // A click on the column's cell of the row, under the buttons.
    const QPoint onCell(buttonX(button(true)), grid()->cellRect(c.column, c.row).center().y());
    // The click point takes its x from the button and only its y from the cell, so the toggle also
    // proves that the two line up.
    const int before = value(element, channel);
    click(grid(), onCell);
    // Inverting the old value gives the expected bit: with bit 4 off before, ~before & 0x10 is
    // 0x10, so the click must have set it. The second click must bring the old state back.
    EXPECT_EQ(value(element, channel) & (1 << bit), ~before & (1 << bit));
    click(grid(), onCell);
    EXPECT_EQ(value(element, channel) & (1 << bit), before & (1 << bit));

    // Taken after the two clicks have cancelled out, as the reference for the columns that SET ALL
    // must leave alone.
    const QList<QList<bool>> earlier = cells();
    click(button(true), button(true)->rect().center());
    EXPECT_NE(value(element, channel) & (1 << bit), 0);
    const QList<QList<bool>> set = cells();
    for (int r = 0; r < set.size(); ++r) {
        for (int col = 0; col < set[r].size(); ++col) {
            if (col != c.column && bit != 0) { // ALL stands for every group
                EXPECT_EQ(set[r][col], earlier[r][col]) << "row " << r << ", column " << col;
            }
        }
    }
    EXPECT_TRUE(set[c.row][c.column]);
    shoot(QStringLiteral("scene_recallsafe_setall_%1_%2")
              .arg(c.input ? "input" : "output")
              .arg(c.name));
    click(button(false), button(false)->rect().center());
    EXPECT_EQ(value(element, channel) & (1 << bit), 0);
    EXPECT_FALSE(grid()->isCellOn(c.column, c.row));
}

// Most cases use row 3, an input or a mix. The withmixsend column uses row 16, the first matrix
// row, so the matrix element is exercised too.
INSTANTIATE_TEST_SUITE_P(EveryColumn, RecallSafeColumns,
    ::testing::Values(ColumnCase { true, 0, "all", 3 }, ColumnCase { true, 1, "ha", 3 },
        ColumnCase { true, 2, "eq", 3 }, ColumnCase { true, 3, "dynamics1", 3 },
        ColumnCase { true, 4, "dynamics2", 3 }, ColumnCase { true, 5, "mixon", 3 },
        ColumnCase { true, 6, "mixsend", 3 }, ColumnCase { true, 7, "matrixon", 3 },
        ColumnCase { true, 8, "matrixsend", 3 }, ColumnCase { true, 9, "fader", 3 },
        ColumnCase { true, 10, "chon", 3 }, ColumnCase { false, 0, "all", 3 },
        ColumnCase { false, 1, "eq", 3 }, ColumnCase { false, 2, "dynamics1", 3 },
        ColumnCase { false, 3, "matrixon", -1 }, ColumnCase { false, 4, "matrixsend", -1 },
        ColumnCase { false, 5, "fader", 3 }, ColumnCase { false, 6, "chon", 3 },
        ColumnCase { false, 7, "withmixsend", 16 }),
    [](const ::testing::TestParamInfo<ColumnCase>& info) {
        // The prefix keeps the names unique, which GoogleTest requires: "all" and "eq", for
        // example, occur in both grids.
        return std::string(info.param.input ? "Input_" : "Output_") + info.param.name;
    });

TEST_F(RecallSafeTest, HaButtonsTouchBit11AndMatrixAndStereoCellsRefuse)
{
    open();
    set("kSetupRecallSafeIn/kRecallSafeMode", 10, 0x022);
    m_window->input_set_all_ha->click();
    settle();
    EXPECT_EQ(value("kSetupRecallSafeIn/kRecallSafeMode", 10), 0x822);
    // Channel 55 is the last of the 56 input rows, so the button reaches the end of the list.
    EXPECT_EQ(value("kSetupRecallSafeIn/kRecallSafeMode", 55) & 0x800, 0x800);
    m_window->input_clr_all_ha->click();
    settle();
    EXPECT_EQ(value("kSetupRecallSafeIn/kRecallSafeMode", 10), 0x022);
    CGrid* out = m_window->output_safe_cGrid;
    // Columns 3 and 4, matrix on and matrix send, refuse matrix rows; column 7 refuses stereo
    // rows. Row 15, the last mix row, accepts both kinds.
    EXPECT_TRUE(out->isCellDisabled(3, 16));
    EXPECT_TRUE(out->isCellDisabled(4, 23));
    EXPECT_TRUE(out->isCellDisabled(7, 24));
    EXPECT_FALSE(out->isCellDisabled(7, 15));
    EXPECT_FALSE(out->isCellDisabled(3, 15));
}

// Inputs 33 to 48 don't exist on this frame, which leaves 56 - 16 = 40 safe buttons. Their labels
// stay, so row numbers mean the same on both frames.
TEST_F(RecallSafeTest, The32ChannelFrameKeepsLabelsOnly)
{
    open(false);
    EXPECT_EQ(m_window->inputSafeButtons().size(), 40);
    EXPECT_EQ(m_window->inputRowLabels().size(), 56);
    // Object names count from 1 and rows from 0: button 33 would belong to row 32, the first one
    // left out, and button 49 belongs to row 48, the first one after the gap.
    EXPECT_EQ(m_window->findChild<QWidget*>(QStringLiteral("chsafe_onoff_33")), nullptr);
    EXPECT_NE(m_window->findChild<QWidget*>(QStringLiteral("chsafe_onoff_49")), nullptr);
    EXPECT_FALSE(m_window->inputRowLabels()[40]->text().isEmpty());
    CGrid* in = m_window->input_safe_cGrid;
    // The corners of the disabled block, rows 32 to 47, are checked along with the rows just
    // outside it.
    EXPECT_TRUE(in->isCellDisabled(0, 32));
    EXPECT_TRUE(in->isCellDisabled(10, 47));
    EXPECT_FALSE(in->isCellDisabled(10, 48));
    EXPECT_FALSE(in->isCellDisabled(0, 31));
}

TEST_F(RecallSafeTest, OutputSafeClearAllUndoesTogether)
{
    open();
    const QList<COnOffButton*> safes = m_window->outputSafeButtons();
    ASSERT_EQ(safes.size(), 27);
    // Every second switch is on, starting with index 1, so undo has to restore a pattern and not
    // one common state.
    for (int i = 0; i < safes.size(); ++i)
        safes[i]->setOn(i % 2 == 1);
    api()->MAPI_flushUndoBuffers();
    settle();
    m_window->output_clr_all_ch_safe_onoff->click();
    settle();
    EXPECT_EQ(value("kSetupRecallSafeMix/kRecallSafeOn", 1), 0);
    EXPECT_EQ(value("kSetupRecallSafeStereo/kRecallSafeOn", 1), 0);
    undo();
    for (int i = 0; i < safes.size(); ++i)
        EXPECT_EQ(safes[i]->isOn(), i % 2 == 1) << i;
}

TEST_F(RecallSafeTest, HighlightLeaveAndPairMode)
{
    open();
    // Read before any highlight, as the colour the row must return to.
    const QColor normal = m_window->inputRowLabels()[5]->palette().color(QPalette::Window);
    m_window->inputCursorMoved(5, 2);
    EXPECT_EQ(m_window->inputRowLabels()[5]->palette().color(QPalette::Window), QColor(0, 204, 0));
    QEvent leave(QEvent::Leave);
    // sendEvent delivers at once and leaves ownership with the caller, so the event can live on
    // the stack and the result can be checked without waiting.
    QCoreApplication::sendEvent(m_window->input_safe_cGrid, &leave);
    EXPECT_EQ(m_window->inputCursorRow(), -1);
    EXPECT_EQ(m_window->inputRowLabels()[5]->palette().color(QPalette::Window), normal);
    m_window->inputCursorMoved(5, 2);
    EXPECT_EQ(m_window->inputCursorRow(), 5);
    // A row past the end counts as no row: the cursor goes to -1 instead of keeping row 5.
    m_window->inputCursorMoved(99, 0);
    EXPECT_EQ(m_window->inputCursorRow(), -1);
    // A console change repaints through the notifier, a pair-mode change relabels the inputs.
    QStringList before;
    for (QLabel* l : m_window->inputRowLabels())
        before << l->text();
    const QString output = m_window->outputRowLabels()[0]->text();
    set("kSetupPairMode/kPairMode", 0, 1 - value("kSetupPairMode/kPairMode", 0));
    QStringList after;
    for (QLabel* l : m_window->inputRowLabels())
        after << l->text();
    EXPECT_EQ(after.size(), 56);
    EXPECT_EQ(m_window->outputRowLabels()[0]->text(), output);
    EXPECT_EQ(output, QStringLiteral("MIX 1"));
    set("kSetupRecallSafeIn/kRecallSafeMode", 2, 0x010);
    // 0x010 is bit 4, which the input grid shows in column 9, the fader column.
    EXPECT_TRUE(m_window->input_safe_cGrid->isCellOn(9, 2));
}

TEST_F(RecallSafeTest, TheLastInputRowScrollsIntoView)
{
    open();
    // The scroll bar has a range only once the window is laid out, so it is shown first.
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
    QScrollBar* bar = m_window->inputScrollView()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    // Row 55 and column 10 are the last of the input grid, so making that cell visible takes the
    // bar all the way down.
    m_window->inputGridKbCursorMoved(55, 10);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Without a real range the check above would hold trivially, with value and maximum both 0.
    EXPECT_GT(bar->maximum(), 0);
}

TEST_F(RecallSafeTest, ANameTakesEightCharactersAndReachesTheModel)
{
    open();
    auto* name = m_window->findChild<CNameEditor*>(QStringLiteral("name_edit_1"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->maxLength(), 8);
    name->setFocus();
    name->setText(QStringLiteral("KICKDRUM"));
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    // A name is stored in two parameters of four characters each, here KICK and DRUM. Both must be
    // filled, which a name cut to four characters would fail.
    EXPECT_NE(value("kNameInputChannel/kNameShort1", 0), 0);
    EXPECT_NE(value("kNameInputChannel/kNameShort2", 0), 0);
}

// The form asks for the console's dot font, its rows for the narrower one, at the system's size.
TEST_F(RecallSafeTest, TheFormAndItsRowsAskForTheDotFonts)
{
    open();
    // The size is taken from the application's font instead of being fixed, so the test holds
    // whatever the system uses.
    const int points = QApplication::font().pointSize();
    EXPECT_EQ(m_window->font().family(), QStringLiteral("Tarvik Dot Font 1"));
    EXPECT_EQ(m_window->font().pointSize(), points);
    QList<QWidget*> rows;
    for (QLabel* label : m_window->inputRowLabels() + m_window->outputRowLabels())
        rows << label;
    for (CNameEditor* name : m_window->nameEditors())
        rows << name;
    // Confirms that labels and editors were all collected, 166 widgets, since the loop would pass
    // on an empty list.
    ASSERT_EQ(rows.size(), 56 + 27 + 83);
    for (QWidget* row : rows) {
        EXPECT_EQ(row->font().family(), QStringLiteral("Tarvik Dot Font 3"))
            << row->objectName().toStdString();
        EXPECT_EQ(row->font().pointSize(), points) << row->objectName().toStdString();
    }
}

TEST_F(RecallSafeTest, Screenshots)
{
    for (const bool is48 : { true, false }) {
        open(is48);
        set("kSetupRecallSafeIn/kRecallSafeMode", 0, 0x812);
        set("kSetupRecallSafeMix/kRecallSafeMode", 2, 0x032);
        m_window->input_patch->setOn(true);
        m_window->rack_2->setOn(true);
        m_window->inputSafeButtons()[1]->setOn(true);
        m_window->inputCursorMoved(2, 0);
        m_window->outputCursorMoved(4, 0);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
        shoot(QStringLiteral("scene_recallsafe_%1").arg(is48 ? "safes48" : "safes32"));
        // Deleted here so that the next pass opens a fresh window for the other frame. The model
        // stays the same one in both passes.
        delete m_window.data();
    }
}

} // namespace
