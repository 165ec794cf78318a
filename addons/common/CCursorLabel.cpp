// CCursorLabel: a header strip of image cells that lights the cell under a grid cursor.
#include "CCursorLabel.h"

#include "WidgetUtilities.h"

#include <QPainter>

// Keeps a table of cell offsets and the index of the lit cell, and paints from both. The
// constructor loads the pictures and fills the table. setCursorCell and cursorOff both end in
// moveTo, which schedules a repaint, and paintEvent then copies the lit cell's rectangle from the
// highlight over the background.
CCursorLabel::CCursorLabel(QWidget* parent, const char* name, const QString& background,
    const QString& highlight, int count, int cellWidth, int cellHeight, const QString& sizes,
    bool horizontal, int xOrigin, int yOrigin)
    : QFrame(parent)
    , m_count(qMax(0, count))
    , m_cellWidth(cellWidth)
    , m_cellHeight(cellHeight)
    , m_horizontal(horizontal)
    , m_xOrigin(xOrigin)
    , m_yOrigin(yOrigin)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (!background.isEmpty())
        m_background = NS_Utilities::loadPixmap(background);
    if (!highlight.isEmpty())
        m_highlight = NS_Utilities::loadPixmap(highlight);
    setCellSizes(m_count, sizes, horizontal ? xOrigin : yOrigin);
}

CCursorLabel::~CCursorLabel() = default;

void CCursorLabel::setCellSizes(int count, const QString& sizes, int origin)
{
    QVector<int> steps;
    for (const QString& part : sizes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        // Parts that are not positive numbers are dropped, so "14;x;15" gives the steps 14 and 15.
        if (ok && size > 0)
            steps.append(size);
    }
    // Without a usable list the cells follow one another at their own size.
    if (steps.isEmpty())
        steps.append(qMax(1, m_horizontal ? m_cellWidth : m_cellHeight));
    m_offsets.clear();
    m_offsets.reserve(qMax(0, count));
    int at = origin;
    for (int i = 0; i < count; ++i) {
        m_offsets.append(at);
        // The sizes repeat when there are more cells than sizes: origin 5 with "14;15" gives 5,
        // 19, 34, 48.
        at += steps.at(i % steps.size());
    }
}

int CCursorLabel::cellOffset(int n) const
{
    return n >= 0 && n < m_offsets.size() ? m_offsets.at(n) : 0;
}

QRect CCursorLabel::cellRect(int n) const
{
    if (n < 0 || n >= m_offsets.size())
        return {};
    const int along = cellOffset(n);
    return m_horizontal ? QRect(along, m_yOrigin, m_cellWidth, m_cellHeight)
                        : QRect(m_xOrigin, along, m_cellWidth, m_cellHeight);
}

void CCursorLabel::setCursorCell(int n)
{
    if (m_count == 0)
        return;
    // Every negative cell becomes -1, the one value for nothing lit, so moveTo's comparison holds.
    // With 8 cells, 12 becomes 7.
    moveTo(n < 0 ? -1 : qMin(n, m_count - 1));
}

void CCursorLabel::cursorOff()
{
    if (m_count == 0)
        return;
    moveTo(-1);
}

void CCursorLabel::moveTo(int cell)
{
    if (cell == m_current)
        return;
    m_previous = m_current;
    m_current = cell;
    update();
}

void CCursorLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_background.isNull() || m_highlight.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
    const QRect lit = cellRect(m_current);
    // With -1 as the current cell the rectangle is empty and the bare background stays.
    if (!lit.isEmpty())
        painter.drawPixmap(lit.topLeft(), m_highlight, lit);
}
