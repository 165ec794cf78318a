// PluvoIMemAPIQObject: the console model's companion object, which carries its Qt signals and
// slots, its timers and the session document, and lives on the GUI thread.
#pragma once

#include "TDocuSaveLoad.h"

#include <QObject>

class PluvoIMemAPI;
class QTimer;

class PluvoIMemAPIQObject : public QObject, public NS_Utilities::TDocuSaveLoad {
    Q_OBJECT

public:
    explicit PluvoIMemAPIQObject(PluvoIMemAPI* model);
    ~PluvoIMemAPIQObject() override;

    // Null once detached.
    PluvoIMemAPI* model() const { return m_model; }
    bool detached() const { return m_detached; }
    // On the GUI thread: forgets the model and stops the watchdog. Slots and posted calls do
    // nothing afterwards.
    void detach();

    // A keep-alive from the console (and once at construction): restarts the watchdog and
    // raises the console-answers bit. Off the GUI thread it is posted there.
    void keepAliveReceived();
    // Emit their signals on the GUI thread; from other threads they are posted.
    void notifyOnline();
    void notifyFrequentService();
    void notifyStartSynchronize();
    void notifySynchronized();
    void notifyLibAttrChanged(int libKind, int libIndex, int channel);
    void notifyLibRecalled(int libKind, int libIndex, int channel);
    // GUI thread: the countdown to the selective transfer starts over.
    void scheduleSelectiveBulkReception();

    // The model's widget event filter (undo snapshots).
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The session document (stand-by until the documents come).
    QString DSL_documentTitle() const override;
    void DSL_newDocument() override;
    LONG DSL_writeDocument(QDataStream& stream, int fileType) override;
    LONG DSL_readDocument(QDataStream& stream, int fileType) override;
    void DSL_beforeLoad(int fileType) override;
    void DSL_setDocumentName(const QString& name) override;
    QString DSL_applicationName() const override;

public slots:
    void toggleBlinkOnOffState();
    void consoleNotResponding();
    void doKillUndo(int value);
    void doFrequencyChangedNotifications(int value);
    void doModelNameChange(int value);
    void doUpdateModel();
    void doReleaseSelf();
    void startSelectiveBulkReception();

signals:
    void effectChanged();
    void onlineChanged(bool onOffState);
    void frequentServiceEvent();
    void synchronized();
    void startSynchronize();
    void libRecalled(int libKind, int libIndex, int ch);
    void libAttrChanged(int libKind, int libIndex, int ch);

private:
    PluvoIMemAPI* m_model;
    QTimer* m_notResponding = nullptr;
    bool m_detached = false;
};
