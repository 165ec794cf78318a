// A pop-up list over one console parameter: a button that shows the chosen entry and opens the
// entries in their groups and columns.
#pragma once

#include "COnOffButton.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTimer>

class CPopupList;

namespace NS_Utilities {
class IConfirmUserAction;
}

// Entries have a raw value (the parameter's value, their position in the full list) and a
// position (their place in the list as shown, after the trims). A choice by the user is
// confirmed, written and reported; a selection made by code is only reported.
class CPopup : public COnOffButton {
    Q_OBJECT
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(int columnsCount READ columnsCount WRITE setColumnsCount)
    Q_PROPERTY(QSize labelSize READ labelSize WRITE setLabelSize)
    Q_PROPERTY(int cellSpacing READ cellSpacing WRITE setCellSpacing)
public:
    struct Entry {
        QString text;
        int raw;
    };

    explicit CPopup(QWidget* parent = nullptr, const char* name = nullptr);
    ~CPopup() override;

    // ";"-separated entries, raw value = position from 0; the trims made so far apply.
    void setLabels(const QString& labels);
    // A generated list: the model's string list of that id, built when the pop-up has a model
    // and again on forceDynamicListRecreation.
    void setTableId(int id);
    int tableId() const { return m_tableId; }
    // Rebuilds a generated list now (a model is needed); emits dynamicListCreated each time.
    void forceDynamicListRecreation(int reason = 1);
    // Those raw values go from the list, the others keep theirs; kept for later rebuilds.
    void removeMenuRange(int first, int last);
    // Forgets the entries and the trims.
    void mappingsDelete();
    // ";"-separated group sizes: each group starts a new block of rows in the list.
    void setGroupOverride(const QString& sizes);
    void setColumnsCount(int columns);
    int columnsCount() const { return m_columns; }
    void setLabelSize(const QSize& size);
    void setLabelSize(int width, int height) { setLabelSize(QSize(width, height)); }
    QSize labelSize() const { return m_labelSize; }
    void setButtonTextColor(const QColor& color);
    // Space between the cells of the list; negative values overlap them.
    void setCellSpacing(int spacing) { m_cellSpacing = spacing; }
    int cellSpacing() const { return m_cellSpacing; }

    // Selects the entry at a position and reports it; asks nothing and writes nothing.
    void setSelection(int position);
    // Shows the entry as selected; reports it only when report is true.
    void setSelectText(int position, bool report = false);
    int currentSelection() const;
    int currentRawSelection() const { return m_raw; }
    // null: no question before a choice applies.
    void setUserConfirmAction(NS_Utilities::IConfirmUserAction* action) { m_confirm = action; }
    // A double click inside this rectangle edits the label (with labelEditEnabled).
    void setLabelContains(const QRect& rect) { m_labelRect = rect; }

    const QList<Entry>& entries() const { return m_entries; }
    int positionOfRaw(int raw) const;
    QString entryText(int position) const;
    // The open list, or null.
    CPopupList* openList() const { return m_list; }
    // The user's choice of the entry at a position, as a click in the list makes it.
    void choose(int position);
    // On: picking the entry already current is reported (a window may rebind on it), without
    // a question and without a write. Off by default: such a pick does nothing.
    void setReportRepeatedPick(bool report) { m_reportRepeatedPick = report; }
    bool reportsRepeatedPick() const { return m_reportRepeatedPick; }

    // Set by a window so that a double click in the label rectangle edits the label.
    bool labelEditEnabled = false;

signals:
    void selectionChanged(int position);
    void selectionChanged(int position, CPopup* popup);
    void rawSelectionChanged(int raw);
    void dynamicListCreated(CPopup* popup);
    void labelEdit();
    void hideLabel();

public slots:
    void setRawSelection(int raw);
    // Opens the list at the pop-up's place.
    void dynamicPopup();
    // Closes the list without a choice.
    void cancel();
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    void showValue(int value) override;
    void act() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void rebuildEntries();
    void buildGeneratedList();
    void reportSelection();
    bool inLabelRect(const QPoint& pos) const;
    friend class CPopupList;
    // The open list went away on its own.
    void listHidden(CPopupList* list);

    QStringList m_labels;
    QList<Entry> m_entries;
    QList<QPair<int, int>> m_trims;
    QList<int> m_groups;
    int m_tableId = 0;
    bool m_generated = false;
    bool m_listBuilt = false;
    int m_columns = 1;
    QSize m_labelSize { 55, 16 };
    int m_cellSpacing = 0;
    int m_raw = -1;
    bool m_reportRepeatedPick = false;
    QRect m_labelRect;
    NS_Utilities::IConfirmUserAction* m_confirm = nullptr;
    QPointer<CPopupList> m_list;
    QTimer m_openDelay;
};

// The open list of a pop-up: cells in groups and columns, a cursor the keys move. A release
// picks the entry under it once the pointer has been pressed in the list or has moved onto
// another entry than the one it was over when the list opened: the release of the press that
// opened the list picks nothing, as in a menu.
class CPopupList : public QWidget {
    Q_OBJECT
public:
    CPopupList(
        CPopup* popup, const QList<int>& groups, int columns, const QSize& cell, int spacing);

    int cursor() const { return m_cursor; }
    QRect cellRect(int position) const;
    int cellAt(const QPoint& pos) const;
    // Where the pointer was when the list opened (global).
    void notePointerAtOpening(const QPoint& global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void moveCursorTo(int position);
    void layoutCells(const QList<int>& groups, int columns, const QSize& cell, int spacing);

    CPopup* m_popup;
    QList<QRect> m_cells;
    QList<int> m_rowOf;
    QList<int> m_columnOf;
    int m_cursor = -1;
    int m_cellAtOpening = -1;
    bool m_releasePicks = false;
};
