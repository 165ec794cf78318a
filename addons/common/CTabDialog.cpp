// The tab window: its tabs, its page stack and the deferred opening of its page editors.
#include "CTabDialog.h"

#include "CQKTabWidget.h"
#include "IClientServices.h"
#include "QWidgetStack.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPalette>

#include <QVariant>
#include <algorithm>

namespace NSTabCommon {

namespace {

// Changes the Window role alone, so the widget's other palette roles stay as they were. A child
// widget paints its Window colour only with autoFillBackground on; without that call the new
// colour would not show.
void setBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

bool embedEditor(IClientServices* services, QWidget* editor, QWidget* page)
{
    if (!editor || !page)
        return false;
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    // Tested before the editor is touched, so a refusal leaves it where it was. A page without any
    // layout passes and gets its grid below.
    if (!grid && page->layout())
        return false;
    if (services) {
        services->UI_reparentEditor(editor, page, QPoint(0, 0), true);
    } else {
        editor->setParent(page, Qt::Widget);
        editor->move(0, 0);
        editor->show();
    }
    if (!grid) {
        grid = new QGridLayout(page);
        grid->setContentsMargins(0, 0, 0, 0);
    }
    grid->addWidget(editor, 0, 0);
    return true;
}

// pageCount only presizes m_pages, a negative count giving 0; m_pagesAdded decides which indexes
// exist. With pageCount 3 and two addPage calls, index 2 is still refused by showPage.
CTabDialog::CTabDialog(int pageCount, IClientServices* services, QWidget* parent, const char* name,
    Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pages(std::max(0, pageCount))
    , m_services(services)
{
    if (name) {
        setObjectName(QString::fromLatin1(name));
        setWindowTitle(QString::fromLatin1(name));
    }
    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("Tarvik Dot Font 1"));
    setFont(windowFont);

    auto* layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("MeterWindowLayout"));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    // Runs while m_tabWidget is still null, which is why setBGColour tests it. Being called from
    // the constructor, it reaches this class's version even when a derived class overrides it.
    setBGColour(m_pageColour);

    m_tabWidget = new CQKTabWidget(this, "TabWidget");
    setBackground(m_tabWidget, m_pageColour);
    m_tabWidget->setEnblFontColor(QColor(255, 255, 255));
    m_tabWidget->setDisablFontColor(QColor(0, 0, 0));
    m_tabWidget->setTitleString(QString());
    m_tabWidget->setTabWidth(116);
    m_tabWidget->setAnchor(true);
    m_tabWidget->setWidgetStackAnchor(true);

    m_pageStack = new QWidgetStack(m_tabWidget, "pageStack");
    m_pageStack->setGeometry(19, 42, 710, 530);
    QPalette stackPalette = m_pageStack->palette();
    stackPalette.setColor(QPalette::WindowText, QColor(255, 255, 255));
    m_pageStack->setPalette(stackPalette);
    setBackground(m_pageStack, m_pageColour);
    m_pageStack->setLineWidth(0);

    layout->addWidget(m_tabWidget, 0, 0);
    resize(minimumSizeHint().expandedTo(QSize(711, 601)));

    // A chosen tab raises the page of the same index in the stack, whose aboutToShow passes that
    // index to showPage. The index is not negative, so the editor is opened later from the event
    // queue and not inside the stack's signal.
    connect(m_tabWidget, &CQKTabWidget::tabChanged, m_pageStack,
        qOverload<int>(&QWidgetStack::raiseWidget));
    connect(m_pageStack, qOverload<int>(&QWidgetStack::aboutToShow), this, &CTabDialog::showPage);
}

CTabDialog::~CTabDialog() = default;

void CTabDialog::addPage(const QUuid& classId, const QString& title)
{
    if (m_pagesAdded >= m_pages.size())
        m_pages.resize(m_pagesAdded + 1);
    // One index serves as the stack id, the position in m_pages and the place among the titles, so
    // the three must grow together. Titles are joined with semicolons: "A" followed by "B" gives
    // "A;B".
    const int index = m_pagesAdded++;
    auto* placeholder = new QWidget(m_pageStack);
    placeholder->setObjectName(QStringLiteral("page%1").arg(index));
    m_pageStack->addWidget(placeholder, index);
    const QString titles = m_tabWidget->titleString();
    m_tabWidget->setTitleString(titles.isEmpty() ? title : titles + u';' + title);
    m_pages[index] = tabDialogInfo { classId, placeholder, false };
}

void CTabDialog::setBGColour(const QColor& colour)
{
    setBackground(this, colour);
    if (m_tabWidget)
        m_tabWidget->setTabBGColour(colour);
}

void CTabDialog::setPageColour(const QColor& colour, bool refresh)
{
    // Stored before anything is repainted, because showPageNow gives an editor this colour when it
    // places it in its page.
    m_pageColour = colour;
    setBackground(m_tabWidget, colour);
    setBackground(m_pageStack, colour);
    // Before the first tab is chosen there is no page to show again.
    if (refresh && m_tabWidget->tabId() >= 0)
        showPage(m_tabWidget->tabId());
}

void CTabDialog::setDisablFontColor(const QColor& colour)
{
    m_tabWidget->setDisablFontColor(colour);
}

void CTabDialog::setDisablTabColor(const QColor& colour)
{
    m_tabWidget->setDisablTabColor(colour);
}

LONG CTabDialog::savePageState(QVariant* state)
{
    if (!state)
        return E_FAIL;
    *state = QVariant(m_tabWidget->tabId());
    return 0;
}

LONG CTabDialog::restorePageState(const QVariant* state)
{
    if (!state)
        return E_FAIL;
    bool ok = false;
    const int page = state->toInt(&ok);
    // Restoring works only after the pages were added. A value that is no number, or a negative id
    // saved before a tab was chosen, leaves the tab alone and still returns 0.
    if (ok && page >= 0 && page < m_pagesAdded)
        m_tabWidget->changeTab(page);
    return 0;
}

void CTabDialog::showPage(int ipage)
{
    // The complement keeps page 0 distinct, which a minus sign could not: ~0 is -1, and ~2 is -3,
    // which turns back into 2 here.
    if (ipage < 0) {
        showPageNow(~ipage);
        return;
    }
    if (ipage >= m_pagesAdded || !CAppServer::s_marshallDispatcher)
        return;
    // The serial rises with folding off too. With folding on and shows 4 and 5 both queued,
    // m_lastShow is 5, so show 4 is dropped when its event runs.
    QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
        new TMarshallEvent(
            new ShowPageAction(this, ++m_lastShow), &ShowPageAction::perform, ipage));
}

void CTabDialog::showPageNow(int page)
{
    // The range is tested again because a complemented index comes here without passing the test
    // in showPage.
    if (page < 0 || page >= m_pagesAdded)
        return;
    tabDialogInfo& info = m_pages[page];
    // created is set only once the editor sits in its placeholder, so a failed opening is tried
    // again at the next show. The tab is changed in either case.
    if (!info.created && m_services) {
        QWidget* editor = nullptr;
        const LONG result = m_services->UI_openEditor(info.classId, 1, &editor, nullptr, false);
        if (result >= 0 && editor && embedEditor(m_services, editor, info.placeholder)) {
            setBackground(editor, m_pageColour);
            info.created = true;
        }
    }
    m_tabWidget->changeTab(page);
}

// A child of its window, so that an action whose event never runs goes with the window.
ShowPageAction::ShowPageAction(CTabDialog* dialog, quint64 serial)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_serial(serial)
{
}

void ShowPageAction::perform(QObject* action, int ipage)
{
    auto* self = qobject_cast<ShowPageAction*>(action);
    if (!self)
        return;
    // Both members are copied out first, since they are gone once the action is deleted. The
    // QPointer copy turns null if the window dies.
    QPointer<CTabDialog> dialog = self->m_dialog;
    const quint64 serial = self->m_serial;
    // Deleted here, not later: a deferred deletion could outlive the plug-in file that holds
    // the action's code when the host unloads it.
    delete self;
    // A negative ipage must stop here: its complement would be a valid index again and showPage
    // would post another event instead of showing the page.
    if (ipage >= 0 && dialog && dialog->showStillWanted(serial))
        dialog->showPage(~ipage);
}

} // namespace NSTabCommon
