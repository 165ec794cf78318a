// A grid of on/off cells over console parameters: patch grids, group assignments and bit
// fields, with a keyboard cursor and a question before each change.
#pragma once

#include "CImageStrip.h"
#include "CMemProxyWidget.h"

#include <QColor>
#include <QVector>
#include <QWidget>

// How a cell maps to the model, one rule for every grid:
// - With appended address lines: orientation 1 puts line i on row i, orientation 0 on column i;
//   along the line, the cell at field f is on while the line's value is f + x1 (0 is none); a
//   click writes f + x1, or 0 on the cell that is on. Lines hold one cell each.
// - Multi mode: column j is the named address at index j, row r its parameter + r; a cell is
//   on for any value but 0 and a click writes 1 or 0.
// - Bit mask or bit order: row r is the named address at index r, column j the bit the bit
//   order names for j (j itself without one); a click toggles the bit.
// - Otherwise row r is the named address at index r and column c is on while its value is c + 1.
// Cells are given as (column, row) except in bit grids, whose signals give (row, column).
// aboutToChangeValue is emitted before each user change with (field, line) of appended-line
// grids and (column, row) otherwise; a slot that calls setChangeOperationCancelled(true) drops
// the change.
class CGrid : public QWidget, public CMemProxyWidget {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int horCount READ horCount WRITE setHorCount)
    Q_PROPERTY(int verCount READ verCount WRITE setVerCount)
    Q_PROPERTY(int orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(bool valueAsBitMask READ valueAsBitMask WRITE setValueAsBitMask)
    Q_PROPERTY(QString bitOrder READ bitOrder WRITE setBitOrder)
    Q_PROPERTY(int multiMode READ multiMode WRITE setMultiMode)
    Q_PROPERTY(QString ballImg READ ballImg WRITE setBallImg)
    Q_PROPERTY(int cursorThickness READ cursorThickness WRITE setCursorThickness)
    Q_PROPERTY(QColor cursorLineColor READ cursorLineColor WRITE setCursorLineColor)
    Q_PROPERTY(QColor gridLineColor READ gridLineColor WRITE setGridLineColor)
    Q_PROPERTY(QString gridWidths READ gridWidths WRITE setGridWidths)
    Q_PROPERTY(QString gridHeights READ gridHeights WRITE setGridHeights)
    Q_PROPERTY(QString cellWidths READ cellWidths WRITE setCellWidths)
    Q_PROPERTY(QString disabledRects READ disabledRects WRITE setDisabledRects)
    Q_PROPERTY(int altChannelThreshold READ altChannelThreshold WRITE setAltChannelThreshold)
    Q_PROPERTY(bool autoUpdates READ autoUpdates WRITE setAutoUpdates)
public:
    static constexpr int kCellHeight = 13;
    static constexpr int kCellWidth = 13;

    explicit CGrid(QWidget* parent = nullptr, const char* name = nullptr);
    ~CGrid() override;

    int horCount() const { return m_rows; }
    void setHorCount(int rows);
    int verCount() const { return m_columns; }
    void setVerCount(int columns);
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation);
    bool valueAsBitMask() const { return m_bitMask; }
    void setValueAsBitMask(bool on);
    QString bitOrder() const { return m_bitOrderText; }
    // "rows:bit of column 0,bit of column 1,..."; the part before ':' is kept as given.
    void setBitOrder(const QString& order);
    int multiMode() const { return m_multi; }
    void setMultiMode(int mode);
    QString ballImg() const { return m_ball.name(); }
    void setBallImg(const QString& name);
    int cursorThickness() const { return m_cursorThickness; }
    void setCursorThickness(int pixels);
    QColor cursorLineColor() const { return m_cursorColor; }
    void setCursorLineColor(const QColor& color);
    QColor gridLineColor() const { return m_lineColor; }
    void setGridLineColor(const QColor& color);
    // Thicknesses of the lines after each column (row), each followed by a comma.
    QString gridWidths() const { return m_gridWidthsText; }
    void setGridWidths(const QString& list);
    QString gridHeights() const { return m_gridHeightsText; }
    void setGridHeights(const QString& list);
    // The widths of the first columns, ","- or ";"-separated; the others are kCellWidth wide.
    QString cellWidths() const { return m_cellWidthsText; }
    void setCellWidths(const QString& list);
    // "(first column, first row, columns, rows)" groups separated by ";"; a null text clears.
    QString disabledRects() const { return m_disabledText; }
    void setDisabledRects(const QString& rects);
    // Appended-line grids: with a threshold t, the fields from t on stand for the values 16
    // higher (the inputs 33-48 a 32-channel console lacks are skipped); -1, none. swapChannels
    // is kept for the forms and changes no mapping.
    int altChannelThreshold() const { return m_altThreshold; }
    void setAltChannelThreshold(int threshold)
    {
        m_altThreshold = threshold;
        update();
    }
    void swapChannels(int a, int b, int c, int d);
    // The grid follows its addresses itself; kept for the forms.
    bool autoUpdates() const { return m_autoUpdates; }
    void setAutoUpdates(bool on) { m_autoUpdates = on; }

    // A further address line; x1 is the value of field 0, x2 is kept with the line.
    void appendAddress(short element, short parameter, short channel, int x1, int x2);
    int lineCount() const { return int(m_lines.size()); }
    // Fields first to last (cells along a line) take no changes.
    void removeFieldRange(int first, int last);

    // Sets or clears a column's bit in every row of a bit grid, writing the rows that change.
    void setAllChannelsForField(int column, bool on);
    // Turns every cell of a row off in the model; one undo step.
    void clearRow(int row);
    // Turns every cell off in the model; one undo step.
    void clearAll();
    // Reads every value again and redraws the grid.
    void clearBG();
    // A line's (appended-line grids) or row's value: as a field, -1 for none; else raw.
    int getValue(int line, bool asField) const;
    // The pixel rectangle of a cell given as the grid's signals give it.
    void index2PixelRect(const QPoint& cell, QRect& out) const;
    void setChangeOperationCancelled(bool cancelled) { m_cancelled = cancelled; }

    // (column, row) always.
    QRect cellRect(int column, int row) const;
    bool isCellOn(int column, int row) const;
    bool isCellDisabled(int column, int row) const;
    QPoint cursorCell() const { return m_cursor; }
    QSize sizeHint() const override;

    void setNamedAddress(const QString& text) override { TMemProxy::setNamedAddress(text); }
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    void applyConnection(int index) override;

signals:
    void aboutToChangeValue(CGrid* grid, int first, int second);
    void aboutToChangeValue(CGrid* grid, int first, int second, int value);
    void cursorMoved(int first, int second);
    void kbCursorMoved(int first, int second);
    void cursorOff();

public slots:
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showValue(int) override { }
    // A cell stands for its own parameter: a click's undo record holds that cell alone.
    std::optional<IMemAPI::TSingleBaseAddress> partAt(const QPoint& position) const override;

private:
    enum class Kind { Lines, Multi, Bits, Fields };
    struct Line {
        IMemAPI::TSingleBaseAddress address;
        int x1 = 0;
        int x2 = 0;
    };
    struct Change {
        int slot;
        int value;
    };

    Kind kind() const;
    bool bitGrid() const { return kind() == Kind::Bits; }
    int slotCount() const;
    int slotOf(int column, int row) const;
    IMemAPI::TSingleBaseAddress slotAddress(int slot) const;
    int fieldOf(int column, int row) const;
    int bitOf(int column) const;
    // The value of field of an appended line, and the field of a value (-1 for none).
    static constexpr int kSkippedChannels = 16;
    int lineValue(int slot, int field) const;
    int lineField(int slot, int value) const;
    // The value a click on the cell writes to its slot.
    int toggledValue(int column, int row) const;
    // The signals' coordinates of a cell.
    QPoint reported(int column, int row) const;
    QPoint fromReported(const QPoint& cell) const;
    void resolveIndexes();
    void registerSlots();
    void registerAll();
    void unregisterSlots();
    void refreshSlots();
    bool canWrite() const;
    void writeChanges(const QVector<Change>& changes, bool undoStep);
    void userToggle(int column, int row);
    void moveCursor(int column, int row, bool byKeyboard);
    int columnAt(int x) const;
    int rowAt(int y) const;
    int columnLeft(int column) const;
    int rowTop(int row) const;
    int columnWidth(int column) const;
    void relayout();
    void updateSlotCells(int slot, int before, int after);

    int m_rows = 1;
    int m_columns = 1;
    int m_orientation = 0;
    bool m_bitMask = false;
    QString m_bitOrderText;
    QVector<int> m_bitColumns;
    int m_multi = 0;
    CImageStrip m_ball;
    int m_cursorThickness = 1;
    QColor m_cursorColor { 177, 204, 255 };
    QColor m_lineColor { 102, 102, 102 };
    QString m_gridWidthsText;
    QString m_gridHeightsText;
    QString m_cellWidthsText;
    QVector<int> m_lineWidths;
    QVector<int> m_lineHeights;
    QVector<int> m_cellWidths;
    QString m_disabledText;
    QVector<QRect> m_disabled;
    int m_altThreshold = -1;
    bool m_autoUpdates = false;
    int m_firstRemoved = -1;
    int m_lastRemoved = -1;

    QVector<Line> m_lines;
    QVector<IMemAPI::TSingleBaseAddress> m_indexAddresses;
    QVector<int> m_values;
    QList<quint32> m_slotKeys;
    QVector<int> m_columnLeft;
    QVector<int> m_rowTop;
    QPoint m_cursor { -1, -1 };
    // The mouse left since the cursor was last reported: the next move reports it again, also
    // onto the cell it left.
    bool m_cursorOff = false;
    bool m_cancelled = false;
};
