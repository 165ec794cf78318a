// The host's start with a registry or a settings file that is no file to read (a link to the
// zero device, a named pipe, a folder, a file far larger than its kind holds): the host says
// which file it leaves alone and why, and starts, or says why it cannot, at once and within a
// bounded address space; what stands in the file's place is still there afterwards.
#include "SpecialFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

using namespace zt4r::test;

// The sanitizers reserve terabytes of address space for their shadow memory: there only the
// hang guard holds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimited = false;
#else
constexpr bool kAddressSpaceLimited = true;
#endif
// About four times what the host reserves for a whole run.
constexpr rlim_t kAddressSpace = rlim_t(3) << 30;
// Far beyond a start of well under a second, even on a machine with every core busy.
constexpr int kHangGuardMs = 30000;

enum class StartFile { Registry, Settings };

struct StartFileCase {
    const char* name;
    StartFile file;
    NoFile kind;
    const char* why; // the start of the reason given
};

class HostStartFile : public ::testing::TestWithParam<StartFileCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const StartFileCase& c = GetParam();
        m_path = c.file == StartFile::Registry
            ? m_dir.filePath(QStringLiteral("registry.json"))
            : m_dir.filePath(QStringLiteral("settings/zt4r-editor/zt4r.conf"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_path).absolutePath()));
        // 8 GiB: more than the whole address space the host may have.
        ASSERT_TRUE(makeNoFile(c.kind, m_path, qint64(8) << 30));
        m_before = QFileInfo(m_path);
    }

    // Runs the host headless with the test's settings and registry; the exit code, or -2 for a
    // crash and -3 for a host still running at the guard.
    int runHost(const QStringList& arguments, QString* output)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (kAddressSpaceLimited) {
            process.setChildProcessModifier([] {
                const rlimit limit { kAddressSpace, kAddressSpace };
                setrlimit(RLIMIT_AS, &limit);
            });
        }
        process.start(QStringLiteral(ZT4R_HOST_PROGRAM),
            QStringList { QStringLiteral("--settings-dir"), m_dir.filePath(QStringLiteral("settings")),
                QStringLiteral("--registry"), m_dir.filePath(QStringLiteral("registry.json")) }
                + arguments);
        const bool ended = process.waitForFinished(kHangGuardMs);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        *output = QString::fromLocal8Bit(process.readAll());
        if (!ended)
            return -3;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    QTemporaryDir m_dir;
    QString m_path;
    QFileInfo m_before;
};

TEST_P(HostStartFile, IsLeftAloneWithItsReasonAndTheHostGoesOn)
{
    const StartFileCase& c = GetParam();
    QString output;
    int code = -1;
    if (c.file == StartFile::Registry) {
        // Without a registry no component is found: the host says so and ends.
        code = runHost({ QStringLiteral("--quit-after"), QStringLiteral("0") }, &output);
        EXPECT_EQ(code, 1) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("no component is registered")))
            << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("registry not read from '%1': %2")
                                        .arg(m_path, QLatin1String(c.why))))
            << output.toStdString();
    } else {
        // The settings start empty and the editor runs.
        code = runHost({ QStringLiteral("--component"), QStringLiteral(ZT4R_COMPONENT_FILE),
                           QStringLiteral("--quit-after"), QStringLiteral("0") },
            &output);
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("initialised: S_OK"))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("settings not read from '%1': %2")
                                        .arg(m_path, QLatin1String(c.why))))
            << output.toStdString();
    }
    EXPECT_NE(code, -3) << "the host did not end within " << kHangGuardMs << " ms";
    expectSameFile(m_before, m_path);
}

INSTANTIATE_TEST_SUITE_P(Files, HostStartFile,
    ::testing::Values(
        StartFileCase { "RegistryLinkToTheZeroDevice", StartFile::Registry, NoFile::ZeroDeviceLink,
            "a device, not a file" },
        StartFileCase { "RegistryNamedPipe", StartFile::Registry, NoFile::NamedPipe,
            "a named pipe, not a file" },
        StartFileCase { "RegistryFolder", StartFile::Registry, NoFile::Folder,
            "a folder, not a file" },
        StartFileCase { "RegistryFarLargerThanItsLimit", StartFile::Registry,
            NoFile::LargerThanItsLimit, "8589934592 bytes, more than" },
        StartFileCase { "SettingsLinkToTheZeroDevice", StartFile::Settings, NoFile::ZeroDeviceLink,
            "a device, not a file" },
        StartFileCase { "SettingsNamedPipe", StartFile::Settings, NoFile::NamedPipe,
            "a named pipe, not a file" },
        StartFileCase { "SettingsFolder", StartFile::Settings, NoFile::Folder,
            "a folder, not a file" },
        StartFileCase { "SettingsFarLargerThanItsLimit", StartFile::Settings,
            NoFile::LargerThanItsLimit, "8589934592 bytes, more than" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
