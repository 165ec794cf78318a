// The host's progress handler of a total recall.
#include "HostRecallProgress.h"

#include <QMetaObject>
#include <QProgressDialog>

HostRecallProgress::HostRecallProgress(const QString& title, QWidget* parent)
    : m_dialog(new QProgressDialog(title, QStringLiteral("Cancel"), 0, 0, parent))
{
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::WindowModal);
    // Zero shows the dialog at once instead of after Qt's default delay.
    m_dialog->setMinimumDuration(0);
    // Without these two, reaching the maximum would reset and hide the dialog while the recall may
    // still be reporting.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    connect(m_dialog, &QProgressDialog::canceled, this, &HostRecallProgress::cancelRequested);
    m_dialog->show();
}

HostRecallProgress::~HostRecallProgress()
{
    // The parent may have deleted the dialog already; the QPointer is then null and the delete
    // does nothing.
    delete m_dialog.data();
}

LONG HostRecallProgress::progress(void*, int done, int total, const OLECHAR* text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_done = done;
        m_total = total;
        // A report without text keeps the previous label.
        if (text)
            m_text = QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
    }
    // Called after the lock's scope ends, because postShow takes the same non-recursive mutex.
    postShow();
    return 0;
}

LONG HostRecallProgress::status(const void*, LONG code)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_status = code;
    return 0;
}

LONG HostRecallProgress::lastStatus() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_status;
}

void HostRecallProgress::postShow()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_showPosted)
            return; // one update in the queue shows the latest report
        m_showPosted = true;
    }
    QMetaObject::invokeMethod(this, &HostRecallProgress::show, Qt::QueuedConnection);
}

void HostRecallProgress::show()
{
    int done, total;
    QString text;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Cleared under the lock that copies the values, so a report arriving later posts a new
        // update and is not lost.
        m_showPosted = false;
        done = m_done;
        total = m_total;
        text = m_text;
    }
    if (!m_dialog)
        return;
    // A total of 0 or less gives the range 0 to 0, which Qt draws as a busy bar; 7 done of 5 is
    // shown as 5.
    m_dialog->setMaximum(qMax(total, 0));
    m_dialog->setValue(qBound(0, done, qMax(total, 0)));
    if (!text.isEmpty())
        m_dialog->setLabelText(text);
}
