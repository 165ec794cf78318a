// The grid layout: cell places, line ends, null cells and the size of the group frame.
#include "CGridLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using NS_Utilities::CGridLayout;

// Cells of one size; the numbers in nullCells give no cell. Records where each cell was asked for.
class FixedCellGrid : public CGridLayout {
public:
    // Passes a fixed data value of 7 to the base class, which must hand it unchanged to each
    // createCell call; the test checks that through cellData.
    FixedCellGrid(QWidget* parent, const QPoint& origin, int count, int perLine, int hSpacing,
        int vSpacing, bool horizontal, const QPoint& firstCell, QSize cellSize,
        std::set<int> nullCells)
        : CGridLayout(parent, origin, 7, count, perLine, hSpacing, vSpacing, horizontal, firstCell)
        , m_cellSize(cellSize)
        , m_nullCells(std::move(nullCells))
    {
    }

    std::vector<QPoint> asked; // position of each call, in number order
    std::vector<int> cellData;

protected:
    QWidget* createCell(QWidget* group, QPoint& position, int number, int data) override
    {
        asked.push_back(position);
        cellData.push_back(data);
        // Numbers start at 1 and rise by one with each call, null cells included, so the place of
        // cell n is asked[n - 1].
        EXPECT_EQ(number, int(asked.size()));
        if (m_nullCells.count(number))
            return nullptr;
        auto* cell = new QWidget(group);
        cell->setGeometry(QRect(position, m_cellSize));
        return cell;
    }

private:
    QSize m_cellSize;
    std::set<int> m_nullCells;
};

struct GridCase {
    const char* name;
    int count;
    int perLine;
    int hSpacing;
    int vSpacing;
    bool horizontal;
    QPoint firstCell;
    QSize cellSize;
    // A null cell takes no room: the next cell is asked for at the same place. Line ends go by
    // cell number, and a null cell at that number does not end the line. With two per line and
    // cell 2 null, cell 3 gets (12, 0) and cell 4 follows at (24, 0).
    std::set<int> nullCells;
    // Reaches from the frame's own corner to the far edge of the cells that exist, so the offset
    // of the first cell counts, but spacing after the last one does not. Without a real cell it is
    // 0 by 0, whatever the offset.
    QSize frameSize;
    std::vector<std::pair<int, QPoint>> places; // cell number, where it was asked for
};

// GoogleTest finds this by argument lookup and shows the case's name in its messages; without it a
// failing parameter would be printed as raw bytes.
void PrintTo(const GridCase& c, std::ostream* os)
{
    *os << c.name;
}

class GridLayout : public ::testing::TestWithParam<GridCase> { };

TEST_P(GridLayout, PlacesCellsAndSizesTheFrame)
{
    const GridCase& c = GetParam();
    QWidget window;
    FixedCellGrid grid(&window, QPoint(8, 128), c.count, c.perLine, c.hSpacing, c.vSpacing,
        c.horizontal, c.firstCell, c.cellSize, c.nullCells);
    std::vector<QWidget*> created;
    // Connected before createGroup, because the signals come while the cells are being created.
    QObject::connect(&grid, &CGridLayout::widgetCreated,
                     [&](QWidget* cell) { created.push_back(cell); });

    QWidget* frame = grid.createGroup();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), &window);
    EXPECT_EQ(frame->geometry(), QRect(QPoint(8, 128), c.frameSize));
    for (const auto& [number, place] : c.places)
        EXPECT_EQ(grid.asked.at(number - 1), place) << "cell " << number;

    // The signal is sent for null cells as well, with a null pointer, so the list has one element
    // per number and can be indexed by it.
    ASSERT_EQ(int(created.size()), c.count);
    for (int n = 1; n <= c.count; ++n) {
        QWidget* cell = created[n - 1];
        EXPECT_EQ(cell == nullptr, c.nullCells.count(n) == 1) << "cell " << n;
        if (cell) {
            EXPECT_EQ(cell->parentWidget(), frame);
        }
    }
    EXPECT_EQ(grid.cellData, std::vector<int>(c.count, 7));
}

// In "rows of two" a column step is 40 + 4 = 44 and a row step 20 + 24 = 44. Cell 16 is in the
// second column of the eighth row, at (44, 7 * 44 = 308), so the frame is 44 + 40 = 84 wide and
// 308 + 20 = 328 high. In "columns" the lines run downwards: cell 5 starts the third column at 1 +
// 2 * 13 = 27.
INSTANTIATE_TEST_SUITE_P(Cases, GridLayout,
    ::testing::Values(
        GridCase { "rows of two", 16, 2, 4, 24, true, { 0, 0 }, { 40, 20 }, {}, { 84, 328 },
            { { 1, { 0, 0 } }, { 2, { 44, 0 } }, { 3, { 0, 44 } }, { 16, { 44, 308 } } } },
        GridCase { "one per row", 48, 1, 4, 2, true, { 5, 3 }, { 40, 20 }, {},
            { 45, 3 + 47 * 22 + 20 }, { { 2, { 5, 25 } }, { 48, { 5, 3 + 47 * 22 } } } },
        GridCase { "no full line", 3, 4, 2, 9, true, { 0, 0 }, { 10, 6 }, {}, { 34, 6 },
            { { 3, { 24, 0 } } } },
        GridCase { "columns", 5, 2, 3, 1, false, { 1, 2 }, { 10, 6 }, {},
            { 1 + 2 * 13 + 10, 2 + 6 + 1 + 6 },
            { { 2, { 1, 9 } }, { 3, { 14, 2 } }, { 5, { 27, 2 } } } },
        GridCase { "null cell inside a line", 4, 3, 2, 5, true, { 0, 0 }, { 10, 6 }, { 2 },
            { 22, 17 }, { { 3, { 12, 0 } }, { 4, { 0, 11 } } } },
        GridCase { "null cell at a line's end", 4, 2, 2, 5, true, { 0, 0 }, { 10, 6 }, { 2 },
            { 34, 6 }, { { 3, { 12, 0 } }, { 4, { 24, 0 } } } },
        GridCase { "only null cells after a full line", 4, 2, 2, 5, true, { 0, 0 }, { 10, 6 },
            { 3, 4 }, { 22, 6 }, { { 3, { 0, 11 } }, { 4, { 0, 11 } } } },
        GridCase { "perLine 0 is one line", 3, 0, 2, 5, true, { 0, 0 }, { 10, 6 }, {}, { 34, 6 },
            { { 3, { 24, 0 } } } },
        GridCase { "no cells", 0, 2, 2, 5, true, { 3, 3 }, { 10, 6 }, {}, { 0, 0 }, {} },
        GridCase {
            "only null cells", 2, 2, 2, 5, true, { 3, 3 }, { 10, 6 }, { 1, 2 }, { 0, 0 }, {} }));

// A factory may put its cell elsewhere and say so through the position; the line goes on from
// the cell's real place.
class MovingGrid : public CGridLayout {
public:
    using CGridLayout::CGridLayout;

protected:
    QWidget* createCell(QWidget* group, QPoint& position, int number, int) override
    {
        // The position is passed by reference, so the change reaches the layout. Cell 2 moves from
        // x = 10 to 110, cell 3 follows at 120, and the frame becomes 130 wide.
        if (number == 2)
            position.setX(position.x() + 100);
        auto* cell = new QWidget(group);
        cell->setGeometry(QRect(position, QSize(10, 10)));
        return cell;
    }
};

TEST(GridLayoutFactory, MayMoveItsCell)
{
    QWidget window;
    QWidget other;
    MovingGrid grid(&window, QPoint(0, 0), 0, 3, 3, 0, 0, true, QPoint(0, 0));
    // A parent given here takes precedence over the one given to the constructor.
    QWidget* frame = grid.createGroup(&other);
    EXPECT_EQ(frame->parentWidget(), &other);
    const QList<QWidget*> cells = frame->findChildren<QWidget*>();
    ASSERT_EQ(cells.size(), 3);
    // Relies on findChildren listing the cells in the order they were created.
    EXPECT_EQ(cells[2]->x(), 120);
    EXPECT_EQ(frame->size(), QSize(130, 10));
}

} // namespace
