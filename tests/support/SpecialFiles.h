// Names that are no file to read: a link to /dev/zero (it never ends), a named pipe without a
// writer (an open waits for one), a folder, and a file that cannot be read. Every reader of the
// editor is tried on each of them, under returnsWithin: a reader that waits on the pipe ends the
// test program rather than the run. The readers of the registry and the settings are tried on
// the first three and on a file larger than they read (NoFile).
#pragma once

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zt4r::test {

enum class SpecialFile { ZeroDeviceLink, NamedPipe, Folder, Unreadable };

struct SpecialFileCase {
    const char* name;
    SpecialFile kind;
};

inline const SpecialFileCase kSpecialFiles[] = {
    { "ZeroDeviceLink", SpecialFile::ZeroDeviceLink },
    { "NamedPipe", SpecialFile::NamedPipe },
    { "Folder", SpecialFile::Folder },
    { "Unreadable", SpecialFile::Unreadable },
};

// For INSTANTIATE_TEST_SUITE_P(..., ::testing::ValuesIn(kSpecialFiles), specialFileName).
inline std::string specialFileName(const ::testing::TestParamInfo<SpecialFileCase>& info)
{
    return info.param.name;
}

// Makes one at path; false when it could not be made.
inline bool makeSpecialFile(SpecialFile kind, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case SpecialFile::ZeroDeviceLink:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case SpecialFile::NamedPipe:
        return ::mkfifo(name.constData(), 0600) == 0;
    case SpecialFile::Folder:
        return QDir().mkpath(path);
    case SpecialFile::Unreadable:
        // Permissions do not stop the superuser: there the file is a link to this process's
        // memory, which opens as a file but fails at the first read.
        if (::geteuid() == 0)
            return QFile::link(QStringLiteral("/proc/self/mem"), path);
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("a file nobody may read") < 0)
                return false;
        }
        return QFile::setPermissions(path, QFileDevice::Permissions());
    }
    return false;
}

// A file of size bytes that takes no room on the disk.
inline bool makeSparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

// What takes the place of a file that a reader refuses from a look at it alone.
enum class NoFile { ZeroDeviceLink, NamedPipe, Folder, LargerThanItsLimit };

// Makes one at path; the larger file is a sparse one of size bytes.
inline bool makeNoFile(NoFile kind, const QString& path, qint64 size)
{
    switch (kind) {
    case NoFile::ZeroDeviceLink:
        return makeSpecialFile(SpecialFile::ZeroDeviceLink, path);
    case NoFile::NamedPipe:
        return makeSpecialFile(SpecialFile::NamedPipe, path);
    case NoFile::Folder:
        return makeSpecialFile(SpecialFile::Folder, path);
    case NoFile::LargerThanItsLimit:
        return makeSparseFile(path, size);
    }
    return false;
}

// Whether what is at path now is what was there before: the same kind, and as large.
inline void expectSameFile(const QFileInfo& before, const QString& path)
{
    const QFileInfo now(path);
    EXPECT_EQ(now.isSymLink(), before.isSymLink());
    EXPECT_EQ(now.isDir(), before.isDir());
    EXPECT_EQ(now.isFile(), before.isFile());
    EXPECT_EQ(now.size(), before.size());
}

} // namespace zt4r::test
