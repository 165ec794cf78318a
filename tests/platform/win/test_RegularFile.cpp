// Files that are no files to read: the regular-file reader refuses them from a look alone and
// reads no further than a file of its kind holds; the registry and the settings refuse them with
// a warning that names the file and says why, go on as without them, and never write over them.
#include "win/checkedfile.h"
#include "win/olestr.h"
#include "win/regularfile.h"
#include "win/settingslocation.h"
#include "win/winreg.h"

#include "SpecialFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace zt4r::test;

QString pathIn(const char* name)
{
    return QDir(tempRoot()).filePath(QString::fromLatin1(name));
}

// A file no larger than its kind holds when opened, which grows before it is read, is still
// read no further than that: what it holds beyond is refused, not taken.
TEST(RegularFile, AFileThatGrowsAfterTheOpenIsReadNoFurtherThanItsKindHolds)
{
    const QString path = pathIn("growing.bin");
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(writer.write("12345"), 5);
    ASSERT_TRUE(writer.flush());
    QFile reader(path);
    QString why;
    ASSERT_TRUE(openRegularFile(reader, 10, &why)) << why.toStdString();
    ASSERT_EQ(writer.write("6789abcdef"), 10);
    ASSERT_TRUE(writer.flush());
    QByteArray bytes = "left over";
    EXPECT_FALSE(readAtMost(reader, 10, &bytes, &why));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(why, QStringLiteral("more than the 10 bytes a file of its kind holds"));

    // The start of a larger file, told that there is more.
    const TFileStart start = readFileStart(path, 4);
    EXPECT_TRUE(start.read);
    EXPECT_EQ(start.bytes, QByteArray("1234"));
    EXPECT_TRUE(start.more);
    EXPECT_FALSE(readFileStart(path, 15).more);
    QFile::remove(path);
}

// A look at a name tells what an open would refuse, without opening (a pipe would wait).
TEST(RegularFile, ALookAloneTellsWhatAnOpenRefuses)
{
    const QString file = pathIn("ten-bytes");
    ASSERT_TRUE(makeSparseFile(file, 10));
    EXPECT_EQ(refusalOfFileAt(file, 10), QString());
    EXPECT_EQ(refusalOfFileAt(file, -1), QString());
    EXPECT_EQ(refusalOfFileAt(file, 9),
        QStringLiteral("10 bytes, more than a file of its kind holds (9)"));
    EXPECT_EQ(refusalOfFileAt(pathIn("nothing-here"), 9), QString()) << "read as an empty file";
    struct Case {
        SpecialFile kind;
        const char* name;
        const char* why;
    };
    for (const Case& c : { Case { SpecialFile::ZeroDeviceLink, "look-zero", "a device, not a file" },
             Case { SpecialFile::NamedPipe, "look-pipe", "a named pipe, not a file" },
             Case { SpecialFile::Folder, "look-folder", "a folder, not a file" } }) {
        const QString path = pathIn(c.name);
        ASSERT_TRUE(makeSpecialFile(c.kind, path));
        EXPECT_EQ(refusalOfFileAt(path, 1 << 20), QString::fromLatin1(c.why)) << c.name;
        QFile opened(path);
        QString why;
        EXPECT_FALSE(openRegularFile(opened, 1 << 20, &why));
        EXPECT_EQ(why, QString::fromLatin1(c.why)) << "the open refuses it alike";
    }
}

// The readers that refuse what stands in a file's place.
enum class Reader { Registry, Settings };

struct NoFileCase {
    const char* name;
    NoFile kind;
    Reader reader;
    const char* why; // the start of the reason the warning gives
};

// The application whose settings the cases use (a file of its own for each case).
const QString kApplication = QStringLiteral("special-file-settings");

class FileThatIsNoFile : public ::testing::TestWithParam<NoFileCase> {
protected:
    void SetUp() override
    {
        const NoFileCase& c = GetParam();
        if (c.reader == Reader::Registry) {
            m_path = pathIn("special-registry.json");
            qputenv("ZT4R_REGISTRY", QFile::encodeName(m_path));
        } else {
            m_path = zt4rSettingsFile(QSettings::UserScope,
                QLatin1String(kZt4rSettingsOrganization), kApplication);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(m_path).absolutePath()));
        }
        const qint64 limit
            = c.reader == Reader::Registry ? kLargestRegistryFile : kLargestSettingsFile;
        ASSERT_TRUE(makeNoFile(c.kind, m_path, limit + 1));
        m_before = QFileInfo(m_path);
    }
    QString m_path;
    QFileInfo m_before;
};

TEST_P(FileThatIsNoFile, IsRefusedWithItsReasonAndNeverWrittenOver)
{
    const NoFileCase& c = GetParam();
    WarningLog log;
    returnsWithin("a reader given a file that is no file", 20000, [&] {
        if (c.reader == Reader::Registry) {
            // Read as no registry at all; a change is refused.
            HKEY key = nullptr;
            EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, oleLiteral(u"Software"), 0, KEY_READ, &key),
                ERROR_FILE_NOT_FOUND);
            EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, oleLiteral(u"Software"), 0, nullptr, 0,
                          KEY_ALL_ACCESS, nullptr, &key, nullptr),
                ERROR_REGISTRY_IO_FAILED);
        } else {
            // Settings that start empty and keep what changes until the run ends.
            {
                Zt4rSettings settings(QLatin1String(kZt4rSettingsOrganization), kApplication);
                EXPECT_TRUE(settings.allKeys().isEmpty());
                settings.setValue(QStringLiteral("preferences/enum8"), QStringLiteral("{port}"));
                QString error;
                EXPECT_TRUE(syncSettingsChecked(settings, &error)) << error.toStdString();
                EXPECT_NE(settings.fileName(), m_path);
            }
            Zt4rSettings again(QLatin1String(kZt4rSettingsOrganization), kApplication);
            EXPECT_EQ(again.value(QStringLiteral("preferences/enum8")).toString(),
                QStringLiteral("{port}"));
        }
    });
    expectSameFile(m_before, m_path);
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("'%1': %2").arg(m_path, c.why)))
        << log.lines().first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileThatIsNoFile,
    ::testing::Values(
        NoFileCase { "RegistryLinkToTheZeroDevice", NoFile::ZeroDeviceLink, Reader::Registry,
            "a device, not a file" },
        NoFileCase { "RegistryNamedPipe", NoFile::NamedPipe, Reader::Registry,
            "a named pipe, not a file" },
        NoFileCase { "RegistryFolder", NoFile::Folder, Reader::Registry, "a folder, not a file" },
        NoFileCase { "RegistryLargerThanItsLimit", NoFile::LargerThanItsLimit, Reader::Registry,
            "1048577 bytes, more than" },
        NoFileCase { "SettingsLinkToTheZeroDevice", NoFile::ZeroDeviceLink, Reader::Settings,
            "a device, not a file" },
        NoFileCase { "SettingsNamedPipe", NoFile::NamedPipe, Reader::Settings,
            "a named pipe, not a file" },
        NoFileCase { "SettingsFolder", NoFile::Folder, Reader::Settings, "a folder, not a file" },
        NoFileCase { "SettingsLargerThanItsLimit", NoFile::LargerThanItsLimit, Reader::Settings,
            "1048577 bytes, more than" }),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file of just the largest size is read; the editor's settings are where Qt keeps
// them, in either scope.
TEST(Settings, AFileOfTheLargestSizeIsReadWhereQtKeepsIt)
{
    const QString organisation = QLatin1String(kZt4rSettingsOrganization);
    const QString application = QStringLiteral("largest-settings");
    for (QSettings::Scope scope : { QSettings::UserScope, QSettings::SystemScope }) {
        EXPECT_EQ(zt4rSettingsFile(scope, organisation, application),
            QSettings(QSettings::NativeFormat, scope, organisation, application).fileName());
    }
    const QString path = zt4rSettingsFile(QSettings::UserScope, organisation, application);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A key, then a comment line up to the limit.
        QByteArray bytes = "[General]\nkept=yes\n;";
        bytes += QByteArray(kLargestSettingsFile - bytes.size() - 1, ' ') + '\n';
        ASSERT_EQ(file.write(bytes), kLargestSettingsFile);
    }
    WarningLog log;
    Zt4rSettings settings(organisation, application);
    EXPECT_EQ(settings.fileName(), path);
    EXPECT_EQ(settings.value(QStringLiteral("kept")).toString(), QStringLiteral("yes"));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

} // namespace
