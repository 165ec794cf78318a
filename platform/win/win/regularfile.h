// Reading files the user names: only regular files are opened, without ever waiting on a named
// pipe or a device, and no more is read than a file of the kind can hold.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;
class QIODevice;

// Opens file (by its file name) for reading when it is a regular file of at most largest bytes
// (any size when largest is negative). A folder, a named pipe, a device or a socket is refused
// at once, before anything waits on it. On refusal the file stays closed and why tells the
// reason in words, e.g. "a named pipe, not a file". Opened, the file reads through the
// descriptor that was checked, and no longer tells its name: keep it beforehand.
bool openRegularFile(QFile& file, qint64 largest, QString* why);

// Why openRegularFile would refuse what is at path, told from a look at it alone (a stat:
// nothing is opened, so nothing waits and no device is touched). Empty for a regular file of at
// most largest bytes, and for a name with nothing at it, which readers take as an empty file.
QString refusalOfFileAt(const QString& path, qint64 largest);

// Reads what is left of an open device, at most largest bytes. False when the device holds
// more (a file that grew since it was opened) or cannot be read; out is then empty and why
// tells the reason.
bool readAtMost(QIODevice& device, qint64 largest, QByteArray* out, QString* why);

// The two together: the first at most `largest` bytes of the regular file at path, and whether
// it holds more than that (the file is not refused for it; callers that must refuse a larger
// file pass the largest size to openRegularFile themselves).
struct TFileStart {
    bool read = false;
    QByteArray bytes;
    bool more = false; // the file is larger than what was read
    QString why; // why nothing was read
};
TFileStart readFileStart(const QString& path, qint64 largest);
