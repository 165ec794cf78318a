// The header strip of the patch grids: its cell offsets, which cell it lights for a cursor,
// when it repaints, and the grid line spacing the patch grids share.
#include "CCursorLabel.h"
#include "CGrid.h"
#include "ImageRegistry.h"
#include "PatchGridSetup.h"

#include <QImage>
#include <QPaintEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts its paints, so a test can see whether a change repainted.
class CountingLabel : public CCursorLabel {
public:
    using CCursorLabel::CCursorLabel;
    int paints = 0;
    // The paints the changes so far asked for.
    int paintsAfterFlush()
    {
        // Delivers the queued update requests, then the window system's events, so a repaint asked
        // for by update() has happened before the count is read. The count is a running total, so
        // tests compare it with the sum so far.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return paints;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CCursorLabel::paintEvent(event);
    }
};

constexpr int kCells = 104;
const QString kOff = QStringLiteral("test_cursor_strip_off.png");
const QString kOn = QStringLiteral("test_cursor_strip_on.png");

class CursorLabelTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so both names are known when the fixture
    // hands them to its label.
    static void SetUpTestSuite()
    {
        // A black strip with every cell white when lit: a lit cell is plain to see.
        QImage off(1500, 13, QImage::Format_RGB32);
        off.fill(Qt::black);
        QImage on(off.size(), QImage::Format_RGB32);
        on.fill(Qt::white);
        NS_Utilities::registerImage(kOff, off);
        NS_Utilities::registerImage(kOn, on);
    }
    static void TearDownTestSuite()
    {
        NS_Utilities::unregisterImage(kOff);
        NS_Utilities::unregisterImage(kOn);
    }

    CursorLabelTest()
        : m_label(
            nullptr, "cursolLabel", kOff, kOn, kCells, 13, 13, QStringLiteral("14;15"), true, 0, 0)
    {
        m_label.resize(1500, 13);
        m_label.show();
        // A constructor cannot use ASSERT, which returns from the function, so a failure here is
        // recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_label));
        m_label.paintsAfterFlush();
        // The paints that came with showing the window are flushed first and then forgotten, so a
        // test counts from zero.
        m_label.paints = 0;
    }

    // The columns whose top pixel is lit in the strip as painted now.
    QList<int> litColumns()
    {
        // grab() renders through paintEvent() and so raises the paint count too; the repaint test
        // therefore does without this helper.
        const QImage shot = m_label.grab().toImage();
        QList<int> lit;
        for (int x = 0; x < shot.width(); ++x) {
            // One row is enough because the lit picture is white throughout. The column numbers
            // match widget positions at one image pixel per widget pixel.
            if (shot.pixelColor(x, 0) == Qt::white)
                lit.append(x);
        }
        return lit;
    }

    CountingLabel m_label;
};

TEST_F(CursorLabelTest, OffsetsTakeTheSizesCyclically)
{
    const QVector<int>& offsets = m_label.offsets();
    ASSERT_EQ(offsets.size(), kCells);
    // The sizes 14 and 15 are added in turn: 0, 14, 29, 43, 58, 72.
    EXPECT_EQ(offsets.mid(0, 6), (QVector<int> { 0, 14, 29, 43, 58, 72 }));
    // Cell 103 follows 51 whole pairs of 29 pixels and one step of 14, which makes 1493.
    EXPECT_EQ(offsets.last(), 51 * 29 + 14);
    // Cells outside the strip give 0, the same as cell 0, so the offset alone does not tell
    // whether a cell exists.
    EXPECT_EQ(m_label.cellOffset(-1), 0);
    EXPECT_EQ(m_label.cellOffset(kCells), 0);
}

struct OffsetCase {
    const char* sizes;
    int count;
    int origin;
    QVector<int> expected;
};

class CursorLabelOffsets : public ::testing::TestWithParam<OffsetCase> { };

TEST_P(CursorLabelOffsets, FollowTheSizeList)
{
    const OffsetCase& c = GetParam();
    CCursorLabel label(
        nullptr, nullptr, {}, {}, c.count, 13, 13, QString::fromLatin1(c.sizes), true, 0, 0);
    // The origin is given here and shifts the whole row: "14;15" from 5 gives 5, 19, 34.
    label.setCellSizes(c.count, QString::fromLatin1(c.sizes), c.origin);
    EXPECT_EQ(label.offsets(), c.expected);
}

// In "x;0;-3" no entry is a positive number, so the step falls back to the cell width of 13. A
// count of 0 gives an empty list, not a single origin.
INSTANTIATE_TEST_SUITE_P(Lists, CursorLabelOffsets,
    ::testing::Values(OffsetCase { "14", 4, 0, { 0, 14, 28, 42 } },
        OffsetCase { "14;15", 3, 5, { 5, 19, 34 } },
        // An unusable list steps by the cell's own size.
        OffsetCase { "", 3, 0, { 0, 13, 26 } }, OffsetCase { "x;0;-3", 2, 0, { 0, 13 } },
        OffsetCase { "14;15", 0, 0, {} }));

TEST_F(CursorLabelTest, LightsTheCellUnderTheCursorAndTheLastOneBeyond)
{
    m_label.setCursorCell(2);
    EXPECT_EQ(m_label.currentCell(), 2);
    const QList<int> lit = litColumns();
    // The lit part is 13 wide although the step to the next cell is 14 or 15, so a dark gap stays
    // between cells.
    ASSERT_EQ(lit.size(), 13);
    EXPECT_EQ(lit.first(), 29);

    for (int x : { 103, 104, 500 }) {
        m_label.setCursorCell(x);
        EXPECT_EQ(m_label.currentCell(), 103) << x;
    }
    // The last cell starts at 1493 in a strip 1500 wide, so its full 13 columns do not fit and its
    // start alone is compared.
    EXPECT_EQ(litColumns().first(), 51 * 29 + 14);
    // Three calls ended on cell 103, yet the previous cell is still 2: a call that does not change
    // the cell leaves the previous one as it was.
    EXPECT_EQ(m_label.previousCell(), 2);
}

TEST_F(CursorLabelTest, ACellBelowZeroLightsNothing)
{
    m_label.setCursorCell(5);
    for (int n : { -1, -7, INT_MIN }) {
        m_label.setCursorCell(n);
        EXPECT_EQ(m_label.currentCell(), -1) << n;
        EXPECT_TRUE(litColumns().isEmpty()) << n;
    }
    // The repeated negative cells all become -1, and the repeats do not push the 5 out of the
    // previous cell.
    EXPECT_EQ(m_label.previousCell(), 5);
}

TEST_F(CursorLabelTest, RepaintsOnlyWhenTheLitCellChanges)
{
    m_label.setCursorCell(7);
    EXPECT_EQ(m_label.paintsAfterFlush(), 1);
    m_label.setCursorCell(7);
    EXPECT_EQ(m_label.paintsAfterFlush(), 1);
    m_label.setCursorCell(103);
    EXPECT_EQ(m_label.paintsAfterFlush(), 2);
    m_label.setCursorCell(200); // still cell 103
    EXPECT_EQ(m_label.paintsAfterFlush(), 2);
    m_label.cursorOff();
    EXPECT_EQ(m_label.currentCell(), -1);
    EXPECT_EQ(m_label.paintsAfterFlush(), 3);
    // The strip is dark already, so neither switching it off again nor another negative cell asks
    // for a paint.
    m_label.cursorOff();
    m_label.setCursorCell(-3);
    EXPECT_EQ(m_label.paintsAfterFlush(), 3);
}

TEST(CursorLabelEmpty, AStripOfNoCellsIgnoresTheCursor)
{
    CountingLabel label(
        nullptr, nullptr, kOff, kOn, 0, 13, 13, QStringLiteral("14;15"), true, 0, 0);
    label.resize(100, 13);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    label.paintsAfterFlush();
    label.paints = 0;
    // With no cells there is no last one to fall back on, so the current cell stays -1 and nothing
    // is repainted.
    label.setCursorCell(3);
    label.cursorOff();
    EXPECT_EQ(label.currentCell(), -1);
    EXPECT_EQ(label.previousCell(), -1);
    EXPECT_EQ(label.paintsAfterFlush(), 0);
}

TEST_F(CursorLabelTest, WithoutBothPicturesNothingIsDrawn)
{
    // The black background alone is never drawn.
    CCursorLabel label(nullptr, nullptr, kOff, QStringLiteral("no_such_picture.png"), 10, 13, 13,
        QStringLiteral("14;15"), true, 0, 0);
    label.resize(150, 13);
    label.setCursorCell(1);
    const QImage shot = label.grab().toImage();
    // Column 2 lies in the unlit cell 0 and column 20 in cell 1, which starts at 14 and is the one
    // set, so both states are looked at.
    EXPECT_NE(shot.pixelColor(2, 5), QColor(Qt::black));
    EXPECT_NE(shot.pixelColor(20, 5), QColor(Qt::black));
}

TEST(GridSpacing, RepeatsThePatternOverTheLines)
{
    // The pattern starts again after its fourth digit, and the last entry has its comma too, so
    // the commas count the lines.
    EXPECT_EQ(gridSpacingText(QStringLiteral("2224"), 6), QStringLiteral("2,2,2,4,2,2,"));
    EXPECT_EQ(gridSpacingText(QStringLiteral("2224"), 0), QString());
    const QString rows = gridSpacingText(QStringLiteral("2224"), 56);
    EXPECT_EQ(rows.count(QLatin1Char(',')), 56);
    // 56 lines hold the four-digit pattern 14 times, with one 4 in each.
    EXPECT_EQ(rows.count(QLatin1Char('4')), 14);

    CGrid grid;
    grid.setGridWidths(QStringLiteral("1,"));
    // The last argument picks the direction: false sets the heights and true the widths, and the
    // other list keeps its text.
    setGridSpacing(&grid, QStringLiteral("2224"), 56, false);
    EXPECT_EQ(grid.gridHeights(), rows);
    EXPECT_EQ(grid.gridWidths(), QStringLiteral("1,"));
    setGridSpacing(&grid, QStringLiteral("3"), 4, true);
    EXPECT_EQ(grid.gridWidths(), QStringLiteral("3,3,3,3,"));
    // An empty pattern leaves the grid alone; a null grid is no fault.
    setGridSpacing(&grid, QString(), 4, true);
    EXPECT_EQ(grid.gridWidths(), QStringLiteral("3,3,3,3,"));
    setGridSpacing(nullptr, QStringLiteral("2224"), 4, true);
}

} // namespace
