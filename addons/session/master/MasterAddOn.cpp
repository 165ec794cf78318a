// The master plug-in's kind table, its Synchronization menu upkeep and its export.
#include "MasterAddOn.h"

#include "AskUser2SyncIEditorExtensions.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "MasterIEditorExtensions.h"

#include <QAction>
#include <QMenu>

namespace {

// Bit 0 is working online, bit 1 the link to the console. Tests against this mask need both: state
// 3 passes, 1 and 2 do not.
constexpr unsigned kLinked = 3;

QWidget* makeMasterWindow(MasterAddOn& addOn, int)
{
    auto* window = new MasterIEditorExtensions(&addOn);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

// The entries stand in the order of the kind constants, which start at 1: kOfflineEdit is 2 and
// has the second entry. The last two have no factory because createWindow() handles them itself.
const TWindowKind<MasterAddOn> MasterAddOn::kKinds[3] = {
    { "Master", "&Windows[/]Master", "Ctrl+1", 300, 100,
        kWindowSingleInstance | kWindowOpenWithAll | kWindowToolWindow, "MASTER__",
        &makeMasterWindow },
    { nullptr, "&Synchronization[/]Offline Edit", nullptr, 400, 200, kWindowSingleInstance,
        nullptr, nullptr },
    { "Re-Synchronize...", "&Synchronization[/]Re-Synchronize...", "Ctrl+0", 400, 100,
        kWindowModalDialog | kWindowHandToCaller, nullptr, nullptr },
};

void MasterQObject::menuAboutToShow()
{
    if (!m_services || !m_memApi)
        return;
    QMenu* menu = nullptr;
    if (m_services->UI_menu(QString::fromLatin1(kMenuTitle), &menu) != 0 || !menu)
        return;
    const unsigned online = m_memApi->MAPI_online();
    const QList<QAction*> items = menu->actions();
    // The actions are found by position, which differs from the table's order: Re-Synchronize is
    // expected at 0 and Offline Edit at 1. An entry put before them would shift both. value()
    // gives null for a missing position, so a shorter menu does no harm.
    if (QAction* offlineEdit = items.value(1)) {
        offlineEdit->setCheckable(true);
        // The mark is the reverse of bit 0: state 2 is checked, state 3 is not.
        offlineEdit->setChecked(!(online & 1));
    }
    if (QAction* resync = items.value(0))
        resync->setEnabled((online & kLinked) == kLinked);
}

void MasterAddOn::deleteSelf()
{
    // Deleting the object also drops its connection to the menu, which can then no longer call it.
    delete m_menuObject;
    m_menuObject = nullptr;
    delete this;
}

TEditorWindowDescriptor* MasterAddOn::windowDescriptor(int kind, LONG* result)
{
    TEditorWindowDescriptor* descriptor = TAddOn::windowDescriptor(kind, result);
    // The request for this kind's descriptor is the occasion on which the menu gets hooked up.
    if (descriptor && kind == kOfflineEdit)
        prepareMenu();
    return descriptor;
}

void MasterAddOn::prepareMenu()
{
    // Made once, and only when both interfaces are there; until then each later call tries again.
    if (!m_menuObject && services() && memApi())
        m_menuObject = new MasterQObject(services(), memApi());
    if (!m_menuObject)
        return;
    QMenu* menu = nullptr;
    if (services()->UI_menu(QString::fromLatin1(MasterQObject::kMenuTitle), &menu) == 0 && menu)
        QObject::connect(menu, &QMenu::aboutToShow, m_menuObject,
            &MasterQObject::menuAboutToShow, Qt::UniqueConnection);
}

void MasterAddOn::toggleOfflineEdit()
{
    // Turns 3 into 2 and 2 into 3.
    if (memApi())
        memApi()->MAPI_setOnline(memApi()->MAPI_online() ^ 1u);
}

QWidget* MasterAddOn::createWindow(int kind, LONG* result)
{
    switch (kind) {
    case kOfflineEdit:
        toggleOfflineEdit();
        // Success with a null window: this kind is a switch, so the caller must judge by the
        // result and not by the pointer.
        NSAddOn::setResult(result, 0);
        return nullptr;
    case kSyncDialog: {
        // Checked here as well as in the menu, because the kind can also be opened by other ways,
        // such as the master window's button.
        if (!memApi() || (memApi()->MAPI_online() & kLinked) != kLinked) {
            NSAddOn::setResult(result, E_FAIL);
            return nullptr;
        }
        // The dialog is only made here. The caller runs it through execModal(), which also
        // disposes of it.
        auto* dialog = new AskUser2SyncIEditorExtensions(this, workspaceParent(memApi()->MAPI_cs()));
        NSAddOn::setResult(result, 0);
        return dialog;
    }
    default:
        return TAddOn::createWindow(kind, result);
    }
}

ZT4R_ADDON(MasterAddOn, NS_master)
