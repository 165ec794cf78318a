// NSTabCommon::CTabDialog: a window of tabs over a stack of pages, each page another plug-in's
// editor opened through the host by class id the first time its tab is shown.
#pragma once

#include "win/wintypes.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVector>
#include <QWidget>

class CQKTabWidget;
class IClientServices;
class QVariant;
class QWidgetStack;

namespace NSTabCommon {

// Moves an editor window the host opened unshown into a page of another window: out of its
// workspace frame through the host (which leaves no empty frame behind), then into the page's
// 1 x 1 grid of margin 0, made when the page has none, so that it fills the page. Without
// services (no host: a window tried alone) the editor is only moved. False, with nothing
// moved, when the page has a layout of another kind.
bool embedEditor(IClientServices* services, QWidget* editor, QWidget* page);

// One page: its editor's class id, the placeholder the editor goes into, and whether the
// editor has been opened and placed there.
struct tabDialogInfo {
    QUuid classId;
    QWidget* placeholder = nullptr;
    bool created = false;
};

class CTabDialog : public QWidget {
    Q_OBJECT
public:
    CTabDialog(int pageCount, IClientServices* services, QWidget* parent = nullptr,
        const char* name = nullptr, Qt::WindowFlags flags = {});
    ~CTabDialog() override;

    // Adds the next page under the tab title; its editor is opened when the page is first shown.
    void addPage(const QUuid& classId, const QString& title);

    virtual void setBGColour(const QColor& colour);
    // Keeps the page colour for the tab widget, the stack and the page editors; with refresh
    // the current page, if a tab is chosen, is shown again (deferred).
    void setPageColour(const QColor& colour, bool refresh);
    void setDisablFontColor(const QColor& colour);
    void setDisablTabColor(const QColor& colour);

    // The current tab as an int; E_FAIL for null.
    LONG savePageState(QVariant* state);
    // Changes to the stored tab; E_FAIL for null. An index outside the pages changes nothing.
    LONG restorePageState(const QVariant* state);

    // With folding on, a deferred show overtaken by a later one before the event loop got to
    // it is dropped: only the page asked for last is opened. Off unless a window turns it on.
    void setFoldPendingShows(bool fold) { m_foldShows = fold; }
    // Whether the deferred show numbered serial may still run.
    bool showStillWanted(quint64 serial) const { return !m_foldShows || serial == m_lastShow; }

    int pageCount() const { return int(m_pages.size()); }
    const tabDialogInfo& page(int index) const { return m_pages.at(index); }
    QColor pageColour() const { return m_pageColour; }
    CQKTabWidget* tabWidget() const { return m_tabWidget; }
    QWidgetStack* pageStack() const { return m_pageStack; }

public slots:
    // A page index of 0 or more posts the switch to the GUI thread's event queue; a complemented
    // index (~page) shows the page at once, opening its editor the first time. Indexes outside
    // the pages change nothing.
    void showPage(int ipage);

private:
    void showPageNow(int page);

    QVector<tabDialogInfo> m_pages;
    int m_pagesAdded = 0;
    IClientServices* m_services;
    QColor m_pageColour { 67, 68, 78 };
    CQKTabWidget* m_tabWidget = nullptr;
    QWidgetStack* m_pageStack = nullptr;
    bool m_foldShows = false;
    quint64 m_lastShow = 0;
};

// One deferred page show, a child of its tab window: the event finds it gone (and drops the
// show) when the window was closed meanwhile.
class ShowPageAction : public QObject {
    Q_OBJECT
public:
    explicit ShowPageAction(CTabDialog* dialog, quint64 serial = 0);
    // The marshalling callback: deletes the action, then shows the page.
    static void perform(QObject* action, int ipage);

private:
    QPointer<CTabDialog> m_dialog;
    quint64 m_serial;
};

} // namespace NSTabCommon
