// The save/load plug-in's kinds, its deferred file commands, the View menu and its export.
#include "SaveLoadAddOn.h"

#include "CLayerHandler.h"
#include "DelayedCall.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "TDocuSaveLoad.h"
#include "ThreadUtilities.h"
#include "UserDialogs.h"
#include "layerBase.h"
#include "win/errorinfo.h"

#include <QMenu>
#include <QWidget>

namespace {

constexpr unsigned short kFlags = kWindowSingleInstance | kWindowNoModelLock;
// Kind numbers are one-based positions in kKinds: Help is the fifth entry, so its kind is 5. The
// same holds for SaveLoadHelper::Action and kViewPlaceholder, so adding or moving an entry means
// renumbering these as well.
constexpr int kHelpKind = 5;
constexpr int kUndoKind = 6;
constexpr int kRedoKind = 7;

// Yields null both for a null memApi and for a model whose object is no TDocuSaveLoad, so callers
// need only the one check.
NS_Utilities::TDocuSaveLoad* document(IMemAPI* memApi)
{
    return memApi ? dynamic_cast<NS_Utilities::TDocuSaveLoad*>(memApi->MAPI_qself()) : nullptr;
}

QString errorText(IMemAPI* memApi, LONG code)
{
    QString text;
    memApi->MAPI_translateErrorCode(code, &text);
    return text;
}

} // namespace

const TWindowKind<SaveLoadAddOn> SaveLoadAddOn::kKinds[8] = {
    { "SaveLoad Actions", "&File[/]New Session", "Ctrl+N", 100, 100, kFlags, nullptr, nullptr },
    { "SaveLoad Actions", "&File[/]Open Session...", "Ctrl+O", 100, 200, kFlags, nullptr,
        nullptr },
    { "SaveLoad Actions", "&File[/]Save Session...", "Ctrl+S", 100, 300, kFlags, nullptr,
        nullptr },
    { "SaveLoad Actions", "&File[/]Save Session As...", nullptr, 100, 400, kFlags, nullptr,
        nullptr },
    { "SaveLoad Actions", "&Help[/]Help", "F1", 600, 100, kFlags, nullptr, nullptr },
    { "SaveLoad Actions", "&Edit[/]Undo", "Ctrl+Z", 200, 100, kFlags, nullptr, nullptr },
    { "SaveLoad Actions", "&Edit[/]Redo", "Ctrl+Y", 200, 200, kFlags, nullptr, nullptr },
    { "SaveLoad Actions", "&View[/]N/A", nullptr, 500, 100, kFlags, nullptr, nullptr },
};

// Takes the model lock at once and puts the command off through a delayed call, so that
// createWindow returns before a dialog can open. The object has no owner: performAction ends by
// deleting it, and here it deletes itself when there is no model or no running main thread. No
// lock is taken in that case.
SaveLoadHelper::SaveLoadHelper(IMemAPI* memApi, QWidget* parent, int action)
    : m_memApi(memApi)
    , m_parentWidget(parent)
    , m_action(action)
{
    if (!m_memApi || !NS_Utilities::mainThreadRunning()) {
        deleteLater();
        return;
    }
    m_memApi->MAPI_lock(true);
    // Records that this object owes an unlock; the destructor relies on it when performAction
    // never ran.
    m_locked = true;
    NSDelayedCall::after(50, this, &SaveLoadHelper::performAction);
}

SaveLoadHelper::~SaveLoadHelper()
{
    releaseLock();
}

void SaveLoadHelper::releaseLock()
{
    // The flag makes a second call harmless: performAction releases first and the destructor calls
    // this again. It is cleared before unlocking, so one MAPI_lock(true) is matched by one
    // MAPI_lock(false).
    if (m_locked) {
        m_locked = false;
        m_memApi->MAPI_lock(false);
    }
}

void SaveLoadHelper::performAction()
{
    NS_Utilities::TDocuSaveLoad* doc = document(m_memApi);
    // Given back before the command starts, so the document's calls and dialogs do not run under
    // this object's lock.
    releaseLock();
    // The QPointer reads as null if the parent was destroyed during the delay; the dialogs then
    // get no parent.
    QWidget* dialogParent = m_parentWidget;
    // Stays E_FAIL when there is no document or the action is unknown, so both cases are reported
    // as failures below.
    LONG r = E_FAIL;
    if (doc) {
        switch (m_action) {
        case New:
            doc->DSL_newDocument();
            r = 0;
            break;
        case Open: {
            zt4rTakeErrorDescription(); // a reason left by an earlier call is not this load's
            r = doc->DSL_load(dialogParent, 0);
            // The document's refusals have said why (and answer E_ABORT); a failed read names
            // its reason here.
            const QString reason = zt4rTakeErrorDescription().trimmed();
            // Runs whatever the load returned, so a failed or aborted load restores the editors
            // too.
            if (IClientServices* services = m_memApi->MAPI_cs())
                services->UI_restoreEditors(true);
            if (r != 0 && !NS_Utilities::aborted(r)) {
                QString text = QStringLiteral("Load operation not complete due to an error.\n\n%1")
                                   .arg(errorText(m_memApi, r));
                if (!reason.isEmpty())
                    text += QStringLiteral("\n\n") + reason;
                NS_Utilities::showWarning(nullptr, QString(), text);
            }
            // Leaves here because Open has shown its own message; going on to reportFailedAction
            // would handle the same failure twice.
            deleteLater();
            return;
        }
        case Save:
            r = doc->DSL_save(dialogParent, 0);
            break;
        case SaveAs:
            r = doc->DSL_saveAs(dialogParent, 0);
            break;
        default:
            break;
        }
    }
    NS_Utilities::reportFailedAction(r);
    deleteLater();
}

void SaveLoadQObject::layerMenuAboutToShow()
{
    QMenu* menu = nullptr;
    if (!m_services || m_services->UI_menu(QString::fromLatin1(kViewMenu), &menu) != 0 || !menu)
        return;
    // Cleared before the active editor is looked up, so the menu stays empty, without old layers,
    // when no layer window is active.
    menu->clear();
    QWidget* active = nullptr;
    if (m_services->UI_activeEditor(&active) != 0 || !active)
        return;
    auto* layers = dynamic_cast<layerBase*>(active);
    if (layers && layers->layerHandler())
        layers->layerHandler()->populateLayerMenu(menu, layers);
}

void SaveLoadAddOn::deleteSelf()
{
    // The menu object has no parent, so it must be deleted here; its destruction also ends the
    // connection to the View menu.
    delete m_menuObject;
    m_menuObject = nullptr;
    delete this;
}

// Asking for the View placeholder's descriptor is what hooks up the View menu. The menu object is
// made once, and Qt::UniqueConnection keeps repeated requests from filling the menu several times.
TEditorWindowDescriptor* SaveLoadAddOn::windowDescriptor(int kind, LONG* result)
{
    TEditorWindowDescriptor* descriptor = TAddOn::windowDescriptor(kind, result);
    if (descriptor && kind == kViewPlaceholder) {
        if (!m_menuObject && services())
            m_menuObject = new SaveLoadQObject(services());
        QMenu* menu = nullptr;
        if (m_menuObject
            && services()->UI_menu(QString::fromLatin1(SaveLoadQObject::kViewMenu), &menu) == 0
            && menu)
            QObject::connect(menu, &QMenu::aboutToShow, m_menuObject,
                &SaveLoadQObject::layerMenuAboutToShow, Qt::UniqueConnection);
    }
    return descriptor;
}

QWidget* SaveLoadAddOn::createWindow(int kind, LONG* result)
{
    if (!document(memApi()) || !services()) {
        NSAddOn::setResult(result, E_FAIL);
        return nullptr;
    }
    LONG r = 0;
    QWidget* parent = workspaceParent(services());
    switch (kind) {
    case SaveLoadHelper::New:
    case SaveLoadHelper::Open:
    case SaveLoadHelper::Save:
    case SaveLoadHelper::SaveAs:
        // The kind doubles as the action, for example 2 for Open. The result set below is 0 as
        // soon as the command is scheduled; a later failure is shown by the helper itself.
        new SaveLoadHelper(memApi(), parent, kind);
        break;
    case kHelpKind:
        r = services()->UI_showHelp(QStringLiteral("QK_ZT4R"));
        break;
    case kUndoKind:
        r = memApi()->MAPI_performUndoRedo(true);
        break;
    case kRedoKind:
        r = memApi()->MAPI_performUndoRedo(false);
        break;
    case kViewPlaceholder:
        break;
    default:
        r = E_FAIL;
    }
    NSAddOn::setResult(result, r);
    return nullptr;
}

ZT4R_ADDON(SaveLoadAddOn, NS_saveload)
