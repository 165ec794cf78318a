// NS_Utilities::CGridLayout: the placing of generated cells in lines.
#include "CGridLayout.h"

#include <QFrame>
#include <QRect>

#include <optional>

namespace NS_Utilities {

CGridLayout::CGridLayout(QWidget* parent, const QPoint& origin, int cellData, int count,
    int perLine, int hSpacing, int vSpacing, bool horizontal, const QPoint& firstCell)
    : QObject(parent)
    , m_origin(origin)
    , m_cellData(cellData)
    , m_count(count)
    , m_perLine(perLine)
    , m_hSpacing(hSpacing)
    , m_vSpacing(vSpacing)
    , m_horizontal(horizontal)
    , m_firstCell(firstCell)
{
}

QWidget* CGridLayout::createGroup(QWidget* parent)
{
    if (!parent)
        parent = qobject_cast<QWidget*>(this->parent());
    return createGroup(parent, m_origin, m_cellData, m_count, m_perLine, m_hSpacing, m_vSpacing,
        m_horizontal, m_firstCell);
}

QWidget* CGridLayout::createGroup(QWidget* parent, const QPoint& origin, int cellData, int count,
    int perLine, int hSpacing, int vSpacing, bool horizontal, const QPoint& firstCell)
{
    // Without a background of its own the frame shows its parent's through it.
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);

    QPoint p = firstCell;
    std::optional<QRect> last; // the last placed cell
    std::optional<int> lineExtent; // the far edge of the first full line
    for (int n = 1; n <= count; ++n) {
        QWidget* cell = createCell(frame, p, n, cellData);
        emit widgetCreated(cell);
        if (!cell)
            continue; // takes no room and ends no line
        last = QRect(p, cell->size());
        const int w = last->width();
        const int h = last->height();
        if (perLine <= 0 || n % perLine != 0) {
            if (horizontal)
                p.rx() += w + hSpacing;
            else
                p.ry() += h + vSpacing;
            continue;
        }
        if (!lineExtent)
            lineExtent = horizontal ? p.x() + w : p.y() + h;
        if (n == count)
            continue;
        if (horizontal) {
            p.setX(firstCell.x());
            p.ry() += h + vSpacing;
        } else {
            p.setY(firstCell.y());
            p.rx() += w + hSpacing;
        }
    }

    // Measured from the last placed cell, so that null cells after a full line add no empty
    // line. No cell at all gives an empty frame.
    QSize size;
    if (last) {
        const int alongEdge = horizontal ? last->x() + last->width() : last->y() + last->height();
        const int extent = lineExtent.value_or(alongEdge);
        size = horizontal ? QSize(extent, last->y() + last->height())
                          : QSize(last->x() + last->width(), extent);
    } else {
        size = QSize(0, 0);
    }
    frame->setGeometry(QRect(origin, size));
    return frame;
}

} // namespace NS_Utilities
