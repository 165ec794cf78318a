// The library tab window: pages embedded on first show, and the unsaved-library warning.
#include "CLibrary.h"

#include "CLibraryAddOn.h"
#include "CTabDialog.h"
#include "IClientServices.h"
#include "UserDialogs.h"

#include <QCloseEvent>

// Shows five libraries as tabs and fills a tab's page with an editor window only when that tab is
// visited. A tab change raises the page in libStack and reaches slotTabChanged, which records the
// tab and has setupLibraryPage open and embed the window through the host's client services.
// m_currentTab is the shared state: it must be set before setupLibraryPage runs, because it is the
// key under which the window is kept. Closing warns about modified libraries but does not prevent
// the close.
const QUuid CLibrary::kTemplateClassId(
    0x8FF5A98A, 0x6E8D, 0x4BBD, 0xB9, 0x19, 0xCE, 0xF6, 0xDB, 0x36, 0x25, 0x35);

// The row index is the tab number and also the libStack id given in the constructor, so the two
// orders must change together.
const CLibrary::Page CLibrary::kPageTable[kPages] = {
    { "page_Dynamics", 7, "Dynamics" },
    { "page_InputEq", 5, "Input EQ" },
    { "page_OutputEq", 6, "Output EQ" },
    { "page_Effect", 9, "Effect" },
    { "page_Geq", 8, "GEQ" },
};

const CLibrary::Page CLibrary::kWarningOrder[kPages] = {
    { "page_Dynamics", 7, "Dynamics" },
    { "page_InputEq", 5, "Input EQ" },
    { "page_OutputEq", 6, "Output EQ" },
    { "page_Effect", 9, "Effect" },
    { "page_Geq", 8, "GEQ" },
};

CLibrary::CLibrary(IGenericEditorPluginInterface* addOn, int initialPage, QWidget* parent)
    : TEditorWindow(addOn, parent)
    , m_initialPage(initialPage)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CLibrary"));
    int id = 0;
    for (QWidget* page : { page_Dynamics, page_InputEq, page_OutputEq, page_Effect, page_Geq })
        libStack->addWidget(page, id++);
    languageChange();
    const QSize hint = minimumSizeHint();
    resize(std::max(900, hint.width()), std::max(648, hint.height()));
    // Connected before slotTabChanged, so the page is already raised when its window is embedded;
    // Qt runs slots in connection order.
    connect(
        libTab, &CQKTabWidget::tabChanged, libStack, qOverload<int>(&QWidgetStack::raiseWidget));
    connect(this, &CLibrary::tabChanged, libTab, &CQKTabWidget::changeTab);
    connect(libTab, &CQKTabWidget::tabChanged, this, &CLibrary::slotTabChanged);
}

void CLibrary::languageChange()
{
    setWindowTitle(tr("Library"));
    libTab->setTitleString(QStringLiteral("DYNAMICS;INPUT EQ;OUTPUT EQ;EFFECT;GEQ"));
}

void CLibrary::postInitialize()
{
    int page = m_initialPage;
    // A start page of -1 falls back to the first tab. The signal is sent here and not from the
    // constructor, where a subclass's openEditor could not be reached yet.
    if (page < 0 || page > 10)
        page = 0;
    emit tabChanged(page);
}

void CLibrary::slotTabChanged(int tab)
{
    // A repeated signal for the current tab does nothing, so a page that failed to fill is retried
    // only after another tab has been shown.
    if (tab == m_currentTab)
        return;
    m_currentTab = tab;
    if (tab < 0 || tab >= kPages)
        return;
    setupLibraryPage(kPageTable[tab].library, libStack->widget(tab));
}

IClientServices* CLibrary::services()
{
    IGenericEditorPluginInterface* plugIn = nullptr;
    addOn(&plugIn);
    auto* libraryAddOn = dynamic_cast<CLibraryAddOn*>(plugIn);
    return libraryAddOn ? libraryAddOn->services() : nullptr;
}

LONG CLibrary::openEditor(const QUuid& id, int kind, QWidget** out)
{
    IClientServices* host = services();
    return host ? host->UI_openEditor(id, kind, out, nullptr, false) : E_FAIL;
}

void CLibrary::setupLibraryPage(int library, QWidget* page)
{
    if (m_currentTab < 0 || library == -1 || !page)
        return;
    // A page whose window something else destroyed embeds a new one.
    if (m_pageWindows.contains(m_currentTab) && m_pageWindows.value(m_currentTab))
        return;
    QWidget* window = nullptr;
    // The page stays empty when no window comes; the next visit tries again.
    if (openEditor(kTemplateClassId, library + 1, &window) != 0 || !window)
        return;
    // The window keeps its lists whole at the page's width (the tab window's side margins are
    // narrow so that the page is as wide as a free window's minimum); no minimum may make the
    // page grow past the tab window.
    window->setMinimumSize(0, 0);
    if (!NSTabCommon::embedEditor(services(), window, page))
        return;
    // Reached only after a successful embed. The map holds QPointers, so an entry turns null when
    // its window is destroyed, and the check above then lets a new one in.
    m_pageWindows.insert(m_currentTab, window);
}

QString CLibrary::unsavedText() const
{
    IMemAPI* api = memAPI();
    auto* x = api ? dynamic_cast<IMemAPIxtnd*>(api->MAPI_xtnd(nullptr)) : nullptr;
    if (!x)
        return QString();
    QStringList names;
    for (const Page& p : kWarningOrder) {
        if (x->MAPI_libraryModified(p.library, nullptr))
            names << QLatin1String(p.word);
    }
    if (names.isEmpty())
        return QString();
    // With Dynamics and GEQ modified, the last line reads (Dynamics/GEQ).
    return QStringLiteral("Library is not saved yet !\n\n(%1)").arg(names.join('/'));
}

bool CLibrary::okToClose(bool)
{
    IMemAPI* api = memAPI();
    if (!api || !dynamic_cast<IMemAPIxtnd*>(api->MAPI_xtnd(nullptr)))
        return true;
    if (api->MAPI_ignoreIntermediateChanges() == 0)
        return true;
    const QString text = unsavedText();
    if (!text.isEmpty())
        NS_Utilities::showWarning(this, QStringLiteral("ZT4R"), text);
    return true;
}

void CLibrary::closeEvent(QCloseEvent* event)
{
    if (okToClose(true))
        event->accept();
    else
        event->ignore();
}

LONG CLibrary::savePrivateData(QVariant& data)
{
    data = m_currentTab;
    return 0;
}

LONG CLibrary::loadPrivateData(const QVariant& data)
{
    // An empty QVariant converts to 0, which selects the first tab.
    emit tabChanged(int(data.toUInt()));
    return 0;
}
