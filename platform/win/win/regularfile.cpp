// Only regular files are read, each no further than its kind holds.
#include "win/regularfile.h"

#include <QFile>
#include <QIODevice>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a file of this mode is no file to read, or an empty text for a regular file.
QString notAFile(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return QStringLiteral("a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket, not a file");
    return QStringLiteral("not a file");
}

QString tooLarge(qint64 size, qint64 largest)
{
    return QStringLiteral("%1 bytes, more than a file of its kind holds (%2)")
        .arg(size)
        .arg(largest);
}

bool refuse(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// Reads up to limit bytes piecewise, so that memory follows what the device really holds.
bool readUpTo(QIODevice& device, qint64 limit, QByteArray* out, QString* why)
{
    constexpr qint64 kStep = 1 << 16;
    out->clear();
    while (qint64(out->size()) < limit) {
        const qsizetype at = out->size();
        out->resize(at + qsizetype(qMin(kStep, limit - at)));
        const qint64 got = device.read(out->data() + at, out->size() - at);
        if (got < 0) {
            out->clear();
            return refuse(why, device.errorString());
        }
        out->resize(at + qsizetype(got));
        if (got == 0)
            break;
    }
    return true;
}

// Why a file of this status is no file of at most largest bytes to read, or an empty text.
QString refusalOf(const struct stat& status, qint64 largest)
{
    if (const QString kind = notAFile(status.st_mode); !kind.isEmpty())
        return kind;
    if (largest >= 0 && qint64(status.st_size) > largest)
        return tooLarge(qint64(status.st_size), largest);
    return QString();
}

} // namespace

bool openRegularFile(QFile& file, qint64 largest, QString* why)
{
    if (why)
        why->clear();
    const QByteArray path = QFile::encodeName(file.fileName());
    // The kind is looked at before the open, which may have effects of its own on a device,
    // and again on what was opened, which may have been replaced meanwhile.
    struct stat before { };
    if (path.isEmpty() || ::stat(path.constData(), &before) != 0)
        return refuse(why, qt_error_string(path.isEmpty() ? ENOENT : errno));
    if (const QString kind = notAFile(before.st_mode); !kind.isEmpty())
        return refuse(why, kind);
    // Without O_NONBLOCK a pipe put in the file's place would hold the open until a writer came.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(why, qt_error_string(errno));
    struct stat opened { };
    QString refusal;
    if (::fstat(fd, &opened) != 0)
        refusal = qt_error_string(errno);
    else if (const QString reason = refusalOf(opened, largest); !reason.isEmpty())
        refusal = reason;
    else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        refusal = qt_error_string(errno);
    if (refusal.isEmpty() && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        refusal = file.errorString();
    if (!refusal.isEmpty()) {
        if (!file.isOpen())
            ::close(fd);
        return refuse(why, refusal);
    }
    return true;
}

QString refusalOfFileAt(const QString& path, qint64 largest)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status { };
    if (::stat(name.constData(), &status) != 0)
        return errno == ENOENT ? QString() : qt_error_string(errno);
    return refusalOf(status, largest);
}

bool readAtMost(QIODevice& device, qint64 largest, QByteArray* out, QString* why)
{
    out->clear();
    if (why)
        why->clear();
    // One byte beyond the limit tells a device that holds more from one that holds just that.
    QByteArray bytes;
    if (!readUpTo(device, largest + 1, &bytes, why))
        return false;
    if (qint64(bytes.size()) > largest)
        return refuse(
            why, QStringLiteral("more than the %1 bytes a file of its kind holds").arg(largest));
    *out = std::move(bytes);
    return true;
}

TFileStart readFileStart(const QString& path, qint64 largest)
{
    TFileStart start;
    QFile file(path);
    if (!openRegularFile(file, -1, &start.why)
        || !readUpTo(file, largest, &start.bytes, &start.why))
        return start;
    start.more = !file.atEnd();
    start.read = true;
    return start;
}
