// The synchronisation dialog: asks for direction and scope, runs the model's total recall with
// a progress dialog, takes the run's progress from its worker thread and reports a failure.
#pragma once

#include "IEditorExtensions.h"
#include "hostapi/IMPClientProgressHandler.h"
#include "ui_askUser2Sync.h"

#include <QButtonGroup>
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QRecursiveMutex>

#include <atomic>

class IMemAPI;
class MasterAddOn;

class AskUser2SyncIEditorExtensions : public QDialog,
                                      public Ui::askUser2Sync,
                                      public IEditorExtensions,
                                      public IMPClientProgressHandler {
    Q_OBJECT
    // Non-zero: the address of the model's selection map of a partial run, which then runs
    // without asking. Pointer-wide, so that the address survives a 64-bit system.
    Q_PROPERTY(qulonglong recall_selective READ recallSelective WRITE setrecall_selective)
    // The direction of a run that does not ask: true = PC to console.
    Q_PROPERTY(bool recall_upload READ recallUpload WRITE setrecall_upload)

public:
    static constexpr LONG kStopped = 1223;
    // The code the run gives when the console does not answer, and its port-level twin.
    static constexpr LONG kConsoleSilent = 1460;
    static constexpr LONG kPortGone = 23;

    AskUser2SyncIEditorExtensions(
        MasterAddOn* addOn, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~AskUser2SyncIEditorExtensions() override;

    // IEditorExtensions
    LONG savePrivateData(QVariant&) override { return E_FAIL; }
    LONG loadPrivateData(const QVariant&) override { return E_FAIL; }
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG execModal() override;
    LONG addOn(IGenericEditorPluginInterface** out) override;

    // IMPClientProgressHandler: called from the run's worker thread.
    LONG progress(void* owner, int done, int total, const OLECHAR* text) override;
    LONG status(const void* context, LONG code) override;

    qulonglong recallSelective() const { return m_recallSelective; }
    bool recallUpload() const { return m_recallUpload; }
    LONG runStatus() const;
    QProgressDialog* progressDialog() const { return m_progressDialog; }

    // Progress updates posted to the GUI thread, and those that arrived there.
    int progressPosts() const { return m_progressPosts.load(); }
    int progressUpdates() const { return m_progressUpdates; }
    // An update is running: the dialog may still go on to a newer report.
    bool progressUpdateRunning() const { return m_inProgressUpdate; }

    // The failure text for a run's final status and the call's result.
    static QString failureReason(LONG status, LONG result);

public slots:
    void stopSynchronization();
    void setrecall_upload(bool upload) { m_recallUpload = upload; }
    void setrecall_selective(qulonglong selection) { m_recallSelective = selection; }
    void handle_MPProgress();

private:
    void initialiseFromPreferences();
    void storePreferences();
    void showFailure(LONG result);
    void dispose();

    MasterAddOn* const m_addOn;
    IMemAPI* m_memApi = nullptr;
    QButtonGroup m_directions;
    QPointer<QProgressDialog> m_progressDialog;
    mutable QRecursiveMutex m_lock;
    LONG m_status = 0; // the run's stop word, shared with the model
    bool m_progressAlive = false; // the progress dialog exists; read by the worker
    int m_progressPosition = 0;
    int m_progressTotal = 0;
    QString m_progressText;
    int m_pendingProgress = 0;
    bool m_inProgressUpdate = false; // a modal progress dialog serves events in setValue
    bool m_updateAgain = false; // an update arrived during the running one
    std::atomic<int> m_progressPosts { 0 };
    int m_progressUpdates = 0;
    qulonglong m_recallSelective = 0;
    bool m_recallUpload = false;
};
