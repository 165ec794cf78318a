// The component's editor workspace and the menus it builds from the plug-ins' descriptors.
#include "CUserInterfaceServer.h"
#include "CompIMPInitialise.h"
#include "IGenericEditorPluginInterface.h"
#include "TAddOnDescriptor.h"
#include "TEditorWindowDescriptor.h"
#include "TSlotRouter.h"

#include "IMemAPI.h"
#include "ThreadUtilities.h"

#include <QAction>

#include <algorithm>

namespace {

// One descriptor with a menu path, alive during one build.
struct MenuEntry {
    // Obtained from the plug-in and handed back through freeWindowDescriptor once its menu item
    // has been handled.
    TEditorWindowDescriptor* descriptor;
    TAddOnDescriptor* record;
    // The window's number within its plug-in, counted from 1.
    int kind;
};

// Appends popup under title to a menu bar or a menu.
void appendMenu(QWidget* parent, QMenu* popup, const QString& title, int id)
{
    popup->setTitle(title);
    QAction* action = nullptr;
    // A parent that is neither a menu bar nor a menu gets nothing appended, though the popup keeps
    // its new title.
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        action = bar->addMenu(popup);
    else if (auto* menu = qobject_cast<QMenu*>(parent))
        action = menu->addMenu(popup);
    if (action)
        action->setData(id);
}

} // namespace

QMdiArea* CompIMPInitialise::createWorkspace(QWidget* parent)
{
    if (!NS_Utilities::mainThreadRunning())
        return m_workspace.data();
    if (QMdiArea* workspace = m_workspace.data()) {
        // A missing model counts as closing, so the workspace is then left without a parent
        // instead of going to the holder widget.
        const bool closing = !m_memAPI || m_memAPI->MAPI_closingDown(false) == S_OK;
        if (!parent && !closing && clientServices())
            parent = clientServices()->holderWidget(true);
        // Moved without being shown; the flags other than the window type stay.
        workspace->setParent(parent, workspace->windowFlags() & ~Qt::WindowType_Mask);
        workspace->move(0, 0);
        if (!parent)
            workspace->hide();
        return workspace;
    }
    auto* workspace = new QMdiArea(parent);
    workspace->setObjectName(QStringLiteral("ZT4R"));
    // A window that closes hands the focus back to the one active before it.
    workspace->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    workspace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    workspace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The guarded pointer turns null if a parent widget deletes the workspace, and the next call
    // then creates a new one.
    m_workspace = workspace;
    if (m_memAPI)
        m_memAPI->MAPI_setWorkspace(workspace);
    return workspace;
}

void CompIMPInitialise::buildMenus(CUserInterfaceServer* services)
{
    std::lock_guard<std::recursive_mutex> lock(*m_mutex);
    if (!services || !m_memAPI)
        return;
    // Plug-ins get their services before they are asked for windows; this does nothing if
    // Initialise has already handed them out.
    bindServices(services);

    QList<MenuEntry> entries;
    for (TAddOnDescriptor* record : addOns()) {
        IGenericEditorPluginInterface* addOn = record->addOn;
        if (!addOn)
            continue;
        // Window numbers run from 1 to n inclusive, and a number without a descriptor is skipped.
        for (int k = 1, n = addOn->windowCount(nullptr); k <= n; ++k) {
            TEditorWindowDescriptor* d = addOn->menuWindowDescriptor(k, nullptr);
            if (!d)
                continue;
            // Registered before the menu path is looked at, so a window without a menu item still
            // gets its control tag.
            if (d->controlTag[0] != '\0')
                m_memAPI->MAPI_registerWindowControl(
                    d->controlTag, d->classId, d->controlKind, quint16(d->controlIndex));
            // With no path there is nothing to sort or show, so the descriptor is given back here
            // and not in the second loop.
            if (!d->menuPath) {
                record->id = d->classId;
                addOn->freeWindowDescriptor(d);
                continue;
            }
            entries.append({ d, record, k });
        }
    }
    // Group decides first, then order, then path: group 1 with order 5 comes before group 2 with
    // order 0. The sort is stable, so full ties keep the order in which the plug-ins listed them.
    std::stable_sort(entries.begin(), entries.end(), [](const MenuEntry& a, const MenuEntry& b) {
        const TEditorWindowDescriptor& x = *a.descriptor;
        const TEditorWindowDescriptor& y = *b.descriptor;
        if (x.menuGroup != y.menuGroup)
            return x.menuGroup < y.menuGroup;
        if (x.menuOrder != y.menuOrder)
            return x.menuOrder < y.menuOrder;
        return QString::compare(*x.menuPath, *y.menuPath) < 0;
    });

    for (const MenuEntry& entry : std::as_const(entries)) {
        TEditorWindowDescriptor* d = entry.descriptor;
        // For example, "A[/]B[/]C" gives three parts: A becomes a menu, B a menu inside it and C
        // the item. A path with one part gets no item, but its descriptor is still freed below.
        const QStringList parts = d->menuPath->split(QStringLiteral("[/]"), Qt::SkipEmptyParts);
        if (parts.size() >= 2) {
            QWidget* parent = services->menuBar();
            QMenu* popup = nullptr;
            for (qsizetype level = 0; level + 1 < parts.size(); ++level) {
                TMenuRecord* menu = services->UI_menuRecord(parts.at(level), d->menuId);
                // Entries that share a menu get it attached by the first of them only; the
                // inserted mark stops later ones from adding it again.
                if (parent && !menu->inserted && menu->popup) {
                    menu->inserted = true;
                    appendMenu(parent, menu->popup, parts.at(level), menu->id);
                }
                popup = menu->popup;
                parent = popup;
            }
            if (popup) {
                // No separator is placed at the top of an empty menu.
                if ((d->flags & kWindowSeparatorBefore) && !popup->actions().isEmpty())
                    popup->addSeparator();
                // The router carries this entry's plug-in record and window number, which the
                // triggered action alone does not supply.
                auto* router = new TSlotRouter(entry.record, quint32(entry.kind), services);
                QObject::connect(router, &TSlotRouter::trigger_editor_helper, services,
                    &CUserInterfaceServer::editor_helper);
                QAction* item
                    = popup->addAction(parts.last(), router, &TSlotRouter::menuActionRouter);
                if (d->shortcut)
                    item->setShortcut(*d->shortcut);
                item->setData(d->itemId);
            }
        }
        // This is the id that openEditorsById compares. The descriptor is freed last, after its
        // path, shortcut and ids have been used.
        entry.record->id = d->classId;
        entry.record->addOn->freeWindowDescriptor(d);
    }
    services->UI_buildWindowsMenu();
    // Comes last, so the plug-ins are told once the menus built here are in place.
    notifyMenusChanged(0);
}
