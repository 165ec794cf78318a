// The cell grid in the shapes the patch, group and recall-safe windows give it: what a click,
// Space and the arrows write, a cancelled change, disabled cells, rows cleared in one undo step.
#include "WidgetTestSupport.h"

#include "CGrid.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QSignalSpy>

#include <functional>

namespace {

// One window's grid as data. Grid::bind() runs configure, sizes and connects the grid, and then
// runs lines if there is one; the tests act on cell and compare the write with expected. lines is
// null for the grids that need no appended address lines.
struct GridCase {
    const char* label;
    std::function<void(CGrid*)> configure; // before binding
    std::function<void(CGrid*)> lines; // after binding, as the windows append them
    QPoint cell; // (column, row)
    WidgetWrite expected; // marks and transmit not compared
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside GridCase. A
// failure then shows the label instead of the bytes of the struct.
void PrintTo(const GridCase& c, std::ostream* os)
{
    *os << c.label;
}

std::function<void(CGrid*)> shape(int rows, int columns, int orientation, QString address = {})
{
    // Captures by value, since the returned function is kept in the case table and runs long after
    // the arguments are gone.
    return [=](CGrid* grid) {
        grid->setHorCount(rows);
        grid->setVerCount(columns);
        grid->setOrientation(orientation);
        grid->setValueAsBitMask(false);
        if (!address.isEmpty())
            grid->setNamedAddress(address);
    };
}

// Appends one line for each channel. x1 is the value of a line's first cell, so cell n writes x1 +
// n: with 79, cell 1 writes 80.
std::function<void(CGrid*)> appendLines(short element, int count, int x1)
{
    return [=](CGrid* grid) {
        grid->setOrientation(grid->orientation());
        for (int channel = 0; channel < count; ++channel)
            grid->appendAddress(element, 0, short(channel), x1, 0);
    };
}

// With orientation 1 a row is a channel and the column gives the value: input patch cell (4, 2)
// writes 5 to channel 2. With orientation 0 it is the other way round: output patch cell (3, 5)
// writes 6 to channel 3. Tests below pick cases 0, 5 and 6 by index, so new cases belong at the
// end.
const GridCase kGridCases[] = {
    { "input patch", shape(56, 24, 1, "FEkPatchInInput/kPatchIn"), appendLines(138, 56, 1),
        { 4, 2 }, { 138, 0, 2, 5, 0, 0 } },
    { "output patch", shape(30, 16, 0, "FEkPatchInInput/kPatchIn"), appendLines(149, 16, 1),
        { 3, 5 }, { 149, 0, 3, 6, 0, 0 } },
    { "insert send", shape(20, 8, 0, "FEkPatchInInput/kPatchIn"), appendLines(141, 8, 79),
        { 2, 1 }, { 141, 0, 2, 80, 0, 0 } },
    { "insert return", shape(16, 12, 1, "FEkPatchInInput/kPatchIn"), appendLines(140, 16, 127),
        { 0, 3 }, { 140, 0, 3, 127, 0, 0 } },
    { "direct out", shape(48, 30, 1, "FEkPatchInInput/kPatchIn"), appendLines(139, 48, 31),
        { 2, 4 }, { 139, 0, 4, 33, 0, 0 } },
    { "mute groups (multi)",
        [](CGrid* grid) {
            // In multi mode each cell is a parameter of its own with the values 0 and 1: the row
            // is the parameter and the column the channel, so cell (5, 3) writes 1 to parameter 3
            // of channel 5.
            shape(8, 56, 0, "FEkInputMute/kMuteAssign1")(grid);
            grid->setMultiMode(1);
        },
        nullptr, { 5, 3 }, { 62, 3, 5, 1, 0, 0 } },
    { "recall safe (bit order)",
        [](CGrid* grid) {
            shape(56, 11, 0, "FEkSetupRecallSafeIn/kRecallSafeMode")(grid);
            // Comes after shape(), which switches the bit mask off. After the colon, the order
            // list names the bit of each column: column 1 is bit 11 and column 4 is bit 3. A row
            // is one value that holds the bits of its eleven cells.
            grid->setValueAsBitMask(true);
            grid->setBitOrder("0,55:0,11,1,2,3,7,6,9,8,4,5");
        },
        nullptr, { 1, 4 }, { 260, 1, 4, 1 << 11, 0, 0 } },
};

class UndoCountingModel : public WidgetModelDouble {
public:
    int undoRecords = 0;
    QByteArray lastRecord;
    LONG MAPI_pushUndoObject(QBuffer* record) override
    {
        ++undoRecords;
        // The bytes are kept before the buffer is deleted. The override takes ownership of the
        // record, so the caller must not touch it afterwards; a null record is counted and leaves
        // lastRecord empty.
        lastRecord = record ? record->data() : QByteArray();
        delete record;
        return S_OK;
    }
};

class Grid : public ::testing::Test {
protected:
    Grid()
        : window(std::make_unique<QWidget>())
    {
        window->resize(1000, 900);
        grid = new CGrid(window.get());
        grid->setFocusPolicy(Qt::ClickFocus);
    }
    // The window, and the grid as its child, go while the model is still alive, since the grid is
    // connected to it.
    ~Grid() override { window.reset(); }

    // Configures, shows, connects and appends the lines, in this order. The size comes from
    // sizeHint(), which needs the rows and columns first, and mouse and key events need the window
    // on screen. The closing check also empties the list of writes, so a test counts from zero.
    void bind(const GridCase& c)
    {
        c.configure(grid);
        grid->resize(grid->sizeHint());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        model.MAPI_connectWidgets(window.get(), 0);
        if (c.lines)
            c.lines(grid);
        ASSERT_TRUE(model.takeWrites().empty()) << "binding wrote";
    }
    QPoint centre(QPoint cell) const { return grid->cellRect(cell.x(), cell.y()).center(); }

    UndoCountingModel model;
    std::unique_ptr<QWidget> window;
    CGrid* grid;
};

class GridUsage : public Grid, public ::testing::WithParamInterface<GridCase> { };

TEST_P(GridUsage, AClickWritesTheCellsParameterAndValueAndAClickOnItAgainTurnsItOff)
{
    const GridCase& c = GetParam();
    bind(c);
    // The spy is set up before the click, or it would miss the signal. The fourth argument is the
    // value about to be written, which must equal the write that follows.
    QSignalSpy asked(grid, qOverload<CGrid*, int, int, int>(&CGrid::aboutToChangeValue));
    clickAt(grid, centre(c.cell));
    std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].element, c.expected.element);
    EXPECT_EQ(writes[0].parameter, c.expected.parameter);
    EXPECT_EQ(writes[0].channel, c.expected.channel);
    EXPECT_EQ(writes[0].value, c.expected.value);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.last().at(3).toInt(), c.expected.value);
    EXPECT_TRUE(grid->isCellOn(c.cell.x(), c.cell.y()));

    // The same cell now writes 0 whatever it wrote before: 5 in the input patch, or the bit 1 <<
    // 11 in the recall-safe grid, where no other bit of the row is set.
    clickAt(grid, centre(c.cell));
    writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 0);
    EXPECT_FALSE(grid->isCellOn(c.cell.x(), c.cell.y()));
    EXPECT_EQ(asked.last().at(3).toInt(), 0) << "switching off announces 0";
}

TEST_P(GridUsage, ACancelledChangeWritesNothing)
{
    const GridCase& c = GetParam();
    bind(c);
    // The connection is direct, so the slot runs inside the emit and the cancel is in place before
    // the grid goes on to write.
    QObject::connect(grid, qOverload<CGrid*, int, int, int>(&CGrid::aboutToChangeValue), grid,
        [](CGrid* g, int, int, int) { g->setChangeOperationCancelled(true); });
    clickAt(grid, centre(c.cell));
    EXPECT_TRUE(model.takeWrites().empty());
    EXPECT_FALSE(grid->isCellOn(c.cell.x(), c.cell.y()));
    QObject::disconnect(grid, qOverload<CGrid*, int, int, int>(&CGrid::aboutToChangeValue),
        nullptr, nullptr);
    clickAt(grid, centre(c.cell)); // the cancel was for that change only
    EXPECT_EQ(model.takeWrites().size(), 1u);
}

TEST_P(GridUsage, ArrowsMoveTheCursorAndSpaceToggles)
{
    const GridCase& c = GetParam();
    bind(c);
    QSignalSpy moved(grid, &CGrid::kbCursorMoved);
    grid->setFocus();
    QTest::mouseMove(grid, centre(c.cell - QPoint(0, 0)));
    // Right goes first because the insert return case starts in column 0, where Left would have
    // nowhere to go. The pair ends on the starting cell and reports two moves.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Left);
    ASSERT_EQ(grid->cursorCell(), c.cell);
    EXPECT_EQ(moved.count(), 2);
    QRect rect;
    // The two numbers of the signal are not column and row for each kind of grid, so
    // index2PixelRect() turns them back into a rectangle and the test compares places instead.
    grid->index2PixelRect(QPoint(moved.last().at(0).toInt(), moved.last().at(1).toInt()), rect);
    EXPECT_EQ(rect, grid->cellRect(c.cell.x(), c.cell.y()));
    QTest::keyClick(grid, Qt::Key_Space);
    const std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, c.expected.value);
}

// The mouse leaves and comes back onto the cell it left: the cursor is reported again, so a
// window lights the row it put out at cursorOff. A move within the cell says nothing new.
TEST_P(GridUsage, BackOntoTheCellItLeftReportsTheCursorAgain)
{
    const GridCase& c = GetParam();
    bind(c);
    const auto move = [this](const QPoint& at) {
        QMouseEvent event(QEvent::MouseMove, at, at, grid->mapToGlobal(at), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        // sendEvent() delivers before it returns, so the spies can be read at once, and no real
        // pointer movement adds events of its own.
        QCoreApplication::sendEvent(grid, &event);
    };
    QSignalSpy moved(grid, &CGrid::cursorMoved);
    QSignalSpy off(grid, &CGrid::cursorOff);
    const QPoint at = centre(c.cell);
    move(at);
    ASSERT_EQ(moved.count(), 1);
    const QList<QVariant> first = moved.last();
    // One pixel from the centre is still inside a 13-pixel cell, so the grid has to compare cells
    // and not positions.
    move(at + QPoint(1, 0));
    EXPECT_EQ(moved.count(), 1) << "the same cell";
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(grid, &leave);
    EXPECT_EQ(off.count(), 1);
    move(at);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.last(), first);
    EXPECT_EQ(grid->cursorCell(), c.cell);
    move(at);
    EXPECT_EQ(moved.count(), 2) << "reported once after the leave";
}

TEST_P(GridUsage, DisabledCellsRefuse)
{
    const GridCase& c = GetParam();
    bind(c);
    // The corner cell is disabled along with the tested one, so Space finds a disabled cell
    // whether the cursor followed the click or still stands at (0, 0).
    grid->setDisabledRects(QStringLiteral("(%1, %2, 1, 1);(0, 0, 1, 1)")
                               .arg(c.cell.x())
                               .arg(c.cell.y()));
    clickAt(grid, centre(c.cell));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(model.takeWrites().empty());
    // The same click has to write once the list is empty, which shows that the rectangles caused
    // the refusal and not the binding.
    grid->setDisabledRects(QString());
    clickAt(grid, centre(c.cell));
    EXPECT_EQ(model.takeWrites().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Windows, GridUsage, ::testing::ValuesIn(kGridCases),
    [](const ::testing::TestParamInfo<GridCase>& info) {
        QString name = QString::fromLatin1(info.param.label);
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique: "mute groups (multi)" becomes mute_groups__multi_.
        name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
        return name.toStdString();
    });

TEST_F(Grid, AConsoleChangeShowsAndGetValueGivesTheFieldOrTheRawValue)
{
    bind(kGridCases[0]); // input patch
    // Value 10 on channel 7 lights column 9, because the line's first column stands for 1.
    // getValue() gives the column, 9, with true and the console's 10 with false; a value of 0
    // belongs to no column and gives -1.
    model.consoleChange(138, 0, 7, 10);
    EXPECT_TRUE(grid->isCellOn(9, 7));
    EXPECT_EQ(grid->getValue(7, true), 9);
    EXPECT_EQ(grid->getValue(7, false), 10);
    model.consoleChange(138, 0, 7, 0);
    EXPECT_EQ(grid->getValue(7, true), -1);
    EXPECT_TRUE(model.takeWrites().empty());
}

TEST_F(Grid, ClearRowIsOneUndoStepOfTheRowsCellsOnly)
{
    bind(kGridCases[5]); // mute groups
    // Three cells of row 2 are on and one of row 3. Cells already off must not be written, so
    // clearing row 2 gives exactly three writes in a single undo record.
    for (int channel : { 0, 4, 9 })
        model.consoleChange(62, 2, short(channel), 1);
    model.consoleChange(62, 3, 4, 1); // another group
    grid->clearRow(2);
    const std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 3u);
    for (const WidgetWrite& w : writes) {
        EXPECT_EQ(w.parameter, 2);
        EXPECT_EQ(w.value, 0);
    }
    EXPECT_EQ(model.undoRecords, 1);
    EXPECT_EQ(model.lastRecord.size(), 3 * 10) << "the old value of each cell cleared";
    EXPECT_TRUE(grid->isCellOn(4, 3));
    // One cell is left on, the one in row 3, so clearing the whole grid writes once and adds one
    // more undo record.
    grid->clearAll();
    EXPECT_EQ(model.takeWrites().size(), 1u);
    EXPECT_EQ(model.undoRecords, 2);
}

TEST_F(Grid, SetAllChannelsForFieldSetsOneBitInEveryRowAndKeepsTheOthers)
{
    bind(kGridCases[6]); // recall safe
    // Row 3 starts with bit 7 set, so the test can see that the other bits survive: setting bit 3
    // gives 128 + 8 = 136 there and 8 in row 0. The writes come in row order, so writes[3] is row
    // 3.
    model.consoleChange(260, 1, 3, 1 << 7);
    grid->setAllChannelsForField(4, true); // column 4 is bit 3
    std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 56u);
    EXPECT_EQ(writes[3].value, (1 << 7) | (1 << 3));
    EXPECT_EQ(writes[0].value, 1 << 3);
    grid->setAllChannelsForField(4, true);
    EXPECT_TRUE(model.takeWrites().empty()) << "rows already set are not written";
    // Clearing removes bit 3 only, so row 3 goes back to 128 instead of 0.
    grid->setAllChannelsForField(4, false);
    writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 56u);
    EXPECT_EQ(writes[3].value, 1 << 7);
}

TEST_F(Grid, BitGridsReportRowThenColumn)
{
    bind(kGridCases[6]);
    QSignalSpy moved(grid, &CGrid::cursorMoved);
    // Column 2 and row 9 are different numbers, so a swapped order in the signal would show.
    QTest::mouseMove(grid, centre({ 2, 9 }));
    ASSERT_GE(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), 9);
    EXPECT_EQ(moved.last().at(1).toInt(), 2);
}

// The cell width list gives the first columns their widths and leaves the rest at the 13-pixel
// cell; the line widths follow each column. The grids' own width lists, and a list of several.
struct WidthCase {
    const char* what;
    int columns;
    const char* cellWidths;
    const char* lineWidths;
    std::vector<int> lefts; // of every column
    std::vector<int> widths;
    int width; // the grid's width without the last column's line
};

class GridWidths : public Grid, public ::testing::WithParamInterface<WidthCase> { };

TEST_P(GridWidths, PlaceTheColumns)
{
    const WidthCase& c = GetParam();
    grid->setHorCount(8);
    grid->setVerCount(c.columns);
    // The cells are placed from the counts and lists alone, so this test needs neither bind() nor
    // a visible window.
    grid->setCellWidths(c.cellWidths);
    grid->setGridWidths(c.lineWidths);
    grid->setGridHeights("2,2,2,4,2,2,2,4,");
    for (int column = 0; column < c.columns; ++column) {
        const QRect cell = grid->cellRect(column, 0);
        // Each column starts where the last one ended plus its line: with a first width of 27 and
        // lines of 2, 1, 2 the columns start at 0, 27 + 2 = 29, 29 + 13 + 1 = 43 and 43 + 13 + 2 =
        // 58.
        EXPECT_EQ(cell.left(), c.lefts[column]) << "column " << column;
        EXPECT_EQ(cell.width(), c.widths[column]) << "column " << column;
    }
    EXPECT_EQ(grid->cellRect(c.columns - 1, 0).right() + 1, c.width);
    // A row is a 13-pixel cell and a 2-pixel line, and the line after every fourth row is 2 wider:
    // row 3 starts at 45, row 4 at 60 + 2 = 62 and row 7 at 105 + 2 = 107.
    for (int row : { 0, 3, 4, 7 })
        EXPECT_EQ(grid->cellRect(0, row).top(), 15 * row + 2 * (row / 4)) << row;
}

// In the last case the 0 is no width, so that column keeps 13 and the 30 still goes to the third
// one: the columns start at 0, 21, 35, 66 and 80, and the grid ends at 80 + 13 = 93. Cell widths
// are separated by semicolons, line widths by commas.
INSTANTIATE_TEST_SUITE_P(Lists, GridWidths,
    ::testing::Values(
        WidthCase { "RecallSafeInput", 11, "27", "2,1,2,1,2,1,2,1,2,1,2",
            { 0, 29, 43, 58, 72, 87, 101, 116, 130, 145, 159 },
            { 27, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13 }, 172 },
        WidthCase { "RecallSafeOutput", 8, "27", "2,1,2,1,2,1,2,1",
            { 0, 29, 43, 58, 72, 87, 101, 116 }, { 27, 13, 13, 13, 13, 13, 13, 13 }, 129 },
        WidthCase { "NoList", 4, "", "1,2,1,2,", { 0, 14, 29, 43 }, { 13, 13, 13, 13 }, 56 },
        WidthCase { "TwoWidthsAndANonWidth", 5, "20;0;30", "1,1,1,1,",
            { 0, 21, 35, 66, 80 }, { 20, 13, 30, 13, 13 }, 93 }),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
