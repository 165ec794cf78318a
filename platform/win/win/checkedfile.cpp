// Checked file writes: every write, the flush and the device's error are checked before the
// new file replaces the old one. A QSaveFile whose content is still in its buffer writes it
// only inside commit(), which may then report success for a file cut short.
#include "checkedfile.h"

#include "win/platformlog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>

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
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    outcome.opened = true;
    if (readers == FileReaders::OwnerOnly
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (!file.commit() || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    outcome.written = true;
    return outcome;
}

namespace {

QByteArray fileBytes(const QString& path, bool* exists)
{
    QFile file(path);
    *exists = file.exists();
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the file's bytes, read as settings of their format, hold what settings hold. The
// bytes are read from a copy: settings of one file share their parsed content in-process.
bool readsBackAs(const QByteArray& bytes, const QSettings& settings)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("readback.conf"));
    QFile out(copy);
    if (!dir.isValid() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()
        || !out.flush())
        return false;
    out.close();
    QSettings back(copy, QSettings::IniFormat);
    if (back.status() != QSettings::NoError)
        return false;
    const QStringList keys = settings.allKeys();
    if (back.allKeys().size() != keys.size())
        return false;
    for (const QString& key : keys) {
        // The file holds text: compare in the type of the value written.
        const QVariant written = settings.value(key);
        QVariant read = back.value(key);
        if (read.metaType() != written.metaType() && !read.convert(written.metaType()))
            return false;
        if (read != written)
            return false;
    }
    return true;
}

} // namespace

bool syncSettingsChecked(QSettings& settings, QString* error)
{
    const QString path = settings.fileName();
    bool existed = false;
    const QByteArray before = fileBytes(path, &existed);
    settings.sync();
    QString why;
    bool exists = false;
    const QByteArray after = fileBytes(path, &exists);
    if (settings.status() != QSettings::NoError)
        why = QStringLiteral("the settings could not be written");
    else if (!exists ? !settings.allKeys().isEmpty() : !readsBackAs(after, settings))
        why = QStringLiteral("the file does not hold the settings written");
    if (why.isEmpty())
        return true;
    qCWarning(lcPlatform) << "settings not saved:" << path << why;
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    // Qt's own commit may have put a file cut short in place of the old one.
    if (after != before || exists != existed) {
        if (existed)
            writeFileChecked(path, before);
        else
            QFile::remove(path);
    }
    return false;
}
