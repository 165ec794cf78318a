// The host's session file and the question before the session ends.
#include "HostSession.h"

#include "HostLog.h"

#include "TDocuSaveLoad.h"
#include "UserDialogs.h"
#include "hostapi/IMPSessionEnd.h"

#include "win/checkedfile.h"
#include "win/errorinfo.h"
#include "win/regularfile.h"
#include "win/streams.h"

#include <QDir>

namespace {

const QString kCaption = QStringLiteral("Session");
// A session file: the document's length in 4 bytes, then a document of at most 16 MiB.
constexpr qint64 kLargestSessionFile = 4 + NS_Utilities::kLargestDocument;

// Releases a stream at the end of a scope.
struct StreamRef {
    // One reference is owned here, so the early returns in the callers need no Release of their
    // own.
    IStream* stream;
    ~StreamRef()
    {
        if (stream)
            stream->Release();
    }
};

} // namespace

HostSession::HostSession(std::function<IPersistStream*()> session, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
{
}

bool HostSession::open(const QString& path, QString* error)
{
    IPersistStream* session = m_session ? m_session() : nullptr;
    if (!session) {
        *error = QStringLiteral("The editor offers no session.");
        return false;
    }
    // Read whole before the component sees it: only a regular file, never more than a
    // session holds.
    const TFileStart start = readFileStart(path, kLargestSessionFile);
    // The two refusals differ in their message: too large states the limit in bytes, otherwise the
    // reader's own reason is given.
    if (!start.read || start.more) {
        *error
            = QStringLiteral("%1 cannot be opened: %2.")
                  .arg(QDir::toNativeSeparators(path),
                      start.more ? QStringLiteral("it is larger than a session can be (%1 bytes)")
                                       .arg(kLargestSessionFile)
                                 : start.why);
        return false;
    }
    StreamRef file { CreateStreamOnByteArray(start.bytes) };
    // Clears any error description left on this thread by an earlier call, so the one taken after
    // Load belongs to this Load.
    SetErrorInfo(0, nullptr);
    const HRESULT result = session->Load(file.stream);
    // Success codes other than S_OK, such as S_FALSE, are refused as well. The file name and both
    // flags keep their values then.
    if (result != S_OK) {
        // The component's reason in words where it gives one, else its result.
        QString reason = zt4rTakeErrorDescription().trimmed();
        // The message adds its own full stop: "bad header." becomes "bad header" here and ends
        // with one stop, not two.
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        *error = reason.isEmpty()
            ? QStringLiteral("%1 is no session the editor can read (%2).")
                  .arg(QDir::toNativeSeparators(path), HostLog::resultText(result))
            : QStringLiteral("%1 is no session the editor can read: %2.")
                  .arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    // Set only after a successful load. The session now matches this file, so earlier failed saves
    // and carried changes no longer count.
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
    // TRUE tells the component to clear its dirty mark. The session goes to memory first, so a
    // component that fails midway leaves the file untouched.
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
        // The component's IsDirty may already say clean, so this flag keeps isDirty true until a
        // later save or open succeeds.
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
    // Any one source is enough. The two flags count even while the component offers no session, as
    // during a restart.
    return m_saveFailed || m_carriedChanges || (session && session->IsDirty() == S_OK);
}

QByteArray HostSession::capture() const
{
    IPersistStream* session = m_session ? m_session() : nullptr;
    if (!session)
        return QByteArray();
    StreamRef memory { CreateStreamOnByteArray() };
    // FALSE leaves the component's dirty mark alone, since no file has received these bytes.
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
    // Changes add up: restoring with changed false does not erase a true from an earlier restore.
    // The flag holds even if the component counts a freshly loaded session as unchanged.
    m_carriedChanges = m_carriedChanges || changed;
    return true;
}

// The interface comes with a reference that the caller must release, as both users below do.
IMPSessionEnd* HostSession::sessionEnd() const
{
    IPersistStream* session = m_session ? m_session() : nullptr;
    IMPSessionEnd* end = nullptr;
    if (!session
        || session->QueryInterface(IID_IMPSessionEnd, reinterpret_cast<void**>(&end)) != S_OK)
        return nullptr;
    return end;
}

bool HostSession::libraryFilesMayGo() const
{
    IMPSessionEnd* end = sessionEnd();
    if (!end)
        return true;
    const HRESULT answer = end->MayEndSession();
    end->Release();
    // Only an explicit S_FALSE keeps the session open; a failure code lets it end, like a
    // component without the interface.
    return answer != S_FALSE;
}

bool HostSession::saveThroughTheEditor()
{
    IMPSessionEnd* end = sessionEnd();
    if (!end) {
        NS_Utilities::showWarning(nullptr, kCaption,
            QStringLiteral("The editor cannot save its session: the session stays open."));
        return false;
    }
    // The editor asks for a name, questions and reports failures itself.
    const bool saved = end->SaveSession() == S_OK;
    end->Release();
    if (saved) {
        m_saveFailed = false;
        m_carriedChanges = false;
    }
    return saved;
}

bool HostSession::maySessionEnd(QWidget* parent)
{
    // Asked before the dirty check, so a modified library can hold back the quit even when the
    // session has no changes.
    if (!libraryFilesMayGo())
        return false;
    if (!isDirty())
        return true;
    switch (NS_Utilities::userDialogs().message(parent, QMessageBox::Question, kCaption,
        QStringLiteral("The session has unsaved changes. Save them before quitting?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
        QMessageBox::Cancel)) {
    case QMessageBox::Discard:
        return true;
    case QMessageBox::Save:
        return saveThroughTheEditor();
    // Whatever is neither Save nor Discard counts as Cancel and keeps the session open.
    default:
        return false;
    }
}
