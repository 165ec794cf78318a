// Selective reception: library entries changed at the console are fetched, and entries
// written in the editor for the console are sent, through the synchronisation dialog; the
// sample-rate notifier.
#include "PluvoIMemAPI.h"

#include "CSimpleNotifier.h"
#include "ConsoleLog.h"
#include "ConsoleMarshal.h"
#include "ConsoleTimeouts.h"
#include "IClientServices.h"
#include "IEditorExtensions.h"
#include "ModelLock.h"
#include "PluvoIMemAPIQObject.h"
#include "ThreadUtilities.h"

#include <QBitArray>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

// The synchronisation dialog of the master window.
const QUuid kSyncDialogClass(QStringLiteral("{2786BF57-952C-403C-ADDE-93E0F040CC0B}"));
constexpr int kSyncDialogKind = 3;
constexpr int kEntryMargin = 256; // bits a library's array grows by beyond the marked entry

// Forms the union: bits already set in the target stay set, and a library it lacks is added. The
// target's array grows when shorter and is never cut.
void mergeInto(PluvoIMemAPI::TSelection& into, const PluvoIMemAPI::TSelection& from)
{
    for (auto it = from.constBegin(); it != from.constEnd(); ++it) {
        QBitArray& bits = into[it.key()];
        if (bits.size() < it->size())
            bits.resize(it->size());
        for (qsizetype i = 0; i < it->size(); ++i) {
            if (it->testBit(i))
                bits.setBit(i);
        }
    }
}

} // namespace

// May be called off the main thread: the mark is made under the model lock, and the timer is left
// to the companion.
void PluvoIMemAPI::markLibraryEntryToFetch(int library, short entry, bool upload)
{
    {
        ModelLock lock(this);
        std::unique_ptr<TSelection>& map = upload ? m_pendingUpload : m_pendingDownload;
        if (!map)
            map = std::make_unique<TSelection>();
        // Returns from the whole method, so a negative entry marks nothing and starts no timer.
        // The map made above remains, however, and takePendingEntries() will return it as present
        // though empty.
        if (entry < 0)
            return;
        QBitArray& bits = (*map)[library];
        // The margin saves a resize for each following entry: marking entry 10 in an empty array
        // gives it 266 bits, enough for entries up to 265.
        if (bits.size() <= entry)
            bits.resize(entry + kEntryMargin);
        bits.setBit(entry);
    }
    postToCompanion(
        companion(), [](PluvoIMemAPIQObject& c) { c.scheduleSelectiveBulkReception(); });
}

// With take the caller owns the result and the pending map is gone; without it the model still
// owns the map, and the pointer holds only until the next take. Null means nothing is pending.
PluvoIMemAPI::TSelection* PluvoIMemAPI::takePendingEntries(bool take, bool upload)
{
    ModelLock lock(this);
    std::unique_ptr<TSelection>& map = upload ? m_pendingUpload : m_pendingDownload;
    return take ? map.release() : map.get();
}

// Copies the marks and leaves the given selection to its caller. Merging keeps entries marked
// since it was taken. No timer is started.
void PluvoIMemAPI::keepPendingEntries(TSelection* entries, bool upload)
{
    if (!entries)
        return;
    ModelLock lock(this);
    std::unique_ptr<TSelection>& map = upload ? m_pendingUpload : m_pendingDownload;
    if (!map)
        map = std::make_unique<TSelection>();
    mergeInto(*map, *entries);
}

// Does nothing off the main thread or without the companion, which is the timer's parent and so
// deletes it.
void PluvoIMemAPI::scheduleSelectiveBulkReception()
{
    if (!NS_Utilities::mainThreadRunning() || !m_qself)
        return;
    if (!m_selectiveTimer) {
        m_selectiveTimer = new QTimer(m_qself);
        m_selectiveTimer->setSingleShot(true);
        QObject::connect(m_selectiveTimer, &QTimer::timeout, companion(),
            &PluvoIMemAPIQObject::startSelectiveBulkReception);
    }
    // Starting a running timer begins its interval again, so a burst of marks ends in one
    // reception after the last of them.
    m_selectiveTimer->start(ConsoleTimeouts::ms(ConsoleTimeouts::kSelectiveReception));
}

// An attached task that has finished counts as not running.
bool PluvoIMemAPI::totalRecallRunning() const
{
    QThread* task = m_totalRecallTask.data();
    return task && task->isRunning();
}

// Only observes the task; MAPI_totalRecallEx() keeps the ownership and deletes it.
void PluvoIMemAPI::attachTotalRecallTask(QThread* task)
{
    ModelLock lock(this);
    m_totalRecallTask = task;
}

void PluvoIMemAPI::startSelectiveBulkReception()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    std::unique_ptr<TSelection> taken;
    bool upload = false;
    {
        // One lock covers the task check and the taking, so no mark can slip between them. The
        // methods called below lock again, which the lock's levels permit.
        ModelLock lock(this);
        if (m_totalRecallTask && !m_totalRecallTask->isRunning())
            m_totalRecallTask = nullptr;
        if (m_totalRecallTask) {
            scheduleSelectiveBulkReception(); // after the running synchronisation
            return;
        }
        // Downloads go first, and one call handles one direction. With both pending, the download
        // is taken now and the timer restarted for the upload.
        taken.reset(takePendingEntries(true, false));
        if (!taken) {
            taken.reset(takePendingEntries(true, true));
            upload = true;
        } else if (m_pendingUpload) {
            scheduleSelectiveBulkReception(); // the upload follows
        }
    }
    if (!taken)
        return;
    IClientServices* cs = MAPI_cs();
    QWidget* window = nullptr;
    // Both low bits of the online state are required: 7 & 3 is 3 and passes, 1 & 3 is 1 and does
    // not. The tests stop at the first failure, so no window is opened while they are unset.
    const bool open = (MAPI_online() & 3) == 3 && cs
        && cs->UI_openEditor(kSyncDialogClass, kSyncDialogKind, &window, nullptr, false) == S_OK
        && window;
    auto* dialog = open ? dynamic_cast<IEditorExtensions*>(window) : nullptr;
    if (!dialog) {
        // Kept for the next reception, so that no change made meanwhile is lost.
        qCDebug(lcConsole) << "selective transfer postponed:" << taken->size() << "libraries";
        keepPendingEntries(taken.get(), upload);
        return;
    }
    // The window may be destroyed during its modal run; the guard then turns null and
    // deleteLater() is skipped.
    QPointer<QWidget> guard(window);
    // The selection crosses as a plain number and stays owned here, so the dialog may use it only
    // until execModal() returns.
    window->setProperty("recall_selective", qulonglong(quintptr(taken.get())));
    window->setProperty("recall_upload", upload ? 1 : 0);
    dialog->execModal();
    if (guard)
        guard->deleteLater();
}

CSimpleNotifier* PluvoIMemAPI::MAPI_fsNotifier(LONG* err) const
{
    auto* self = const_cast<PluvoIMemAPI*>(this);
    ModelLock lock(this);
    // The notifier is made only on the companion's thread. Until that has happened, calls from
    // other threads get null and E_FAIL; afterwards every thread gets the same object.
    if (!m_fsNotifier && m_qself && m_qself->thread() == QThread::currentThread()) {
        self->m_fsNotifier = CSimpleNotifier::Create(
            *self, m_qself, QStringLiteral("00kBackupCurrentFs/kCurrentFs"), 0, "1doKillUndo(int)");
        if (m_fsNotifier)
            QObject::connect(m_fsNotifier, SIGNAL(valueChanged(int)), m_qself,
                SLOT(doFrequencyChangedNotifications(int)));
    }
    if (err)
        *err = m_fsNotifier ? S_OK : E_FAIL;
    return m_fsNotifier;
}
