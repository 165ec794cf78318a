// One section of a group assignment window: its grid of eight group rows against the channels,
// the two header strips that follow the grid cursor, the scroll view that keeps the keyboard
// cursor in sight, the clear-row buttons with their question, and the notifiers that repaint
// the grid. The mute and DCA plug-ins each compile their own copy.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class CCursorLabel;
class CGrid;
class CSimpleNotifier;
class IClientServices;
class IMemAPI;
class QButtonGroup;
class QEvent;
class QScrollArea;
class QWidget;

class GroupGridSection : public QObject {
    Q_OBJECT
public:
    static constexpr int kGroups = 8;

    struct Look {
        const char* channelOff; // channel header: no cell lit
        const char* channelOn; // channel header: every cell lit
        const char* groupOff; // group-number header
        const char* groupOn;
        const char* question; // the clear-row question, "%1" the group number
    };

    // The channel header goes into channelStrip, the group-number header into groupColumn;
    // clearButtons holds the eight clear buttons, top to bottom (ids 0 to 7). scroll may be null.
    GroupGridSection(QWidget* window, CGrid* grid, QWidget* channelStrip, QWidget* groupColumn,
        QScrollArea* scroll, QWidget* clearButtons, const Look& look);

    CGrid* grid() const { return m_grid; }
    CCursorLabel* channelHeader() const { return m_channelHeader; }
    CCursorLabel* groupHeader() const { return m_groupHeader; }
    QButtonGroup* clearGroup() const { return m_clearGroup; }

    // The headers light column x and row y.
    void moveHeaders(int x, int y);
    void clearHeaders();
    // Scrolls so that the cell and two cells around it are visible.
    void ensureCellVisible(int x, int y);
    // The grid reads its cells again and paints once at the next paint.
    void repaintGrid();
    // Asks the row's question; Yes turns the row off in the model (one undo step).
    void askClearRow(int row);
    // The question for row (0 to 7), as asked.
    QString question(int row) const;

    // kGroups x count notifiers on the address pattern ("%1" the group number, 1 to 8) with the
    // indexes first to first + count - 1, each reporting to slot of receiver.
    static QList<CSimpleNotifier*> createNotifiers(IMemAPI& model, QObject* receiver,
        const char* pattern, int first, int count, const char* slot);

private:
    QWidget* const m_window;
    CGrid* const m_grid;
    QScrollArea* const m_scroll;
    CCursorLabel* m_channelHeader;
    CCursorLabel* m_groupHeader;
    QButtonGroup* m_clearGroup;
    const QString m_question;
};

namespace NSGroupWindow {

// True when the host's active editor window is window or holds it.
bool isActiveEditor(QWidget* window, IClientServices* services);
// The keyboard follows the mouse over a grid of the active group window: Enter gives the grid
// the focus, Leave gives it back to the window. Looks only at Enter and Leave; never consumes.
void followMouseFocus(QWidget* window, IClientServices* services, QObject* grid, QEvent* event);
// The 32-channel frame: the model's extension says the model is not the 48-channel one.
bool is32ChannelFrame(IMemAPI* model);

} // namespace NSGroupWindow
