// Files written under a full disk: the registry file, a settings file and a plain checked
// write each keep their old bytes and report the failure; modes of owner-only files.
#include "win/checkedfile.h"
#include "win/olestr.h"
#include "win/winreg.h"

#include "ChildProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using zt4r::test::runInChild;

// Makes writes fail for lack of room and checks that the old file survives. For each FullDiskCase,
// prepare writes a small file in this process, then writeMore runs in a child whose space is
// limited to that file's size, and the parent compares bytes and looks for leftovers. Two further
// tests cover file modes and a missing folder. An unreadable file gives empty bytes here, the same
// as an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

LONG setString(HKEY root, const char16_t* path, const QString& text)
{
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(root, oleLiteral(path), 0, nullptr, REG_OPTION_NON_VOLATILE,
        KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    // The null name sets the key's default value. The size counts the terminating null, as REG_SZ
    // data does: "a.so" is passed as 5 characters.
    result = RegSetValueExW(key, nullptr, 0, REG_SZ,
        reinterpret_cast<const BYTE*>(oleFromQString(text)),
        DWORD((text.size() + 1) * sizeof(OLECHAR)));
    RegCloseKey(key);
    return result;
}

// One kind of file: what the disk holds before, and a write that needs more room than the
// disk has left; the write answers true when it reports success.
struct FullDiskCase {
    const char* name;
    std::function<QString()> prepare; // writes the old file, gives its path
    std::function<bool()> writeMore;
};

class FullDisk : public ::testing::TestWithParam<FullDiskCase> { };

TEST_P(FullDisk, TheOldFileStaysAndTheFailureIsReported)
{
    const QString path = GetParam().prepare();
    const QByteArray before = bytesOf(path);
    // Without this, a file that was never written would pass the later comparison, as both reads
    // would give empty bytes.
    ASSERT_FALSE(before.isEmpty());
    // Room for the old file only: anything longer runs out of space.
    const auto child = runInChild([&] { return GetParam().writeMore() ? 1 : 0; }, before.size());
    ASSERT_TRUE(child.exited);
    // The child's exit code is all that comes back from writeMore: 1 for reported success, 0 for
    // reported failure.
    EXPECT_EQ(child.code, 0) << "the write reported success";
    EXPECT_EQ(bytesOf(path), before);
    // Nothing left behind beside it.
    const QStringList left = QDir(QFileInfo(path).absolutePath())
                                 .entryList({ QFileInfo(path).fileName() + QLatin1Char('*') },
                                     QDir::Files | QDir::Hidden);
    // The pattern matches names that begin with the file's own, hidden ones included, so a
    // temporary file named after it would show up as a second entry.
    EXPECT_EQ(left, QStringList { QFileInfo(path).fileName() });
}

QString registryFile()
{
    // Starts from no registry at all, so the old file is short and the later value cannot fit in
    // its size.
    QFile::remove(zt4rRegistryFile());
    EXPECT_EQ(setString(HKEY_CLASSES_ROOT, u"CLSID\\{A}\\InprocServer32", QStringLiteral("a.so")),
        ERROR_SUCCESS);
    return zt4rRegistryFile();
}

QString settingsFile()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("fulldisk"),
        QStringLiteral("settings"));
    settings.clear();
    settings.setValue(QStringLiteral("preferences/enum0"), 3);
    // QSettings may hold changes in memory; the file has to be on disk before the test reads its
    // bytes and size.
    settings.sync();
    return settings.fileName();
}

QString plainPath()
{
    // Static so that preparing and rewriting reach the same path, and the folder lasts until the
    // program ends.
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("plain.bin"));
}

QString plainFile()
{
    // 3000 bytes become the child's limit, so the 5000 of the later write run out of room part
    // way.
    EXPECT_TRUE(writeFileChecked(plainPath(), QByteArray(3000, 'o')));
    return plainPath();
}

INSTANTIATE_TEST_SUITE_P(Files, FullDisk,
    ::testing::Values(FullDiskCase { "Registry", registryFile,
                          [] {
                              return setString(HKEY_CLASSES_ROOT, u"CLSID\\{B}\\InprocServer32",
                                         QString(3000, QLatin1Char('b')))
                                  == ERROR_SUCCESS;
                          } },
        FullDiskCase { "Settings", settingsFile,
            [] {
                QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                    QStringLiteral("fulldisk"), QStringLiteral("settings"));
                // The same format, scope and names as in settingsFile lead to the same file; the
                // added value alone is 3000 characters long.
                settings.setValue(QStringLiteral("preferences/enum11"), QString(3000, 'x'));
                return syncSettingsChecked(settings);
            } },
        FullDiskCase { "Plain", plainFile,
            [] { return bool(writeFileChecked(plainPath(), QByteArray(5000, 'n'))); } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckedFile, OwnerOnlyFilesAreReadableByTheirOwnerAlone)
{
    QTemporaryDir dir;
    // The mask belongs to the whole process. It is fixed here so the expected modes do not depend
    // on who runs the test, and put back after the writes.
    const mode_t old = umask(022);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString secret = dir.filePath(QStringLiteral("secret"));
    ASSERT_TRUE(writeFileChecked(shared, "a"));
    ASSERT_TRUE(writeFileChecked(secret, "a")); // first everyone's, then rewritten owner-only
    ASSERT_TRUE(writeFileChecked(secret, "b", FileReaders::OwnerOnly));
    umask(old);
    struct stat info { };
    ASSERT_EQ(stat(QFile::encodeName(shared).constData(), &info), 0);
    // The usual 0666 for new files less the mask 022 gives 0644; the & 0777 drops the file type
    // bits.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(stat(QFile::encodeName(secret).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(bytesOf(secret), QByteArray("b"));
}

TEST(CheckedFile, AFolderThatIsMissingIsReportedAsNotOpened)
{
    QTemporaryDir dir;
    const FileWrite written = writeFileChecked(dir.filePath(QStringLiteral("none/x")), "a");
    EXPECT_FALSE(written);
    // Tells a file that could not be opened from one whose write failed later; the folder "none"
    // was never made.
    EXPECT_FALSE(written.opened);
    EXPECT_FALSE(written.error.isEmpty());
}

} // namespace
