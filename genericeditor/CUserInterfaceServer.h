// CUserInterfaceServer: the component's window manager and the client services it hands to
// the plug-ins and the console model. It opens editor windows in the workspace (a QMdiArea
// whose sub-windows frame them), tracks every window it created until it is destroyed, keeps
// the host menu records and the window commands of the "&Windows" menu, and holds the pending
// window layout and the snapshot taken while the page is away.
//
// Window tracking, all on the GUI thread:
// - m_openWindows: window key ("kind;{class id}") to the first window opened under that key;
//   an entry goes when its window is destroyed.
// - m_windowKinds: every window created here to its create kind, negative while the window is
//   embedded in another widget (UI_reparentEditor); an entry goes when its window is destroyed.
// - m_closeGeometry: window key to the frame position and window size at its last close event.
// - m_deleteHolds: the windows whose own deferred deletion took the model lock; the destroyed
//   report gives back exactly that hold, so a window deleted directly (hidden-window clean-up,
//   with its frame or its parent) releases nothing.
#pragma once

#include "IClientServices.h"

#include "TModalDialogObserver.h"

#include <QBuffer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QVariant>

#include <atomic>

class CompIMPInitialise;
class IMemAPI;
class QMdiSubWindow;
struct TAddOnDescriptor;

// One host menu by title. The popup's Qt parent is the workspace, so it outlives the record.
struct TMenuRecord {
    QPointer<QMenu> popup;
    int id = -1;
    bool inserted = false; // set once the popup sits in its parent menu
};

class CUserInterfaceServer : public QObject, public IClientServices {
    Q_OBJECT
public:
    // Ids of the menu of the window commands and of its four items.
    static constexpr int kWindowsMenuId = 80;
    static constexpr int kCloseAllId = 81;
    static constexpr int kCloseId = 82;
    static constexpr int kCascadeId = 83;
    static constexpr int kTileId = 84;
    // No new window while the process is this close to a handle quota.
    static constexpr int kHandleReserve = 1000;
    static constexpr int kDefaultHandleQuota = 5000;

    explicit CUserInterfaceServer(CompIMPInitialise* owner);
    ~CUserInterfaceServer() override;

    // The window key of a create kind and a class id.
    static QString windowKey(int createKind, const QUuid& classId);

    // The component's disposal asks it whether a modal dialog runs, and cancels them.
    TModalDialogObserver& modalObserver() { return m_modalObserver; }

    // The one road by which editor windows come into being: opens the windows of kind (0: those
    // flagged to open with all) of one plug-in. Ctrl (0x200) in flags asks for the menu
    // descriptors. GUI thread.
    void openEditors(bool show, int kind, TAddOnDescriptor* record, QWidget** out,
        const QRect* geometry, quint32 flags);

    // False when the process is within kHandleReserve objects of its GDI or USER quota.
    bool canOpenEditorWindow() const;

    // Closes one window (GUI thread): its frame when it has one.
    void closeEditorWindow(QWidget* window);

    // The widget that keeps the workspace while the page is away; created on demand on the GUI
    // thread.
    QWidget* holderWidget(bool create);

    // IClientServices
    LONG UI_workspace(QWidget** out) override;
    LONG UI_addOnPath(IGenericEditorPluginInterface* addOn, QString* out) override;
    LONG UI_addOn(const QUuid& id, IGenericEditorPluginInterface** out) override;
    LONG UI_findEditor(const QUuid& id, int kind, QWidget** out) override;
    LONG UI_reparentEditor(QWidget* window, QWidget* parent, const QPoint& pos, bool show) override;
    LONG UI_openEditor(
        const QUuid& id, int kind, QWidget** out, const QRect* geometry, bool show) override;
    LONG UI_closeEditor(QWidget* window) override;
    LONG UI_restoreEditors(bool fromSnapshot) override;
    LONG UI_menu(const QString& title, QMenu** out) override;
    LONG UI_menuById(int id, QMenu** out) override;
    LONG UI_activeEditor(QWidget** out) override;
    LONG UI_refreshMIDIPorts() override;
    LONG UI_closeMainWindow() override;
    LONG UI_showHelp(const QString& document) override;
    LONG UI_saveLayout(QDataStream& stream) override;
    LONG UI_restoreLayout(QDataStream& stream) override;
    void* UI_owner() override;
    LONG_PTR UI_notifyAddOns(const GUID* event) override;

    // The window layout: written or read as a stream of records; the snapshot kept while the
    // page is away; one posted reopen of the pending records however many requests came.
    virtual LONG UI_streamLayout(bool restore, QDataStream& stream);
    virtual LONG UI_saveWindowSnapshot();
    virtual LONG UI_restoreWindowSnapshot();
    virtual bool UI_scheduleReopen(bool force);
    // Binds the page's menu bar and workspace (both null: detached); drops the menu records.
    virtual void UI_attach(QMenuBar* menuBar, QMdiArea* workspace);
    // Puts the window commands at the top of the "&Windows" menu.
    virtual void UI_buildWindowsMenu();
    // The record of a menu title, made on demand; its id becomes id (-1 with the title alone).
    virtual TMenuRecord* UI_menuRecord(const QString& title);
    virtual TMenuRecord* UI_menuRecord(const QString& title, int id);

    QMenuBar* menuBar() const { return m_menuBar; }
    QMdiArea* workspace() const { return m_workspace.data(); }
    // What the tracking holds, for the layout and for tests.
    int windowKind(QWidget* window) const { return m_windowKinds.value(window, 0); }
    QRect closeGeometry(const QString& key) const { return m_closeGeometry.value(key); }

public slots:
    void editor_helper(quint32 kind, TAddOnDescriptor* desc, quint32 modifierFlags);
    void doCloseWindow();
    void window_close(int not_used);
    void doCloseAllWindows();
    void window_closeAll(int not_used);
    // Fills a plug-in's "&View" menu with the layers of the active strip window.
    void layerMenuAboutToShow();
    void createdEditorsDestroyedHandler(QObject* object);
    void doCascadeWindows();
    void doTileWindows();
    bool UI_reopenSavedEditorWindows();
    void windowsMenuAboutToShow();
    // Close, Close All, Tile and Cascade are enabled while a window shows in the workspace.
    void updateWindowCommands();
    void destroyHiddenWindows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IMemAPI* model() const;
    QMdiSubWindow* frameOf(QWidget* window) const;
    // Opens one window from its key; the caller lets pending events run afterwards.
    QWidget* reopenEditor(const QString& key, const QRect* geometry, quint32 flags);
    // How many windows of a key can be open at once: one for a single-instance kind and for a
    // key that names no window.
    int instanceLimit(const QString& key) const;
    void writeLayoutRecord(
        QWidget* window, int kind, IGenericEditorPluginInterface* addOn, QDataStream& stream);
    // Places a new window in the workspace and applies geometry to it.
    void placeWindow(QWidget* window, quint32 flags, const QRect* geometry, bool show);
    // A tool window's frame, when activated, leaves a maximised window maximised.
    void keepMaximisedWindowOnActivation(QMdiSubWindow* frame);
    // Shows a window and makes it the workspace's active one.
    void showAndActivate(QWidget* window, const QString& key);
    // Runs one workspace command under the model lock, when no popup stays open.
    template <class Command> void workspaceCommand(Command command);

    CompIMPInitialise* m_owner;
    QPointer<QMdiArea> m_workspace;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_holder = nullptr;
    QList<QVariant> m_pendingLayout;
    QBuffer* m_snapshot = nullptr;
    QMap<QString, QObject*> m_openWindows;
    QMap<QString, QRect> m_closeGeometry;
    QMap<QWidget*, int> m_windowKinds;
    QMap<QString, TMenuRecord*> m_menuRecords;
    bool m_reopening = false;
    TModalDialogObserver m_modalObserver { nullptr };
    std::atomic<int> m_reopenRequests { 0 };
    int m_closeAllId = kCloseAllId;
    int m_closeId = kCloseId;
    int m_cascadeId = kCascadeId;
    int m_tileId = kTileId;
    int m_gdiQuota = kDefaultHandleQuota;
    int m_userQuota = kDefaultHandleQuota;
    QSet<QObject*> m_deleteHolds;
    QList<QPointer<QAction>> m_windowCommands; // the four items of the "&Windows" menu
};
