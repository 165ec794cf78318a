// CPatchEditor: one patch grid page: the grid in a scroll area, framed by a corner picture, a
// column header with its port strip and a row header, both following the grid's scrolling.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class CCursorLabel;
class CGrid;
class CPatchRowHeader;
class IMemAPI;
class QFrame;
class QScrollArea;
class QScrollBar;
class QWidget;

// The pictures of a page; an empty name leaves that part out.
struct TPatchPageImages {
    const char* corner;
    const char* columnHeader;
    const char* rowHeader;
    const char* ball;
    const char* stripOff;
    const char* stripOn;
};

class CPatchEditor : public QObject {
    Q_OBJECT
public:
    // Builds the page into parent (nothing without one): rows x columns cells over the grid's
    // named address, the row header's rows made by rowHeader (may be null). rowPattern and
    // columnPattern are the grid's line spacing patterns.
    CPatchEditor(QWidget* parent, const QString& namedAddress, int rows, int columns,
        const TPatchPageImages& images, const QString& rowPattern, const QString& columnPattern,
        CPatchRowHeader* rowHeader);
    ~CPatchEditor() override;

    CGrid* grid() const { return m_grid; }
    QScrollArea* scrollView() const { return m_scroll; }
    CCursorLabel* cursorLabel() const { return m_cursorLabel; }
    QFrame* pageFrame() const { return m_frame; }
    QWidget* columnHeaderGroup() const { return m_columnGroup; }
    QWidget* rowHeaderGroup() const { return m_rowGroup; }
    QWidget* spacer() const { return m_spacer; }
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    // Hands the memory API to the row header when it is of that side.
    void setRowHeaderMemAPI(IMemAPI* mem, bool inputSide);

public slots:
    // Lights the port strip's cell of column x.
    void cursorMoved(int x, int y);
    void cursorOff();
    // The grid's contents moved to (x, y): the headers follow.
    void scroll(int x, int y);
    void gridValueAboutToChange(CGrid*, int, int) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage(QWidget* parent, const QString& namedAddress, const TPatchPageImages& images,
        const QString& rowPattern, const QString& columnPattern);
    void followScrollBars();

    int m_rows;
    int m_columns;
    CPatchRowHeader* m_rowHeader;
    QFrame* m_frame = nullptr;
    QWidget* m_columnGroup = nullptr;
    QWidget* m_rowGroup = nullptr;
    QScrollArea* m_scroll = nullptr;
    CGrid* m_grid = nullptr;
    CCursorLabel* m_cursorLabel = nullptr;
    QPointer<QScrollBar> m_hScrollBar;
    QWidget* m_spacer = nullptr;
};
