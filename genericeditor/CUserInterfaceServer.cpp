#include "CUserInterfaceServer.h"

#include "LayoutStream.h"

#include "CompIMPInitialise.h"
#include "ComponentModule.h"
#include "EditorIPrefsQuery.h"
#include "IEditorExtensions.h"
#include "IGenericEditorPluginInterface.h"
#include "TAddOnDescriptor.h"
#include "TEditorWindowDescriptor.h"
#include "TInputOutput.h"

#include "CLayerHandler.h"
#include "FileUtilities.h"
#include "IMemAPI.h"
#include "ThreadUtilities.h"
#include "UserDialogs.h"
#include "WidgetUtilities.h"
#include "layerBase.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"
#include "win/settingslocation.h"
#include "win/winuser.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

const char kNoMoreWindows[] = "No more editor windows can be opened at this time.\n\n"
                              "Please try closing other windows, and try again.";

void processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool eventLoopRuns()
{
    return QCoreApplication::instance() && NS_Utilities::mainThreadRunning();
}

// The descriptor of kind, from the menu query when menuVariant is set.
TEditorWindowDescriptor* descriptorOf(
    IGenericEditorPluginInterface* addOn, int kind, bool menuVariant)
{
    return menuVariant ? addOn->menuWindowDescriptor(kind, nullptr)
                       : addOn->windowDescriptor(kind, nullptr);
}

// Holds one reference on the console model for as long as a request runs, so that a disposal
// during the events a request processes cannot take the model from under it.
class ModelHold {
public:
    explicit ModelHold(IMemAPI* model)
        : m_model(model)
    {
        if (m_model)
            m_model->AddRef();
    }
    ~ModelHold()
    {
        if (m_model)
            m_model->Release();
    }
    ModelHold(const ModelHold&) = delete;
    ModelHold& operator=(const ModelHold&) = delete;
    IMemAPI* get() const { return m_model; }

private:
    IMemAPI* m_model;
};

// One posted reopen. It guards the server, which may be gone (the component disposed of)
// before the GUI thread comes to the request.
class TReopenRequest : public QObject {
public:
    static void post(CUserInterfaceServer* server)
    {
        QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
            new TMarshallEvent(new TReopenRequest(server), [](QObject* object) {
                auto* request = dynamic_cast<TReopenRequest*>(object);
                if (!request)
                    return;
                const QPointer<CUserInterfaceServer> server = request->m_server;
                delete request;
                if (server)
                    server->UI_reopenSavedEditorWindows();
            }));
    }

private:
    explicit TReopenRequest(CUserInterfaceServer* server)
        : m_server(server)
    {
    }
    QPointer<CUserInterfaceServer> m_server;
};

// The size of a frame's decoration around its window.
QSize decorationOf(const QMdiSubWindow* frame)
{
    const QMargins margins = frame->contentsMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// The kind and class id a window key "<kind>;<class id>" names; false for a key without both.
bool readWindowKey(const QString& key, int* kind, QUuid* id)
{
    const QStringList parts = key.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    *id = QUuid::fromString(parts.at(1));
    *kind = parts.at(0).toInt();
    return true;
}

// The size of the window of a frame at `wanted` (the window's size in the rectangle) inside a
// workspace area: no larger than the area leaves room for; the window's own size where the
// rectangle has no usable size (none, or a single line of pixels) or the area no room at all
// (a workspace not laid out).
QSize sizeInside(
    const QRect& wanted, const QSize& window, const QSize& decoration, const QSize& area)
{
    auto extent = [](int from, int to, int own, int room) {
        const qint64 length = qint64(to) - from + 1;
        if (room <= 0)
            return own;
        return int(std::min<qint64>(length <= 1 ? own : length, room));
    };
    return QSize(
        extent(wanted.left(), wanted.right(), window.width(), area.width() - decoration.width()),
        extent(
            wanted.top(), wanted.bottom(), window.height(), area.height() - decoration.height()));
}

// The top-left corner nearest to `wanted` at which a frame of `frame`'s size lies inside the
// area, or the area's corner when it is larger than the area.
QPoint cornerInside(const QPoint& wanted, const QSize& frame, const QSize& area)
{
    return QPoint(std::clamp(wanted.x(), 0, std::max(area.width() - frame.width(), 0)),
        std::clamp(wanted.y(), 0, std::max(area.height() - frame.height(), 0)));
}

// Where a new frame without a place of its own opens: the workspace's corner, stepped down and
// right by a title bar as a cascade does while another shown frame starts there.
QPoint freeCascadePlace(const QMdiSubWindow* frame)
{
    const QMdiArea* workspace = frame->mdiArea();
    if (!workspace)
        return QPoint(0, 0);
    const int step = std::max(
        frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame), 8);
    QPoint at(0, 0);
    const QList<QMdiSubWindow*> frames = workspace->subWindowList();
    for (int tries = 0; tries < frames.size(); ++tries) {
        const bool taken = std::any_of(frames.begin(), frames.end(), [&](const QMdiSubWindow* f) {
            return f != frame && f->isVisible() && f->pos() == at;
        });
        if (!taken)
            break;
        at += QPoint(step, step);
    }
    return at;
}

// A frame's own menu would give its "Close" the keys of the Windows menu's Close as well (two
// actions on one key fire neither): the Windows menu alone owns the window keys.
void dropFrameMenuKeys(QMdiSubWindow* frame)
{
    if (QMenu* menu = frame->systemMenu()) {
        for (QAction* action : menu->actions())
            action->setShortcuts({});
    }
}

// The view over the top left corner of the workspace's windows: its scroll bars at their
// start, wherever the windows of a reopen came to lie (a layout saved while the workspace was
// scrolled holds places left of and above its view).
void showTopLeftCorner(QMdiArea* workspace)
{
    for (QScrollBar* bar : { workspace->horizontalScrollBar(), workspace->verticalScrollBar() })
        bar->setValue(bar->minimum());
}

} // namespace

CUserInterfaceServer::CUserInterfaceServer(CompIMPInitialise* owner)
    : m_owner(owner)
{
    // The machine's handle quotas; a platform without them reads the defaults.
    Zt4rSettings quotas(
        QStringLiteral("Microsoft"), QStringLiteral("Windows NT"), QSettings::SystemScope);
    m_gdiQuota = quotas
                     .value(QStringLiteral("CurrentVersion/Windows/GDIProcessHandleQuota"),
                         kDefaultHandleQuota)
                     .toInt();
    m_userQuota = quotas
                      .value(QStringLiteral("CurrentVersion/Windows/USERProcessHandleQuota"),
                          kDefaultHandleQuota)
                      .toInt();
}

CUserInterfaceServer::~CUserInterfaceServer()
{
    UI_attach(nullptr, nullptr);
    delete m_snapshot;
    m_snapshot = nullptr;
    // Whatever the holder still holds (the parked workspace and its windows) goes with it.
    delete m_holder;
    m_holder = nullptr;
}

QString CUserInterfaceServer::windowKey(int createKind, const QUuid& classId)
{
    return QStringLiteral("%1;%2").arg(createKind).arg(classId.toString(QUuid::WithBraces));
}

IMemAPI* CUserInterfaceServer::model() const
{
    return m_owner ? m_owner->memAPI() : nullptr;
}

QMdiSubWindow* CUserInterfaceServer::frameOf(QWidget* window) const
{
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

bool CUserInterfaceServer::canOpenEditorWindow() const
{
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (qint64(gdi) + kHandleReserve >= m_gdiQuota)
        return false;
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    return qint64(user) + kHandleReserve < m_userQuota;
}

// ---- opening windows

void CUserInterfaceServer::openEditors(bool show, int kind, TAddOnDescriptor* record, QWidget** out,
    const QRect* geometry, quint32 flags)
{
    if (out)
        *out = nullptr;
    ModelHold memAPI(model());
    if (!record || !record->addOn || !memAPI.get())
        return;
    IGenericEditorPluginInterface* addOn = record->addOn;
    const bool menuVariant = flags & 0x200;
    QList<int> kinds;
    if (kind != 0)
        kinds.append(kind);
    else
        for (int k = 1, n = addOn->windowCount(nullptr); k <= n; ++k)
            kinds.append(k);

    const QPointer<CUserInterfaceServer> self(this);
    for (int k : std::as_const(kinds)) {
        TEditorWindowDescriptor* d = descriptorOf(addOn, k, menuVariant);
        if (!d)
            continue;
        IGenericEditorPluginInterface* provider = d->provider ? d->provider : addOn;
        if (kind == 0 && !(d->flags & kWindowOpenWithAll)) {
            provider->freeWindowDescriptor(d);
            continue;
        }
        const quint32 windowFlags = d->flags;
        const bool locks = !(windowFlags & kWindowNoModelLock);
        if (locks)
            memAPI.get()->MAPI_lock(true);
        const int createKind = d->createKind > 0 ? d->createKind : (k & kWindowKindMask);
        const QString key = windowKey(createKind, d->classId);
        const QString caption = d->caption ? *d->caption : QStringLiteral("ZT4R");
        const int windowKindValue
            = d->windowKindArg != 0 ? d->windowKindArg : (k & kWindowKindMask);

        if (windowFlags & kWindowExclusive) {
            // The provider's windows of its other kinds close first.
            for (int j = 1, n = provider->windowCount(nullptr); j <= n && self; ++j) {
                if (kind != 0 && j == (kind & kWindowKindMask))
                    continue;
                TEditorWindowDescriptor* other = descriptorOf(provider, j, menuVariant);
                if (!other)
                    continue;
                QWidget* found = nullptr;
                const QUuid otherId = other->classId;
                provider->freeWindowDescriptor(other);
                if (UI_findEditor(otherId, j, &found) == S_OK && found)
                    UI_closeEditor(found);
            }
        }
        provider->freeWindowDescriptor(d);
        if (!self) {
            if (locks)
                memAPI.get()->MAPI_lock(false);
            return;
        }

        const QPointer<QWidget> existing = qobject_cast<QWidget*>(m_openWindows.value(key));
        if (!(windowFlags & (kWindowModalDialog | kWindowNoModelLock)))
            CAppServer::PrepareForBusyAction();

        QPointer<QWidget> w;
        if ((windowFlags & kWindowSingleInstance) && existing) {
            w = existing;
        } else if (m_workspace) {
            QWidget* created = nullptr;
            if (canOpenEditorWindow()) {
                created = provider->createWindow(createKind, nullptr);
            } else {
                destroyHiddenWindows();
                NS_Utilities::showWarning(
                    workspaceParent(this), caption, QString::fromLatin1(kNoMoreWindows));
            }
            if (created) {
                QFont font = created->font();
                font.setPointSize(8);
                created->setFont(font);
                if (!existing) {
                    // Closing such a window hides it; the next request shows it again.
                    if (windowFlags & kWindowHideOnClose)
                        created->setAttribute(Qt::WA_DeleteOnClose, false);
                    m_openWindows.insert(key, created);
                }
                m_windowKinds.insert(created, createKind);
                connect(created, &QObject::destroyed, this,
                    &CUserInterfaceServer::createdEditorsDestroyedHandler);
                created->installEventFilter(this);
                w = created;
                IEditorExtensions* ext = provider->editorExtensions(created, nullptr);
                if (ext)
                    ext->setMemAPI(memAPI.get());
                if (windowFlags & kWindowModalDialog) {
                    if (!((windowFlags & kWindowHandToCaller) && out)) {
                        // Runs to its end here; nothing is handed back.
                        if (locks)
                            memAPI.get()->MAPI_lock(false);
                        if (ext)
                            ext->execModal();
                        if (w)
                            w->deleteLater();
                        return;
                    }
                } else {
                    placeWindow(created, windowFlags, geometry, show);
                }
            }
        }
        if (locks)
            memAPI.get()->MAPI_lock(false);
        if (!self)
            return;
        if (w) {
            if (out)
                *out = w;
            provider->setWindowKind(w, windowKindValue);
            if (show && w)
                showAndActivate(w, key);
        }
    }
}

void CUserInterfaceServer::placeWindow(
    QWidget* w, quint32 windowFlags, const QRect* geometry, bool show)
{
    if (w->parentWidget() || !m_workspace) {
        if (geometry)
            w->resize(geometry->size());
        return;
    }
    Qt::WindowFlags frameFlags = Qt::SubWindow;
    if (w->minimumSize() == w->maximumSize())
        frameFlags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint;
    const bool tool = (windowFlags & kWindowToolWindow) && !(windowFlags & kWindowModalDialog);
    if (tool)
        frameFlags |= Qt::WindowStaysOnTopHint;
    auto* frame = new QMdiSubWindow(nullptr, frameFlags);
    if (tool)
        keepMaximisedWindowOnActivation(frame);
    frame->setWidget(w);
    m_workspace->addSubWindow(frame);
    dropFrameMenuKeys(frame);
    // A window that is not deleted on close is only hidden with its frame, as the workspace
    // of old did; otherwise the frame would take it down as its child.
    frame->setAttribute(Qt::WA_DeleteOnClose, w->testAttribute(Qt::WA_DeleteOnClose));
    if (windowFlags & kWindowToolWindow)
        frame->setOption(QMdiSubWindow::RubberBandResize, false);
    frame->move(freeCascadePlace(frame));
    // The frame takes the size the window was given.
    if (w->testAttribute(Qt::WA_Resized))
        frame->resize(w->size() + decorationOf(frame));
    if (show) {
        frame->show();
        w->show();
    }
    if (!geometry)
        return;
    // A place from a layout may lie anywhere and be of any size: the frame is kept inside the
    // workspace.
    const QSize decoration = decorationOf(frame);
    const QSize area = m_workspace->viewport()->size();
    // A window saved at the workspace's corner filling it was maximised.
    const bool fills
        = qint64(geometry->right()) - geometry->left() + 1 + decoration.width() == area.width()
        && qint64(geometry->bottom()) - geometry->top() + 1 + decoration.height() == area.height();
    if (geometry->topLeft() == QPoint(0, 0) && fills) {
        frame->move(0, 0);
        frame->showMaximized();
        return;
    }
    frame->resize(sizeInside(*geometry, w->size(), decoration, area) + decoration);
    frame->move(cornerInside(geometry->topLeft(), frame->size(), area));
}

void CUserInterfaceServer::keepMaximisedWindowOnActivation(QMdiSubWindow* frame)
{
    // Connected before the workspace's own slot (the frame is not added yet), so that the
    // option holds while the workspace deactivates the others: a maximised window stays so
    // under the tool window, which keeps its size, instead of the tool window alone being
    // maximised over a grey workspace.
    const QPointer<QMdiArea> workspace = m_workspace;
    connect(frame, &QMdiSubWindow::aboutToActivate, this, [workspace] {
        if (!workspace || workspace->testOption(QMdiArea::DontMaximizeSubWindowOnActivation))
            return;
        workspace->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
        QMetaObject::invokeMethod(
            workspace,
            [workspace] {
                if (workspace)
                    workspace->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false);
            },
            Qt::QueuedConnection);
    });
}

void CUserInterfaceServer::showAndActivate(QWidget* w, const QString& key)
{
    QMdiSubWindow* frame = frameOf(w);
    if (w->isHidden()) {
        const QRect r = m_closeGeometry.value(key);
        if (!r.isNull()) {
            if (frame) {
                frame->resize(r.size() + decorationOf(frame));
                frame->move(r.topLeft());
            } else {
                w->resize(r.size());
            }
        }
    }
    w->show();
    if (frame && m_workspace) {
        frame->show();
        m_workspace->setActiveSubWindow(frame);
    }
    w->activateWindow();
    w->setFocus();
}

void CUserInterfaceServer::editor_helper(
    quint32 kind, TAddOnDescriptor* desc, quint32 modifierFlags)
{
    openEditors(true, int(kind), desc, nullptr, nullptr, modifierFlags);
}

// ---- tracking

bool CUserInterfaceServer::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !m_windowKinds.contains(window))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Close) {
        const QString key = m_openWindows.key(window);
        if (!key.isEmpty()) {
            const QPoint at = window->parentWidget() ? window->parentWidget()->pos() : QPoint();
            m_closeGeometry.insert(key, QRect(at, window->size()));
        }
    } else if (event->type() == QEvent::DeferredDelete) {
        IMemAPI* memAPI = model();
        if (memAPI && m_windowKinds.value(window) >= 0 && !m_deleteHolds.contains(window)) {
            // Held until the destroyed report of this same window.
            memAPI->MAPI_lock(true);
            m_deleteHolds.insert(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

void CUserInterfaceServer::createdEditorsDestroyedHandler(QObject* object)
{
    IMemAPI* memAPI = model();
    if (memAPI)
        memAPI->MAPI_suspendNotifications(true);
    for (auto it = m_openWindows.begin(); it != m_openWindows.end(); ++it) {
        if (it.value() == object) {
            m_openWindows.erase(it);
            break;
        }
    }
    m_windowKinds.remove(static_cast<QWidget*>(object));
    // Only the hold that this window's own deferred deletion took.
    if (m_deleteHolds.remove(object) && memAPI)
        memAPI->MAPI_lock(false);
    if (memAPI)
        memAPI->MAPI_suspendNotifications(false);
    if (m_workspace && !m_workspace->activeSubWindow())
        m_workspace->setFocus();
}

void CUserInterfaceServer::destroyHiddenWindows()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    const QPointer<CUserInterfaceServer> self(this);
    ModelHold memAPI(model());
    if (!memAPI.get())
        return;
    memAPI.get()->MAPI_lock(true);
    bool found = true;
    while (found && self) {
        found = false;
        for (QObject* object : std::as_const(m_openWindows)) {
            auto* window = qobject_cast<QWidget*>(object);
            if (!window || !window->isHidden())
                continue;
            found = true;
            // At once, not deferred; a hidden frame goes with its window.
            if (QMdiSubWindow* frame = frameOf(window))
                delete frame;
            else
                delete window;
            break;
        }
    }
    memAPI.get()->MAPI_lock(false);
}

// ---- closing, tiling, cascading

void CUserInterfaceServer::closeEditorWindow(QWidget* window)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    ModelHold memAPI(model());
    const QPointer<QWidget> target(window);
    if (memAPI.get())
        memAPI.get()->MAPI_lock(true);
    if (target && NS_Utilities::cancelPopupWidgets()) {
        CAppServer::PrepareForBusyAction();
        // The frame closes its window first; a window that is not deleted on close is hidden.
        if (QMdiSubWindow* frame = frameOf(target))
            frame->close();
        else
            target->close();
    }
    if (memAPI.get())
        memAPI.get()->MAPI_lock(false);
    processPendingEvents();
}

template <class Command> void CUserInterfaceServer::workspaceCommand(Command command)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    ModelHold memAPI(model());
    if (memAPI.get())
        memAPI.get()->MAPI_lock(true);
    if (m_workspace && NS_Utilities::cancelPopupWidgets()) {
        CAppServer::PrepareForBusyAction();
        command(*m_workspace);
    }
    if (memAPI.get())
        memAPI.get()->MAPI_lock(false);
}

void CUserInterfaceServer::doCloseWindow()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    QWidget* active = nullptr;
    if (UI_activeEditor(&active) == S_OK)
        closeEditorWindow(active);
}

void CUserInterfaceServer::window_close(int)
{
    doCloseWindow();
}

void CUserInterfaceServer::doCloseAllWindows()
{
    workspaceCommand([](QMdiArea& workspace) { workspace.closeAllSubWindows(); });
}

void CUserInterfaceServer::window_closeAll(int)
{
    doCloseAllWindows();
}

void CUserInterfaceServer::doCascadeWindows()
{
    workspaceCommand([](QMdiArea& workspace) { workspace.cascadeSubWindows(); });
}

void CUserInterfaceServer::doTileWindows()
{
    workspaceCommand([](QMdiArea& workspace) {
        workspace.tileSubWindows();
        // A window of fixed size keeps its frame tight around it, not stretched to its tile.
        for (QMdiSubWindow* frame : workspace.subWindowList()) {
            const QWidget* w = frame->widget();
            if (w && !frame->isMinimized() && w->minimumSize() == w->maximumSize())
                frame->resize(w->size() + decorationOf(frame));
        }
    });
}

// ---- menus

TMenuRecord* CUserInterfaceServer::UI_menuRecord(const QString& title)
{
    return UI_menuRecord(title, -1);
}

TMenuRecord* CUserInterfaceServer::UI_menuRecord(const QString& title, int id)
{
    TMenuRecord* record = m_menuRecords.value(title);
    if (!record) {
        record = new TMenuRecord;
        record->popup = new QMenu(m_workspace.data());
        m_menuRecords.insert(title, record);
    }
    record->id = id;
    return record;
}

void CUserInterfaceServer::UI_buildWindowsMenu()
{
    TMenuRecord* record = UI_menuRecord(tr("&Windows"), kWindowsMenuId);
    QMenu* popup = record->popup;
    if (!popup)
        return;
    m_windowCommands.clear();
    auto insertAtTop = [popup](QAction* action) {
        popup->insertAction(popup->actions().value(0, nullptr), action);
    };
    auto command = [&](const QString& text, const QKeySequence& keys, int id,
                       void (CUserInterfaceServer::*slot)()) {
        auto* action = new QAction(text, popup);
        action->setShortcut(keys);
        action->setData(id);
        connect(action, &QAction::triggered, this, slot);
        insertAtTop(action);
        m_windowCommands.append(action);
        return id;
    };
    auto separator = [&] {
        auto* action = new QAction(popup);
        action->setSeparator(true);
        insertAtTop(action);
    };
    separator();
    m_cascadeId = command(tr("Cascade"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), kCascadeId,
        &CUserInterfaceServer::doCascadeWindows);
    m_tileId = command(tr("Tile"), QKeySequence(Qt::CTRL | Qt::Key_T), kTileId,
        &CUserInterfaceServer::doTileWindows);
    separator();
    m_closeAllId = command(tr("Close All"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W),
        kCloseAllId, &CUserInterfaceServer::doCloseAllWindows);
    m_closeId = command(tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), kCloseId,
        &CUserInterfaceServer::doCloseWindow);
    connect(popup, &QMenu::aboutToShow, this, &CUserInterfaceServer::windowsMenuAboutToShow,
        Qt::UniqueConnection);
}

void CUserInterfaceServer::windowsMenuAboutToShow()
{
    // The menu is named by its id again (a look-up by its title alone forgot it).
    UI_menuRecord(tr("&Windows"), kWindowsMenuId);
    updateWindowCommands();
}

void CUserInterfaceServer::updateWindowCommands()
{
    if (!m_workspace)
        return;
    bool anyShown = false;
    for (QMdiSubWindow* frame : m_workspace->subWindowList())
        if (frame->widget() && !frame->widget()->isHidden())
            anyShown = true;
    for (const QPointer<QAction>& action : std::as_const(m_windowCommands))
        if (action)
            action->setEnabled(anyShown);
}

void CUserInterfaceServer::layerMenuAboutToShow()
{
    QMenu* menu = nullptr;
    if (UI_menu(QStringLiteral("&View"), &menu) != S_OK)
        return;
    menu->clear();
    QWidget* active = nullptr;
    UI_activeEditor(&active);
    // A strip window with foldable layers fills the menu through its layer handler.
    if (auto* layered = dynamic_cast<layerBase*>(active))
        if (CLayerHandler* handler = layered->layerHandler())
            handler->populateLayerMenu(menu, layered);
}

void CUserInterfaceServer::UI_attach(QMenuBar* menuBar, QMdiArea* workspace)
{
    m_workspace = workspace;
    m_menuBar = menuBar;
    // The window commands' keys work whenever a window is there, not only once the menu showed.
    if (workspace)
        connect(workspace, &QMdiArea::subWindowActivated, this,
            &CUserInterfaceServer::updateWindowCommands, Qt::UniqueConnection);
    qDeleteAll(m_menuRecords);
    m_menuRecords.clear();
    m_windowCommands.clear();
    if (NS_Utilities::mainThreadRunning()) {
        IMemAPI* memAPI = model();
        if (!memAPI || memAPI->MAPI_closingDown(false) == S_OK)
            destroyHiddenWindows();
    }
}

QWidget* CUserInterfaceServer::holderWidget(bool create)
{
    if (create && !m_holder && NS_Utilities::mainThreadRunning())
        m_holder = new QWidget;
    return m_holder;
}

// ---- IClientServices

LONG CUserInterfaceServer::UI_workspace(QWidget** out)
{
    if (!out)
        return E_FAIL;
    *out = m_workspace.data();
    return S_OK;
}

LONG CUserInterfaceServer::UI_addOnPath(IGenericEditorPluginInterface* addOn, QString* out)
{
    if (!addOn || !out || !m_owner)
        return E_FAIL;
    for (TAddOnDescriptor* record : m_owner->addOns()) {
        if (record->addOn == addOn) {
            *out = record->dir.path();
            return S_OK;
        }
    }
    return E_FAIL;
}

LONG CUserInterfaceServer::UI_addOn(const QUuid& id, IGenericEditorPluginInterface** out)
{
    if (!out || !m_owner)
        return E_FAIL;
    for (TAddOnDescriptor* record : m_owner->addOns()) {
        if (record->addOn && record->id == id) {
            *out = record->addOn;
            return S_OK;
        }
    }
    return E_FAIL;
}

LONG CUserInterfaceServer::UI_findEditor(const QUuid& id, int kind, QWidget** out)
{
    if (!out)
        return E_FAIL;
    *out = nullptr;
    if (kind <= 0)
        return E_FAIL;
    *out = qobject_cast<QWidget*>(m_openWindows.value(windowKey(kind, id)));
    return S_OK;
}

LONG CUserInterfaceServer::UI_reparentEditor(
    QWidget* window, QWidget* parent, const QPoint& pos, bool show)
{
    if (!window)
        return E_FAIL;
    if (QMdiSubWindow* frame = frameOf(window)) {
        if (frame != parent) {
            // The window leaves its frame; the empty frame leaves the workspace at once and
            // goes. Taken out now, it keeps the workspace's active window: a frame that only
            // went with its deletion would hand the activation on to the next window.
            frame->setWidget(nullptr);
            if (QMdiArea* area = frame->mdiArea())
                area->removeSubWindow(frame);
            frame->deleteLater();
        }
    }
    if (parent && parent == m_workspace) {
        QMdiSubWindow* frame = m_workspace->addSubWindow(window);
        dropFrameMenuKeys(frame);
        frame->setAttribute(Qt::WA_DeleteOnClose, window->testAttribute(Qt::WA_DeleteOnClose));
        frame->move(pos);
        if (show)
            frame->show();
    } else if (window->parentWidget() != parent) {
        window->setParent(parent, window->windowFlags() & ~Qt::WindowType_Mask);
    }
    window->move(parent == m_workspace && m_workspace ? QPoint() : pos);
    if (show)
        window->show();
    if (m_windowKinds.contains(window)) {
        const int number = std::abs(m_windowKinds.value(window));
        m_windowKinds.insert(window, parent ? -number : number);
    }
    return S_OK;
}

LONG CUserInterfaceServer::UI_openEditor(
    const QUuid& id, int kind, QWidget** out, const QRect* geometry, bool show)
{
    if (!out || !m_owner)
        return E_FAIL;
    *out = nullptr;
    if (m_workspace && m_workspace->isVisible())
        m_owner->openEditorsById(0, show, id, kind, out, this, geometry);
    return *out ? S_OK : E_FAIL;
}

LONG CUserInterfaceServer::UI_closeEditor(QWidget* window)
{
    if (!NS_Utilities::mainThreadRunning())
        return E_FAIL;
    if (window) {
        closeEditorWindow(window);
        return S_OK;
    }
    const QPointer<CUserInterfaceServer> self(this);
    doCloseAllWindows();
    processPendingEvents();
    if (self)
        destroyHiddenWindows();
    return S_OK;
}

LONG CUserInterfaceServer::UI_restoreEditors(bool fromSnapshot)
{
    if (fromSnapshot)
        UI_restoreWindowSnapshot();
    else
        UI_scheduleReopen(true);
    return S_OK;
}

LONG CUserInterfaceServer::UI_menu(const QString& title, QMenu** out)
{
    TMenuRecord* record = UI_menuRecord(title);
    if (!out)
        return E_FAIL;
    *out = record->popup;
    return *out ? S_OK : E_FAIL;
}

LONG CUserInterfaceServer::UI_menuById(int id, QMenu** out)
{
    for (TMenuRecord* record : std::as_const(m_menuRecords)) {
        if (record->id != id)
            continue;
        if (!out)
            return E_FAIL;
        *out = record->popup;
        return *out ? S_OK : E_FAIL;
    }
    return E_FAIL;
}

LONG CUserInterfaceServer::UI_activeEditor(QWidget** out)
{
    if (!out)
        return E_FAIL;
    QMdiSubWindow* active = m_workspace ? m_workspace->activeSubWindow() : nullptr;
    *out = active ? active->widget() : nullptr;
    return S_OK;
}

LONG CUserInterfaceServer::UI_refreshMIDIPorts()
{
    if (!m_owner)
        return E_FAIL;
    m_owner->refreshMIDIPorts();
    return S_OK;
}

LONG CUserInterfaceServer::UI_closeMainWindow()
{
    if (!m_workspace)
        return E_FAIL;
    QWidget* top = m_workspace;
    while (!top->isWindow() && top->parentWidget())
        top = top->parentWidget();
    top->close();
    return S_OK;
}

LONG CUserInterfaceServer::UI_showHelp(const QString& document)
{
    NS_Utilities::ShowHelpDocumentation(QStringLiteral("ZT4R"), nullptr,
        QStringLiteral("%1.pdf").arg(document), ComponentModule::handle());
    return S_OK;
}

LONG CUserInterfaceServer::UI_saveLayout(QDataStream& stream)
{
    return UI_streamLayout(false, stream);
}

LONG CUserInterfaceServer::UI_restoreLayout(QDataStream& stream)
{
    return UI_streamLayout(true, stream);
}

void* CUserInterfaceServer::UI_owner()
{
    return m_owner;
}

LONG_PTR CUserInterfaceServer::UI_notifyAddOns(const GUID* event)
{
    if (!m_owner)
        return 0;
    for (TAddOnDescriptor* record : m_owner->addOns())
        if (record->addOn)
            if (const LONG_PTR answer = record->addOn->hostNotification(event))
                return answer;
    return 0;
}

// ---- the window layout

LONG CUserInterfaceServer::UI_streamLayout(bool restore, QDataStream& stream)
{
    IMemAPI* memAPI = model();
    if (!restore) {
        if (!m_reopening) {
            if (memAPI)
                memAPI->MAPI_lock(true);
            if (m_workspace) {
                for (QMdiSubWindow* frame : m_workspace->subWindowList(QMdiArea::StackingOrder)) {
                    QWidget* window = frame->widget();
                    auto* ext = dynamic_cast<IEditorExtensions*>(window);
                    if (!ext || window->isHidden())
                        continue;
                    IGenericEditorPluginInterface* addOn = nullptr;
                    if (ext->addOn(&addOn) != S_OK || !addOn)
                        continue;
                    const int k = std::abs(m_windowKinds.value(window, 0));
                    if (TEditorWindowDescriptor* d = addOn->windowDescriptor(k, nullptr)) {
                        if (!(d->flags & kWindowModalDialog))
                            writeLayoutRecord(window, k, addOn, stream);
                        addOn->freeWindowDescriptor(d);
                    }
                }
            }
            if (memAPI)
                memAPI->MAPI_lock(false);
        }
        LayoutStream::writeEnd(stream);
        return S_OK;
    }
    if (m_reopening)
        return S_OK;
    // A foreign or cut layout ends the read: the complete records before it are kept.
    QList<QVariant> records;
    for (const LayoutRecord& record : LayoutStream::readRecords(stream))
        records << QVariant(record.key) << QVariant(record.geometry) << record.privateData
                << QVariant(uint(record.state));
    // A layout read from a document comes with its console ports: they are selected again.
    if (TInputOutput* proxy = m_owner ? m_owner->proxyAt(0) : nullptr)
        if (EditorIPrefsQuery* prefs = m_owner->preferences()) {
            const QUuid ports[2] = { prefs->portId(false), prefs->portId(true) };
            proxy->selectPorts(ports, 0);
        }
    if (memAPI)
        memAPI->MAPI_lock(true);
    m_pendingLayout = records;
    if (memAPI)
        memAPI->MAPI_lock(false);
    return S_OK;
}

void CUserInterfaceServer::writeLayoutRecord(
    QWidget* window, int kind, IGenericEditorPluginInterface* addOn, QDataStream& stream)
{
    if (!window || !addOn || kind == 0)
        return;
    TEditorWindowDescriptor* d = addOn->menuWindowDescriptor(kind, nullptr);
    if (!d)
        return;
    const QString key = windowKey(kind, d->classId);
    addOn->freeWindowDescriptor(d);
    const QPoint at = window->parentWidget() ? window->parentWidget()->pos() : QPoint();
    QVariant privateData;
    if (auto* persist = dynamic_cast<IPersistPrivateData*>(window))
        persist->savePrivateData(privateData);
    QMdiSubWindow* frame = frameOf(window);
    const uint state = uint((frame ? static_cast<QWidget*>(frame) : window)->windowState());
    LayoutStream::writeRecord(stream, { key, QRect(at, window->size()), privateData, state });
}

LONG CUserInterfaceServer::UI_saveWindowSnapshot()
{
    delete m_snapshot;
    m_snapshot = nullptr;
    IMemAPI* memAPI = model();
    if (m_reopening || !QCoreApplication::instance() || !memAPI)
        return S_OK;
    memAPI->MAPI_lock(true);
    if (m_workspace) {
        m_snapshot = new QBuffer;
        m_snapshot->open(QIODevice::WriteOnly);
        QDataStream stream(m_snapshot);
        UI_streamLayout(false, stream);
        m_snapshot->close();
    }
    memAPI->MAPI_lock(false);
    return S_OK;
}

LONG CUserInterfaceServer::UI_restoreWindowSnapshot()
{
    if (NS_Utilities::mainThreadRunning()) {
        if (m_snapshot && !m_snapshot->data().isEmpty()) {
            m_snapshot->open(QIODevice::ReadOnly);
            QDataStream stream(m_snapshot);
            UI_streamLayout(true, stream);
            m_snapshot->close();
        }
        UI_scheduleReopen(false);
    }
    delete m_snapshot;
    m_snapshot = nullptr;
    return S_OK;
}

bool CUserInterfaceServer::UI_scheduleReopen(bool force)
{
    // Any thread: the pending records change on the GUI thread under the model lock.
    bool pending = false;
    {
        ModelHold memAPI(m_owner ? m_owner->lockedMemAPI() : nullptr);
        if (memAPI.get())
            memAPI.get()->MAPI_lock(true);
        pending = !m_pendingLayout.isEmpty();
        if (memAPI.get())
            memAPI.get()->MAPI_lock(false);
    }
    const bool forced = force || (m_owner && m_owner->windowsReopenPending());
    if ((pending || forced) && m_reopenRequests.fetch_add(1) == 0)
        TReopenRequest::post(this);
    return pending;
}

bool CUserInterfaceServer::UI_reopenSavedEditorWindows()
{
    if (!NS_Utilities::mainThreadRunning())
        return false;
    m_reopening = true;
    const QPointer<CUserInterfaceServer> self(this);
    ModelHold memAPI(model());
    // Every level of the model lock this reopen takes is given back on every path.
    int held = 0;
    auto lock = [&] {
        if (memAPI.get()) {
            memAPI.get()->MAPI_lock(true);
            ++held;
        }
    };
    auto unlock = [&] {
        if (held > 0) {
            --held;
            memAPI.get()->MAPI_lock(false);
        }
    };
    auto letEventsRun = [&] {
        if (!eventLoopRuns())
            return;
        unlock();
        processPendingEvents();
        if (self)
            lock();
    };
    bool result = false;
    if (m_workspace) {
        CAppServer::PrepareForBusyAction();
        if (m_owner)
            m_owner->setWindowsReopenPending(false);
        const bool wasEmpty = m_pendingLayout.isEmpty();
        // A damaged layout may name one window any number of times: a key opens no more
        // windows than can be open at once, and its further records are dropped unread.
        QHash<QString, int> recordsLeft;
        lock();
        while (self && m_pendingLayout.size() >= 4) {
            const QString key = m_pendingLayout.takeFirst().toString();
            QRect r = m_pendingLayout.takeFirst().toRect();
            const QVariant privateData = m_pendingLayout.takeFirst();
            m_pendingLayout.takeFirst(); // the window state plays no part
            auto left = recordsLeft.find(key);
            if (left == recordsLeft.end())
                left = recordsLeft.insert(key, instanceLimit(key));
            if (left.value()-- <= 0)
                continue;
            if (r.top() == r.bottom())
                r.setHeight(100);
            letEventsRun();
            if (!self)
                break;
            const QPointer<QWidget> w = reopenEditor(key, &r, 0x200);
            if (!self)
                break;
            letEventsRun();
            if (!self)
                break;
            if (w) {
                if (auto* persist = dynamic_cast<IPersistPrivateData*>(w.data()))
                    persist->loadPrivateData(privateData);
                if (w)
                    letEventsRun();
            }
            result = true;
        }
        if (self && wasEmpty) {
            // Nothing was saved: every plug-in opens its default windows.
            reopenEditor(QStringLiteral("0;%1").arg(QUuid().toString()), nullptr, 0);
            if (self)
                letEventsRun();
        }
        if (self)
            destroyHiddenWindows();
        if (self && m_workspace)
            showTopLeftCorner(m_workspace);
    }
    while (held > 0)
        unlock();
    if (self) {
        m_reopening = false;
        m_reopenRequests = 0;
        if (m_owner)
            m_owner->notifyMenusChanged(2);
    }
    return result;
}

int CUserInterfaceServer::instanceLimit(const QString& key) const
{
    int kind = 0;
    QUuid id;
    if (!m_owner || !readWindowKey(key, &kind, &id) || id.isNull())
        return 1;
    for (TAddOnDescriptor* record : m_owner->addOns()) {
        if (record->id != id || !record->addOn)
            continue;
        // The descriptor the reopen opens the key by.
        if (TEditorWindowDescriptor* d = descriptorOf(record->addOn, kind, true)) {
            const int limit = (d->flags & kWindowSingleInstance) ? 1 : d->instanceLimit;
            (d->provider ? d->provider : record->addOn)->freeWindowDescriptor(d);
            return limit;
        }
    }
    return 1;
}

QWidget* CUserInterfaceServer::reopenEditor(
    const QString& key, const QRect* geometry, quint32 flags)
{
    int kind = 0;
    QUuid id;
    if (!m_owner || !readWindowKey(key, &kind, &id))
        return nullptr;
    QWidget* w = nullptr;
    m_owner->openEditorsById(flags, true, id, kind, &w, this, geometry);
    const QPointer<QWidget> guard(w);
    return guard.data();
}
