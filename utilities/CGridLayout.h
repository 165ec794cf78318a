// NS_Utilities::CGridLayout: places a numbered run of generated cells in lines of a fixed length
// inside a borderless group frame, sized to its cells. Subclasses create the cells.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace NS_Utilities {

class CGridLayout : public QObject {
    Q_OBJECT
public:
    // Cells are numbered 1 to count; a line ends after every cell whose number is a multiple of
    // perLine (perLine 0 or less: one line). horizontal: lines are rows, else columns. Cell 1
    // sits at firstCell inside the frame, which is placed at origin. cellData goes to every
    // createCell call unchanged.
    CGridLayout(QWidget* parent, const QPoint& origin, int cellData, int count, int perLine,
        int hSpacing, int vSpacing, bool horizontal, const QPoint& firstCell);

    // Builds one group inside parent (null: the layout's parent widget; none gives a top-level
    // frame) and returns its frame, owned by parent; the cells are the frame's children.
    QWidget* createGroup(QWidget* parent = nullptr);

signals:
    // Once per createCell call, with its result (null included), right after the call.
    void widgetCreated(QWidget* cell);

protected:
    QWidget* createGroup(QWidget* parent, const QPoint& origin, int cellData, int count,
        int perLine, int hSpacing, int vSpacing, bool horizontal, const QPoint& firstCell);

    // Creates cell number as a child of group with its top-left corner at position, or
    // returns null for no cell. A factory that places its cell elsewhere writes the place it
    // chose back into position; the layout goes on from there.
    virtual QWidget* createCell(QWidget* group, QPoint& position, int number, int cellData) = 0;

private:
    QPoint m_origin;
    int m_cellData;
    int m_count;
    int m_perLine;
    int m_hSpacing;
    int m_vSpacing;
    bool m_horizontal;
    QPoint m_firstCell;
};

} // namespace NS_Utilities
