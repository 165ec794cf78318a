// Checked file writes: every write, the flush and the device's error are checked before the
// new file replaces the old one. A QSaveFile whose content is still in its buffer writes it
// only inside commit(), which may then report success for a file cut short.
#include "checkedfile.h"

#include "win/platformlog.h"
#include "win/regularfile.h"
#include "win/settingslocation.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

FileWrite writeFileChecked(const QString& path, const QByteArray& bytes, FileReaders readers)
{
    FileWrite outcome;
    QSaveFile file(path);
    auto fail = [&](QString why) {
        const int code = errno;
        // A failed flush leaves no text of its own; the system's is the useful one.
        if (file.error() != QFileDevice::NoError && code != 0
            && file.error() != QFileDevice::OpenError)
            why = qt_error_string(code);
        file.cancelWriting();
        outcome.error = why;
        qCWarning(lcPlatform) << "cannot write" << path << why;
        return outcome;
    };
    // Unbuffered, so that each write reaches the system here and its failure comes with the
    // system's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    outcome.opened = true;
    if (readers == FileReaders::OwnerOnly
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(file.errorString());
    // A write cut short (a full disk, a file size limit) is tried again for the rest, which
    // fails with the reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return fail(file.errorString());
        done += written;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (!file.commit() || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    outcome.written = true;
    return outcome;
}

namespace {

// What a settings file holds, read no further than a settings file may be: empty when there
// is no file, nothing when it cannot be read.
std::optional<QByteArray> fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    QByteArray bytes;
    if (!openRegularFile(file, kLargestSettingsFile, nullptr)
        || !readAtMost(file, kLargestSettingsFile, &bytes, nullptr))
        return std::nullopt;
    return bytes;
}

// Whether bytes are what Qt writes for the settings' keys and values: the same keys written to
// a file of their own, which no settings object of this process has read yet (settings of one
// file share their parsed content in-process), give the same bytes.
bool holdsTheSettings(const QByteArray& bytes, const QSettings& settings)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString path = dir.filePath(QStringLiteral("expected.conf"));
    {
        QSettings expected(path, QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            expected.setValue(key, settings.value(key));
        expected.sync();
        if (expected.status() != QSettings::NoError)
            return false;
    }
    return fileBytes(path) == bytes;
}

} // namespace

bool syncSettingsChecked(QSettings& settings, QString* error)
{
    const QString path = settings.fileName();
    auto refuse = [&](const QString& why) {
        qCWarning(lcPlatform) << "settings not saved:" << path << why;
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };
    // What has taken the file's place since the settings were opened, when it is no settings
    // file, is neither read again (Qt reads the file before it writes) nor written over.
    if (const QString why = refusalOfFileAt(path, kLargestSettingsFile); !why.isEmpty())
        return refuse(why);
    const bool existed = QFileInfo::exists(path);
    const std::optional<QByteArray> before = fileBytes(path);
    settings.sync();
    const bool exists = QFileInfo::exists(path);
    const std::optional<QByteArray> after = fileBytes(path);
    QString why;
    if (settings.status() != QSettings::NoError)
        why = QStringLiteral("the settings could not be written");
    else if (!exists ? !settings.allKeys().isEmpty() : !after || !holdsTheSettings(*after, settings))
        why = QStringLiteral("the file does not hold the settings written");
    if (why.isEmpty())
        return true;
    // Qt's own commit may have put a file cut short in place of the old one; a file that could
    // not be read before is left as it is now.
    if (before && (after != before || exists != existed)) {
        if (existed)
            writeFileChecked(path, *before);
        else
            QFile::remove(path);
    }
    return refuse(why);
}
