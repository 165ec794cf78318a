// Names that are no file to read: a link to /dev/zero (it never ends), a named pipe without a
// writer (an open waits for one), a folder, and a file that cannot be read. Every reader of the
// editor is tried on each of them, under returnsWithin: a reader that waits on the pipe ends the
// test program rather than the run.
#pragma once

#include "TestSupport.h"

#include <QDir>
#include <QFile>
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

} // namespace zt4r::test
