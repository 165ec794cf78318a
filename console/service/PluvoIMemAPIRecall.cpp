// Total recall as the model offers it: one synchronisation call at a time, its wait that keeps
// the caller's events served, and its cancellation.
#include "PluvoIMemAPI.h"

#include "ConsoleLog.h"
#include "ConsoleTimeouts.h"
#include "IClientServices.h"
#include "IPrefsQuery.h"
#include "ModelLock.h"
#include "PluvoIMemAPIQObject.h"
#include "TTotalRecallTask.h"
#include "ThreadUtilities.h"
#include "hostapi/IMPClientProgressHandler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QVariant>

#include <atomic>

namespace {

constexpr int kPrefFastSync = 14; // both preferences set allow the fast transfer
constexpr int kPrefFastSyncToo = 15;

// The caller's stop word, which it may set from any thread while the run goes on.
LONG stopCode(LONG* status)
{
    return status ? std::atomic_ref<LONG>(*status).load() : 0;
}

// The caller's progress dialog runs while the task works. A run that succeeds brings the
// progress to its total, which closes the dialog; one that fails stops short of it, so the
// end of a failed run closes it: the caller goes on to tell the failure at once. The dialog's
// cancel() closes it for good (no later report or timer shows it again) without emitting
// canceled(), so the run's own code stays what the caller hears.
void closeWhenTheRunFails(TTotalRecallTask* task, QProgressDialog* dialog)
{
    QObject::connect(task, &QThread::finished, dialog, [task = QPointer(task), dialog] {
        if (task && task->result() != 0 && !task->isCancelled())
            dialog->cancel();
    });
}

} // namespace

LONG PluvoIMemAPI::MAPI_totalRecallEx(void* selection, bool send, unsigned int flags,
    IMPClientProgressHandler* handler, LONG* status, QProgressDialog* dialog)
{
    QThread* const caller = QThread::currentThread();
    // Called again from the event processing of a running call: the outer call still uses
    // its task, so nothing is started.
    if (m_recallCaller.load() == caller) {
        qCWarning(lcConsole) << "a synchronisation was asked for while one runs; refused";
        return E_FAIL;
    }
    // The run's waits need the thread that delivers the console's replies to get the lock.
    TModelLockRelease release(this);
    std::lock_guard call(m_recallCallGate); // a call from another thread waits for this one
    m_recallCaller = caller;

    TTotalRecallTask* task = nullptr;
    {
        std::lock_guard lock(m_recallMutex);
        if (m_recallTask) {
            NS_Utilities::joinThread(*m_recallTask, "synchronisation");
            delete m_recallTask;
            m_recallTask = nullptr;
        }
        pauseMeters();
        companion()->notifyStartSynchronize();
        IClientServices* services = MAPI_cs();
        auto* owner = services ? static_cast<IUnknown*>(services->UI_owner()) : nullptr;
        if (IPrefsQuery* prefs = MAPI_prefs()) {
            if (prefs->value(kPrefFastSync).toInt() != 0
                && prefs->value(kPrefFastSyncToo).toInt() != 0)
                flags |= TTotalRecallTask::kAllowFastSync;
        }
        task = new TTotalRecallTask(static_cast<const TSelection*>(selection), this, send, flags,
            handler, midiCommunicationChannel(), owner);
        {
            ModelLock lock(this);
            m_silencedThread = nullptr;
        }
        m_recallTask = task;
        attachTotalRecallTask(task);
        if (dialog)
            closeWhenTheRunFails(task, dialog);
        task->start();
    }

    if (dialog) {
        dialog->exec();
        // Closed while the run still goes on: the caller's handler hears of the cancel. A
        // close after the end (after a failure the progress stays short of its total) is none.
        const int value = dialog->value();
        if (value >= 0 && value < dialog->maximum() && task->isRunning() && stopCode(status) == 0
            && handler)
            handler->status(nullptr, ERROR_CANCELLED);
    }

    const bool gui = NS_Utilities::mainThreadRunning();
    while (stopCode(status) == 0 && task->isRunning()) {
        if (gui)
            QCoreApplication::processEvents();
        QThread::msleep(ConsoleTimeouts::ms(ConsoleTimeouts::kRecallPoll));
    }
    if (const LONG stop = stopCode(status))
        cancelRecall(stop); // the caller's code is the run's result
    NS_Utilities::joinThread(*task, "synchronisation");
    task->detachHandler();
    const LONG answer = task->result();

    if (!send && !(flags & TTotalRecallTask::kLeaveEntriesOut))
        clearLibraryUndoLists(); // the libraries now hold the console's entries
    companion()->notifySynchronized();
    resumeMeters();
    m_recallCaller = nullptr;
    return answer;
}

void PluvoIMemAPI::MAPI_cancelRecall()
{
    cancelRecall(E_ABORT);
}

void PluvoIMemAPI::cancelRecall(LONG code)
{
    // The run may need the lock to reach its end.
    TModelLockRelease release(this);
    std::lock_guard lock(m_recallMutex);
    TTotalRecallTask* task = m_recallTask;
    if (!task || task->isFinished())
        return;
    {
        // Under the model lock, which every message to the console takes: once this block is
        // left, nothing of the run leaves any more.
        ModelLock model(this);
        task->cancel(code);
        m_silencedThread = task;
    }
    abortPendingReply();
    if (task != QThread::currentThread())
        task->wait(QDeadlineTimer(ConsoleTimeouts::ms(ConsoleTimeouts::kCancelRecall)));
}

void PluvoIMemAPI::endTotalRecall()
{
    MAPI_cancelRecall();
    TModelLockRelease release(this);
    std::lock_guard lock(m_recallMutex);
    if (!m_recallTask)
        return;
    // The memory goes only after the run's thread, which uses it, has ended.
    if (m_recallTask != QThread::currentThread())
        NS_Utilities::joinThread(*m_recallTask, "synchronisation");
    if (m_recallCaller.load())
        return; // its call still reads it; the next run deletes it
    delete m_recallTask;
    m_recallTask = nullptr;
    ModelLock model(this);
    m_silencedThread = nullptr;
}
