// The host's session file and the synchronisation with the console.
#include "HostSession.h"

#include "HostLog.h"
#include "HostRecallProgress.h"

#include "UserDialogs.h"

#include "win/checkedfile.h"
#include "win/errorinfo.h"
#include "win/streams.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

const QString kCaption = QStringLiteral("Session");
const QString kFilter = QStringLiteral("ZT4R sessions (*.zt4rsession);;All files (*)");

// Releases a stream at the end of a scope.
struct StreamRef {
    IStream* stream;
    ~StreamRef()
    {
        if (stream)
            stream->Release();
    }
};

} // namespace

HostSession::HostSession(std::function<IPersistStream*()> session,
    std::function<IMPServices*()> services, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_services(std::move(services))
{
}

bool HostSession::open(const QString& path, QString* error)
{
    IPersistStream* session = m_session ? m_session() : nullptr;
    if (!session) {
        *error = QStringLiteral("The editor offers no session.");
        return false;
    }
    StreamRef file { CreateStreamOnFile(path, QIODevice::ReadOnly) };
    if (!file.stream) {
        *error = QStringLiteral("%1 cannot be opened.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    SetErrorInfo(0, nullptr);
    const HRESULT result = session->Load(file.stream);
    if (result != S_OK) {
        // The component's reason in words where it gives one, else its result.
        QString reason = zt4rTakeErrorDescription().trimmed();
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        *error = reason.isEmpty()
            ? QStringLiteral("%1 is no session the editor can read (%2).")
                  .arg(QDir::toNativeSeparators(path), HostLog::resultText(result))
            : QStringLiteral("%1 is no session the editor can read: %2.")
                  .arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    m_fileName = path;
    m_saveFailed = false;
    m_carriedChanges = false;
    return true;
}

bool HostSession::save(const QString& path, QString* error)
{
    IPersistStream* session = m_session ? m_session() : nullptr;
    if (!session) {
        *error = QStringLiteral("The editor offers no session.");
        return false;
    }
    StreamRef memory { CreateStreamOnByteArray() };
    const HRESULT result = session->Save(memory.stream, TRUE);
    if (result != S_OK) {
        *error = QStringLiteral("The editor could not write its session (%1).")
                     .arg(HostLog::resultText(result));
        return false;
    }
    // The component counts its session saved now; until the file holds it, the host does not.
    const QByteArray bytes = ByteArrayOfStream(memory.stream);
    // The session carries password fields: the file is its owner's only.
    const FileWrite written = writeFileChecked(path, bytes, FileReaders::OwnerOnly);
    if (!written) {
        m_saveFailed = true;
        *error = QStringLiteral("%1 could not be written: %2")
                     .arg(QDir::toNativeSeparators(path), written.error);
        return false;
    }
    m_fileName = path;
    m_saveFailed = false;
    m_carriedChanges = false;
    return true;
}

bool HostSession::isDirty() const
{
    IPersistStream* session = m_session ? m_session() : nullptr;
    return m_saveFailed || m_carriedChanges || (session && session->IsDirty() == S_OK);
}

QByteArray HostSession::capture() const
{
    IPersistStream* session = m_session ? m_session() : nullptr;
    if (!session)
        return QByteArray();
    StreamRef memory { CreateStreamOnByteArray() };
    if (session->Save(memory.stream, FALSE) != S_OK)
        return QByteArray();
    return ByteArrayOfStream(memory.stream);
}

bool HostSession::restore(const QByteArray& captured, bool changed)
{
    IPersistStream* session = m_session ? m_session() : nullptr;
    if (!session || captured.isEmpty())
        return false;
    StreamRef memory { CreateStreamOnByteArray(captured) };
    if (session->Load(memory.stream) != S_OK)
        return false;
    m_carriedChanges = m_carriedChanges || changed;
    return true;
}

bool HostSession::openInteractive(QWidget* parent)
{
    if (!maySessionEnd(parent))
        return false;
    const QString path = NS_Utilities::userDialogs().openFileName(
        parent, QStringLiteral("Open session"), kFilter, nullptr);
    if (path.isEmpty())
        return false;
    QString error;
    if (!open(path, &error)) {
        NS_Utilities::showCritical(parent, kCaption, error);
        return false;
    }
    return true;
}

bool HostSession::saveInteractive(QWidget* parent)
{
    if (m_fileName.isEmpty())
        return saveAsInteractive(parent);
    QString error;
    if (!save(m_fileName, &error)) {
        NS_Utilities::showCritical(parent, kCaption, error);
        return false;
    }
    return true;
}

bool HostSession::saveAsInteractive(QWidget* parent)
{
    const QString start
        = m_fileName.isEmpty() ? QStringLiteral("Untitled.zt4rsession") : m_fileName;
    QString path = NS_Utilities::userDialogs().saveFileName(
        parent, QStringLiteral("Save session as"), start, kFilter, nullptr);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".zt4rsession");
    QString error;
    if (!save(path, &error)) {
        NS_Utilities::showCritical(parent, kCaption, error);
        return false;
    }
    return true;
}

bool HostSession::maySessionEnd(QWidget* parent)
{
    if (!isDirty())
        return true;
    const QMessageBox::StandardButton answer
        = NS_Utilities::userDialogs().message(parent, QMessageBox::Question, kCaption,
            QStringLiteral("The session has unsaved changes. Save them first?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
            QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return saveInteractive(parent);
    return answer == QMessageBox::Discard;
}

HRESULT HostSession::synchronise(bool toConsole, QWidget* parent)
{
    IMPServices* services = m_services ? m_services() : nullptr;
    if (!services)
        return E_UNEXPECTED;
    const QString title = toConsole ? QStringLiteral("Synchronise to the console")
                                    : QStringLiteral("Synchronise from the console");
    HostRecallProgress progress(title, parent);
    connect(&progress, &HostRecallProgress::cancelRequested, this,
        [services] { services->CancelTotalRecall(); });
    const HRESULT result = services->TotalRecall(toConsole, &progress, 0);
    if (result != S_OK && result != E_ABORT)
        NS_Utilities::showWarning(parent, title,
            QStringLiteral("The synchronisation did not complete (%1).")
                .arg(HostLog::resultText(result)));
    return result;
}

QMenu* HostSession::createMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("&Session"), parent);
    menu->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this,
        [this, parent] { openInteractive(parent); });
    menu->addAction(QStringLiteral("&Save"), QKeySequence::Save, this,
        [this, parent] { saveInteractive(parent); });
    menu->addAction(QStringLiteral("Save &As..."), QKeySequence::SaveAs, this,
        [this, parent] { saveAsInteractive(parent); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Synchronise &to console..."), this,
        [this, parent] { synchronise(true, parent); });
    menu->addAction(QStringLiteral("Synchronise &from console..."), this,
        [this, parent] { synchronise(false, parent); });
    return menu;
}
