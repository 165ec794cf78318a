// The synchronisation dialog's run, its progress hand-over to the GUI thread and its texts.
#include "AskUser2SyncIEditorExtensions.h"

#include "FormProperties.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "IPrefsQuery.h"
#include "MasterAddOn.h"
#include "ThreadUtilities.h"
#include "UserDialogs.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace {

// The last three are read by initialiseFromPreferences() and written back by storePreferences().
// The first is only read here: it decides whether the fast box can be enabled at all.
constexpr int kPrefFastSyncAllowed = 14;
constexpr int kPrefFastSync = 15;
constexpr int kPrefAllLibs = 16;
constexpr int kPrefUpload = 17;
// These three codes do not silence progress(), unlike other non-zero ones, and failureReason() has
// a text of its own for them.
constexpr LONG kBusy = -666;
constexpr LONG kBusyToo = -665;
constexpr LONG kWrongPassword = -664;
// Asked of every plug-in: a non-zero answer is an object that tells its fast transfer code.
constexpr GUID kFastSyncQuery = { 0xA66A9A88, 0xF9E5, 0x4454,
    { 0x89, 0x30, 0xCE, 0xB6, 0x78, 0x09, 0xD7, 0x5D } };
constexpr quint32 kNoFastSync = 0x4E4F4E45; // "NONE"

// The answer object's fifth operation: its fast transfer code.
class IFastSyncAnswer : public IUnknown {
public:
    // Holds the fourth place in the call table, after the three operations of IUnknown, so that
    // fastSyncCode() lands on the fifth. It is not called here, but removing it would shift the
    // next call onto a different operation.
    virtual LONG reservedOperation() = 0;
    virtual LONG fastSyncCode(quint32* code) = 0;
};

// No services, no answering plug-in and a failed question all end in kNoFastSync, so the caller
// needs a single comparison.
quint32 fastSyncCode(IMemAPI* memApi)
{
    IClientServices* services = memApi->MAPI_cs();
    if (!services)
        return kNoFastSync;
    // The answer is a pointer-wide integer that carries an object's address; zero means that
    // nobody answered.
    const LONG_PTR answer = services->UI_notifyAddOns(&kFastSyncQuery);
    if (!answer)
        return kNoFastSync;
    auto* object = reinterpret_cast<IFastSyncAnswer*>(answer);
    quint32 code = kNoFastSync;
    // A failed call may already have written something into the variable, so the value is put
    // back.
    if (object->fastSyncCode(&code) != 0)
        code = kNoFastSync;
    // The answer comes with a reference that is given up here; the object must not be touched
    // after this.
    object->Release();
    return code;
}

// Without a model the text stays empty, and the failure message then shows empty brackets.
QString errorText(IMemAPI* memApi, LONG code)
{
    QString text;
    if (memApi)
        memApi->MAPI_translateErrorCode(code, &text);
    return text;
}

} // namespace

AskUser2SyncIEditorExtensions::AskUser2SyncIEditorExtensions(
    MasterAddOn* addOn, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent,
        flags | Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::CustomizeWindowHint)
    , m_addOn(addOn)
{
    setupUi(this);
    NSFormProperties::applyQt3Properties(this);
    // Closing must only end the modal loop: execModal() still reads the buttons afterwards, and
    // dispose() does the deleting.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(true);
    // The ids carry meaning: execModal() takes 1 as PC to console, and checkedId() gives -1 when
    // neither button is chosen.
    m_directions.addButton(console2pc_item, 0);
    m_directions.addButton(pc2console_item, 1);
    connect(cancel_item, &QPushButton::clicked, this, &QWidget::close);
    setFixedSize(size());
}

AskUser2SyncIEditorExtensions::~AskUser2SyncIEditorExtensions()
{
    // The connections are cut before the progress dialog is deleted; otherwise its destroyed
    // signal would run the lambda of execModal() on an object that is already going. The flag is
    // cleared under the lock, so a worker that waits in progress() finds it false and posts
    // nothing.
    QMutexLocker lock(&m_lock);
    if (QProgressDialog* progress = m_progressDialog) {
        progress->disconnect();
        m_progressAlive = false;
        delete progress;
    }
}

LONG AskUser2SyncIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    // A model is accepted once. A null one returns 0 but leaves the place free for a later call.
    if (m_memApi)
        return E_FAIL;
    m_memApi = memApi;
    if (m_memApi)
        initialiseFromPreferences();
    return 0;
}

void AskUser2SyncIEditorExtensions::initialiseFromPreferences()
{
    // Without preferences both stay false: the fast box is disabled and unchecked, while the other
    // controls keep the state the form gave them.
    bool allowed = false;
    bool fastChecked = false;
    if (IPrefsQuery* prefs = m_memApi->MAPI_prefs()) {
        allowed = prefs->value(kPrefFastSyncAllowed).toInt() != 0;
        allLibs_item->setChecked(prefs->value(kPrefAllLibs).toInt() != 0);
        const bool upload = prefs->value(kPrefUpload).toInt() != 0;
        console2pc_item->setChecked(!upload);
        pc2console_item->setChecked(upload);
        fastChecked = prefs->value(kPrefFastSync).toInt() != 0;
    }
    // Needs both the preference and a plug-in that names a code. The check mark is set even on a
    // disabled box, so storePreferences() does not lose the user's choice when fast transfer is
    // not on offer.
    fastsync_item->setEnabled(allowed && fastSyncCode(m_memApi) != kNoFastSync);
    fastsync_item->setChecked(fastChecked);
}

LONG AskUser2SyncIEditorExtensions::addOn(IGenericEditorPluginInterface** out)
{
    if (!out)
        return E_FAIL;
    *out = m_addOn;
    return m_addOn ? 0 : E_FAIL;
}

// Runs in three stages: ask, unless a selection was set beforehand; run the recall with a progress
// dialog; report and dispose. Every way out returns 0, so the caller learns nothing about success
// from the result. The dialog also disposes of itself on the way out, so the caller must not use
// or delete it afterwards.
LONG AskUser2SyncIEditorExtensions::execModal()
{
    // The modal loops and event processing below can destroy this dialog, so members may be used
    // after them only once this guard has been tested.
    const QPointer<AskUser2SyncIEditorExtensions> self(this);
    if (!NS_Utilities::mainThreadRunning() || !m_memApi) {
        dispose();
        return 0;
    }
    const bool asks = m_recallSelective == 0;
    // The order of the tests matters: the guard stands before m_directions, so a dialog destroyed
    // during its own loop is not read. Cancel and a missing direction end the same way.
    if (asks && (NS_Utilities::execModal(this) != QDialog::Accepted || !self || m_directions.checkedId() < 0)) {
        if (self)
            dispose();
        return 0;
    }
    const bool all = asks ? allLibs_item->isChecked() : true;
    const bool upload = asks ? m_directions.checkedId() == 1 : m_recallUpload;
    // An existing progress dialog means that this object has already started a run; it does not
    // start a second one.
    if (m_progressDialog) {
        dispose();
        return 0;
    }

    auto* progress = new QProgressDialog(QString(), tr("Stop"), 0, 100,
        workspaceParent(m_memApi->MAPI_cs()),
        Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    progress->setModal(true);
    {
        QMutexLocker lock(&m_lock);
        m_progressDialog = progress;
        m_progressAlive = true;
        // Any non-zero code outside the busy and password ones makes progress() drop its reports,
        // and stopSynchronization() replaces only zero. So E_FAIL keeps both quiet until the
        // dialog is set up and wired, when the word goes to 0 below.
        std::atomic_ref<LONG>(m_status).store(E_FAIL);
    }
    progress->setWindowTitle(QStringLiteral("ZT4R - %1Synchronization (%2)")
            .arg(asks ? QString() : QStringLiteral("Partial "),
                upload ? QStringLiteral("pc->console") : QStringLiteral("console->pc")));
    progress->setAutoReset(true);
    progress->setAutoClose(true);
    progress->setMinimumWidth(360);
    progress->setFixedHeight(progress->sizeHint().height());
    progress->setMinimumDuration(0);
    connect(progress, &QProgressDialog::canceled, this,
        &AskUser2SyncIEditorExtensions::stopSynchronization);
    // Covers a progress dialog that is destroyed from outside, for instance together with its
    // parent: the worker is first told that the dialog is gone, then the run is asked to stop.
    connect(progress, &QObject::destroyed, this, [this] {
        {
            QMutexLocker lock(&m_lock);
            m_progressAlive = false;
        }
        stopSynchronization();
    });
    {
        QMutexLocker lock(&m_lock);
        std::atomic_ref<LONG>(m_status).store(0);
    }
    storePreferences();

    // Stays in place when the model lacks the extended interface. The status is still 0 then,
    // takes over this value below and leads to the failure message.
    LONG result = E_FAIL;
    if (auto* xtnd = dynamic_cast<IMemAPIxtnd*>(m_memApi->MAPI_xtnd(nullptr))) {
        // The run gets the address of m_status, so this object must outlive the call, and a code
        // stored there by stopSynchronization() can be seen by the run. A selection of 0 becomes a
        // null pointer, that is, no partial selection.
        result = xtnd->MAPI_totalRecallEx(reinterpret_cast<void*>(quintptr(m_recallSelective)),
            upload, all ? 0u : 1u, this, &m_status, progress);
    }
    // Delivers what is still queued, such as a last progress update, but no clicks or keys. The
    // dialog may be gone afterwards, hence the test that follows.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!self)
        return 0;
    LONG final = 0;
    {
        QMutexLocker lock(&m_lock);
        // The call's own result counts only when no code was stored during the run. With a status
        // of 1223 from the Stop button and a result of 5, the final code is 1223.
        if (std::atomic_ref<LONG>(m_status).load() == 0)
            std::atomic_ref<LONG>(m_status).store(result);
        final = m_status;
    }
    if (final != 0 && !NS_Utilities::aborted(final))
        showFailure(result);
    if (self)
        dispose();
    return 0;
}

void AskUser2SyncIEditorExtensions::storePreferences()
{
    IPrefsQuery* prefs = m_memApi->MAPI_prefs();
    if (!prefs)
        return;
    prefs->setValue(kPrefFastSync, fastsync_item->isChecked() ? 1 : 0);
    prefs->setValue(kPrefAllLibs, allLibs_item->isChecked() ? 1 : 0);
    prefs->setValue(kPrefUpload, console2pc_item->isChecked() ? 0 : 1);
}

// The order decides. Status -666 gives the busy text even if the result differs. Status 23 with
// result 23 gives the cable text, and so does status 5 with result 0, because they disagree. Only
// a pair such as 5 and 5 reaches the last text.
QString AskUser2SyncIEditorExtensions::failureReason(LONG status, LONG result)
{
    if (status == kBusy || status == kBusyToo)
        return QStringLiteral("Console is busy. Please try again later.");
    if (status == kWrongPassword)
        return QStringLiteral("Admin Password is wrong. Please confirm it.");
    // A console that never answered is a link problem, whichever way its code came.
    if (status == kConsoleSilent || status == kPortGone || status != result)
        return QStringLiteral("Please ensure that your cables are connected.");
    return QStringLiteral("Some data transfer was not complete.");
}

void AskUser2SyncIEditorExtensions::showFailure(LONG result)
{
    // Read again under the lock, so the message shows the code that is stored now.
    const LONG final = runStatus();
    NS_Utilities::showWarning(nullptr, windowTitle(),
        QStringLiteral("Synchronization failed.\n\n%1\n[ %2 ]")
            .arg(failureReason(final, result), errorText(m_memApi, final)));
}

// Waits a quarter of a second and delivers events posted to this dialog before and after. Either
// can end in its destruction, so the guard is tested before the object is used again. It uses
// deleteLater() because execModal() is still on the stack when it calls here.
void AskUser2SyncIEditorExtensions::dispose()
{
    const QPointer<AskUser2SyncIEditorExtensions> self(this);
    QCoreApplication::sendPostedEvents(this);
    NS_Utilities::milisecondDelay(250);
    if (!self)
        return;
    QCoreApplication::sendPostedEvents(this);
    if (self)
        deleteLater();
}

LONG AskUser2SyncIEditorExtensions::runStatus() const
{
    QMutexLocker lock(&m_lock);
    // The cast is needed because atomic_ref takes a non-const object; nothing is written.
    return std::atomic_ref<LONG>(const_cast<LONG&>(m_status)).load();
}

// Keeps only the newest report and posts one event for a whole burst. Three reports before the GUI
// thread gets round to them raise m_pendingProgress from 0 to 3 but post once, and the third is
// what is shown. handle_MPProgress() sets the count back to 0, so the next report posts again.
LONG AskUser2SyncIEditorExtensions::progress(void*, int done, int total, const OLECHAR* text)
{
    QMutexLocker lock(&m_lock);
    const LONG s = std::atomic_ref<LONG>(m_status).load();
    const bool reporting = s == 0 || s == kBusy || s == kBusyToo || s == kWrongPassword;
    if (!reporting || !m_progressAlive)
        return 0;
    // The text is copied while the call lasts, since the GUI thread reads it later; null becomes
    // an empty label.
    m_progressText = text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text)) : QString();
    m_progressPosition = done;
    m_progressTotal = total;
    if (m_pendingProgress++ == 0) {
        ++m_progressPosts;
        QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
            new TMarshallEvent(this, [](QObject* target) {
                if (auto* dialog = qobject_cast<AskUser2SyncIEditorExtensions*>(target))
                    dialog->handle_MPProgress();
            }));
    }
    return 0;
}

LONG AskUser2SyncIEditorExtensions::status(const void*, LONG code)
{
    QMutexLocker lock(&m_lock);
    // Stores without looking at the old value, so a code from the run replaces even an earlier
    // stop request.
    std::atomic_ref<LONG>(m_status).store(code);
    return 0;
}

// A stop request counts only while the run has no code of its own: a failure the run gave
// stays what the user is told, also when the progress dialog is closed afterwards.
void AskUser2SyncIEditorExtensions::stopSynchronization()
{
    QMutexLocker lock(&m_lock);
    if (std::atomic_ref<LONG>(m_status).load() == 0)
        std::atomic_ref<LONG>(m_status).store(kStopped);
}

// A modal progress dialog serves events while it takes a value, so a later update can arrive
// inside an earlier one: it then only asks the running one to go round once more with the
// newest report.
void AskUser2SyncIEditorExtensions::handle_MPProgress()
{
    // Widgets may be touched only on the GUI thread.
    if (QThread::currentThread() != qApp->thread())
        return;
    ++m_progressUpdates;
    if (m_inProgressUpdate) {
        m_updateAgain = true;
        return;
    }
    const QPointer<AskUser2SyncIEditorExtensions> self(this);
    m_inProgressUpdate = true;
    do {
        m_updateAgain = false;
        QString text;
        int position = 0;
        int total = 0;
        {
            // The report is copied out and the lock given up before any widget call: setValue()
            // serves events, and the worker would otherwise wait in progress() all that time.
            QMutexLocker lock(&m_lock);
            text = m_progressText;
            position = m_progressPosition;
            total = m_progressTotal;
            m_pendingProgress = 0;
        }
        QPointer<QProgressDialog> progress = m_progressDialog;
        // Leaves by break, not by return, so that m_inProgressUpdate is still cleared below; left
        // true, it would block every later update.
        if (!progress || progress->wasCanceled())
            break;
        progress->setLabelText(text);
        if (self && progress) {
            // A total of 0 leaves the maximum alone and holds the value at 0. Position 120 of 100
            // is shown as 100, which with auto reset and auto close also ends the dialog.
            if (total > 0 && progress->maximum() != total)
                progress->setMaximum(total);
            progress->setValue(qMin(position, qMax(total, 0)));
        }
    } while (self && m_updateAgain);
    if (self)
        m_inProgressUpdate = false;
}
