// The host's progress handler of a total recall: the component reports from its recall thread,
// the progress dialog is updated on the GUI thread.
#pragma once

#include "hostapi/IMPClientProgressHandler.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <mutex>

#include <QProgressDialog>
class QWidget;

class HostRecallProgress : public QObject, public IMPClientProgressHandler {
    Q_OBJECT
public:
    // Shows a progress dialog over parent; its Cancel button emits cancelRequested.
    HostRecallProgress(const QString& title, QWidget* parent);
    ~HostRecallProgress() override;

    // Any thread: the latest report wins; the dialog follows on the GUI thread.
    LONG progress(void* owner, int done, int total, const OLECHAR* text) override;
    LONG status(const void* context, LONG code) override;

    // The last status code reported (0 when none).
    LONG lastStatus() const;
    QProgressDialog* dialog() const { return m_dialog; }

signals:
    void cancelRequested();

private:
    // GUI thread: shows the latest report.
    void show();
    void postShow();

    QPointer<QProgressDialog> m_dialog;
    mutable std::mutex m_lock;
    int m_done = 0;
    int m_total = 0;
    QString m_text;
    LONG m_status = 0;
    bool m_showPosted = false;
};
