// CCursorLabel: a header strip of image cells that lights the cell under a grid cursor.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QString>
#include <QVector>

// The background pixmap is the strip with no cell lit, the highlight pixmap the same strip with
// every cell lit; the lit cell is copied from the highlight at the cell's offset along the
// strip and at the origin across it. A strip without both pixmaps paints nothing.
class CCursorLabel : public QFrame {
    Q_OBJECT
public:
    // sizes: the cell widths (horizontal) or heights along the strip, ";"-separated, taken
    // cyclically; "14;15" puts the cells at 0, 14, 29, 43, ...
    CCursorLabel(QWidget* parent, const char* name, const QString& background,
        const QString& highlight, int count, int cellWidth, int cellHeight, const QString& sizes,
        bool horizontal, int xOrigin, int yOrigin);
    ~CCursorLabel() override;

    // Lights cell n; cells past the end light the last one, a cell below 0 lights nothing.
    // Repaints only when the lit cell changes.
    void setCursorCell(int n);
    // Lights nothing.
    void cursorOff();
    // Rebuilds the offsets: origin first, then the running sum of the sizes.
    void setCellSizes(int count, const QString& sizes, int origin);
    // Offset n of the table, 0 outside it.
    virtual int cellOffset(int n) const;

    int cellCount() const { return m_count; }
    int currentCell() const { return m_current; }
    int previousCell() const { return m_previous; }
    const QVector<int>& offsets() const { return m_offsets; }
    // The strip rectangle cell n occupies (empty outside the table).
    QRect cellRect(int n) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void moveTo(int cell);

    QPixmap m_background;
    QPixmap m_highlight;
    int m_count;
    int m_cellWidth;
    int m_cellHeight;
    bool m_horizontal;
    int m_xOrigin;
    int m_yOrigin;
    int m_current = -1;
    int m_previous = -1;
    QVector<int> m_offsets;
};
