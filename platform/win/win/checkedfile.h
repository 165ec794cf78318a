// Files written so that a failure leaves the old file as it was and is reported.
#pragma once

#include <QByteArray>
#include <QString>

class QSettings;

// Who may read a written file: everyone the umask allows, or its owner only (files that hold
// password fields).
enum class FileReaders { Everyone, OwnerOnly };

// The outcome of a checked write: whether the file was written, and when not, whether it could
// be opened at all and why not.
struct FileWrite {
    bool written = false;
    bool opened = false;
    QString error;
    explicit operator bool() const { return written; }
};

// Writes bytes to a temporary file beside path, checks the write, flushes and checks the
// error, and only then puts it in place of path. On failure path is left as it was.
FileWrite writeFileChecked(
    const QString& path, const QByteArray& bytes, FileReaders readers = FileReaders::Everyone);

// Writes settings' pending changes to their file and reads the file back (settings without an
// open group). A sync that fails, or a file that does not hold what Qt writes for the settings,
// gives false: the file's earlier bytes are put back and error (when given) tells why. In place
// of a file that is no regular file of at most kLargestSettingsFile bytes nothing is written.
bool syncSettingsChecked(QSettings& settings, QString* error = nullptr);
