// CPatchWindowCommon: what every patch editor window does around its grid pages: the row list
// and its highlight, the cursor kept in view, the grid focus on mouse entry and the question
// before a patch changes.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class CGrid;
class CPatchEditor;
class IClientServices;
class IMemAPI;
class QColor;
class QWidget;

class CPatchWindowCommon : public QObject {
    Q_OBJECT
public:
    // window: the editor window (its object name is its form's); inputSide picks the row
    // colours.
    CPatchWindowCommon(QWidget* window, IClientServices* services, bool inputSide);
    ~CPatchWindowCommon() override;

    void setMemAPI(IMemAPI* mem) { m_mem = mem; }
    IMemAPI* memAPI() const { return m_mem; }

    // Styles the page's grid (cursor line colour per editor) and follows its cursor, its
    // keyboard cursor and the mouse entering it.
    void addPage(CPatchEditor* page, const QColor& cursorLineColour);

    const QList<QPointer<QWidget>>& rows() const { return m_rows; }
    int highlightedRow() const { return m_highlighted; }

    // The question before a change: nothing without a grid, a model or preferences, or when
    // neither preference 5 (every change) nor 13 (a replaced patch) is on; with only 13 on,
    // asked only when replaces. No cancels the grid's change; a window closed meanwhile is
    // left alone.
    void confirmPatchChange(CGrid* grid, const QString& text, bool replaces);
    // "Change patch?\n[%1] : %2 -> %3" with the three texts.
    static QString patchQuestion(
        const QString& destination, const QString& current, const QString& chosen);
    // The model's text of value in a value-text list (empty outside it).
    QString valueText(int list, int value, int channel = 0) const;
    // The model's value of a parameter (0 without a model).
    int modelValue(short element, short parameter, short channel) const;
    // The source feeding output port p of the output patch grid (0-15 omni outputs, 16-63 slot
    // outputs, 64-79 rack inputs, 80-81 2-track outputs); 0 for other ports.
    int portSource(int port) const;

public slots:
    void onRowHeaderCreate(QWidget* row);
    // The row under the grid cursor (y) is lit.
    void cursorMoved(int x, int y);
    void clearSelectedHeader();
    // The cell (x, y) of the sending grid and its neighbours come into view.
    void kbCursorMoved(int x, int y);
    // Relabels every input row for the console's pair mode.
    void onVerticalPairModeChange(int mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void colourRow(int row, bool highlighted);
    // The host's active editor when it is this window or holds it, else null.
    QWidget* activeEditor() const;

    QWidget* m_window;
    IClientServices* m_services;
    bool m_inputSide;
    IMemAPI* m_mem = nullptr;
    QList<QPointer<QWidget>> m_rows;
    QList<QPointer<CPatchEditor>> m_pages;
    int m_highlighted = -1;
};
