// The editor host program end to end: a whole run of the built component from creation to the
// last release leaves no live object, by path and by its registration, and a missing or
// unregistered component ends with a clear message; with the virtual console the console link
// goes online, on the ports chosen on the command line.
#include "TestSupport.h"

#include "IPrefsQuery.h"
#include "HostMIDIPorts.h"
#include "HostVirtualConsole.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What one finished host run leaves behind. The exit code stays -1 with empty output when the host
// had to be killed at the time limit, is -2 after a crash, and is the program's own code
// otherwise.
struct HostRun {
    int exitCode = -1;
    QString output;
};

// Gives each test a folder of its own that holds the settings and the registry. Runs within one
// test share that folder, so a later run sees what an earlier one registered or stored; runs of
// different tests never do.
class HostProgram : public ::testing::Test {
protected:
    // Starts the host headless with settings and registry of this test's own.
    void startHost(QProcess& process, const QStringList& arguments)
    {
        // Works on a copy of the fixture's environment, so a test can add its own variables to
        // m_environment before the start. The inserts below come last and win over whatever the
        // calling shell had set.
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ZT4R_SETTINGS_DIR"), m_dir.filePath("settings"));
        environment.insert(QStringLiteral("ZT4R_REGISTRY"), m_dir.filePath("registry.json"));
        process.setProcessEnvironment(environment);
        // Standard output and standard error become one stream, so one readAll brings every
        // message, whichever channel the host wrote it to.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(ZT4R_HOST_PROGRAM), arguments);
    }
    // Runs the host to its end.
    HostRun host(const QStringList& arguments)
    {
        QProcess process;
        startHost(process, arguments);
        HostRun run;
        // Two minutes is a guard against a hang, well above the longest wait the tests pass here,
        // 6000 ms. The second wait after the kill lets the process end before the QProcess is
        // destroyed.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.output = QString::fromLocal8Bit(process.readAll());
        // QProcess::exitCode() means something only after a normal exit. A crash is mapped to -2
        // so it cannot pass for one of the codes 0, 1 or 2 the tests expect.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        return run;
    }
    static const QString& component()
    {
        static const QString path = QStringLiteral(ZT4R_COMPONENT_FILE);
        return path;
    }

    // The component's settings file.
    QString componentSettings() const
    {
        // Must name the place the host derives from the settings folder set in startHost. One test
        // writes to this file before the host starts, and storedPort reads it after the run.
        return m_dir.filePath(QStringLiteral("settings/zt4r-editor/zt4r.conf"));
    }
    // The console port preferences the run left in the component's settings.
    QUuid storedPort(int preference)
    {
        // Opens the file anew on each call, so it sees what the last run wrote. A key that was
        // never stored yields a null QUuid, which tells "nothing stored" from a kept port.
        QSettings settings(componentSettings(), QSettings::IniFormat);
        return QUuid::fromString(settings.value(preferenceSettingsKey(preference)).toString());
    }
    // The parameter requests the virtual console reported at the end of a run; -1 for none.
    static int parameterRequests(const HostRun& run)
    {
        // The first number is matched but not captured; group 1 is the second one. "virtual
        // console received 12 message(s), 5 parameter" gives 5. Since a missing report gives -1, a
        // check for more than 0 fails both without a report and with a report of no requests.
        static const QRegularExpression report(
            QStringLiteral("virtual console received \\d+ message\\(s\\), (\\d+) parameter"));
        const QRegularExpressionMatch match = report.match(run.output);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    QTemporaryDir m_dir;
    // Starts as the environment of the test program; changes made by a test reach the runs started
    // after them.
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(HostProgram, AWholeRunLeavesNoLiveObject)
{
    const HostRun run = host({ QStringLiteral("--component"), component(),
        QStringLiteral("--quit-after"), QStringLiteral("200") });
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("initialised: S_OK")))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("component released, DllCanUnloadNow: S_OK")))
        << run.output.toStdString();
}

// With a quit time of 0 the end is due at once, so the order of the two messages in the output
// shows whether the host waited for its windows.
TEST_F(HostProgram, EndsOnItsOwnOnlyOnceTheStartWindowsArePainted)
{
    // The test plug-ins' tree, built in every tree: one plug-in opens a default window.
    const HostRun run = host({ QStringLiteral("--component"),
        QStringLiteral(ZT4R_TEST_RUNTIME_COMPONENT), QStringLiteral("--quit-after"),
        QStringLiteral("0") });
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The default window is painted before the end begins.
    const qsizetype painted
        = run.output.indexOf(QStringLiteral("start windows painted: 1 editor window(s)"));
    const qsizetype released = run.output.indexOf(QStringLiteral("component released"));
    // indexOf gives -1 for a missing text, so this line proves the paint message is there. The
    // next one then proves both that the release message exists and that it comes later.
    EXPECT_GE(painted, 0) << run.output.toStdString();
    EXPECT_GT(released, painted) << run.output.toStdString();
}

// The steps build on one registry and must stay in this order: nothing registered, registered,
// found without a path, unregistered, and unregistered once more.
TEST_F(HostProgram, FindsTheComponentByItsRegistration)
{
    HostRun run = host({ QStringLiteral("--quit-after"), QStringLiteral("0") });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(QStringLiteral("no component is registered")))
        << run.output.toStdString();

    run = host({ QStringLiteral("--regsvr"), component() });
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("DllRegisterServer")))
        << run.output.toStdString();

    // No --component here: the host can only reach the component through the entry the previous
    // run wrote to the registry file.
    run = host({ QStringLiteral("--quit-after"), QStringLiteral("100") });
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("component released, DllCanUnloadNow: S_OK")))
        << run.output.toStdString();

    run = host({ QStringLiteral("--unregsvr"), component() });
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    run = host({ QStringLiteral("--unregsvr"), component() });
    EXPECT_EQ(run.exitCode, 1) << "unregistering twice fails";
    EXPECT_TRUE(run.output.contains(QStringLiteral("0x80040201"))) << run.output.toStdString();
}

TEST_F(HostProgram, AFileThatIsNoComponentIsRefusedWithAMessage)
{
    const QString text = m_dir.filePath(QStringLiteral("text.so"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no library\n");
    file.close();
    const QString missing = m_dir.filePath(QStringLiteral("missing.so"));
    // One path holds a file that is not a library, the other holds nothing; both must end with the
    // same message and code 1.
    for (const QString& path : { text, missing }) {
        const HostRun run = host({ QStringLiteral("--component"), path,
            QStringLiteral("--quit-after"), QStringLiteral("0") });
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("cannot load"))) << run.output.toStdString();
    }
}

TEST_F(HostProgram, APlugInCutShortIsSkippedAndTheOthersLoad)
{
    // The component beside a plug-in folder of this test's own; it finds its libraries where
    // it was built.
    const QString copy = m_dir.filePath(QStringLiteral("component/zt4r_genericeditor.so"));
    // Creates the component folder and its Plugins folder in one go. This has to precede the
    // copies, because QFile::copy makes no folders.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("component/Plugins"))));
    ASSERT_TRUE(QFile::copy(component(), copy));
    m_environment.insert(
        QStringLiteral("LD_LIBRARY_PATH"), QFileInfo(component()).absolutePath());
    // Switches on the debug messages of the zt4r.component category, so that they reach the output
    // searched below.
    m_environment.insert(
        QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zt4r.component.debug=true"));
    const QString good = m_dir.filePath(QStringLiteral("component/Plugins/good.so"));
    const QString cut = m_dir.filePath(QStringLiteral("component/Plugins/cut.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZT4R_TEST_ADDON_FILE), good));
    QFile source(QStringLiteral(ZT4R_TEST_ADDON_FILE));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile target(cut);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    // Keeps the first twentieth of the file, so a plug-in of 100000 bytes is cut to 5000. It still
    // begins like a real library, unlike the text file of the test above. Closing the target
    // writes the bytes out before the host looks at it.
    target.write(source.read(source.size() / 20)); // an interrupted copy
    target.close();

    const HostRun run = host({ QStringLiteral("--component"), copy, QStringLiteral("--quit-after"),
        QStringLiteral("0") });
    // The damaged plug-in must not fail the run: the host still ends with 0, and the output names
    // the loaded and the skipped file by full path.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("initialised: S_OK")))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("plug-in loaded: \"%1\"").arg(good)))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("plug-in file skipped: \"%1\"").arg(cut)))
        << run.output.toStdString();
}

TEST_F(HostProgram, BadArgumentsAreRefused)
{
    const HostRun run = host({ QStringLiteral("--quit-after"), QStringLiteral("soon") });
    // Code 2 stands for a command line that is refused, as with the wrong frame size further down;
    // a start that fails for another reason ends with 1.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.output.contains(QStringLiteral("--quit-after"))) << run.output.toStdString();
}

// Every way of asking for the help shows it and ends well, without starting the component.
class HostHelp : public HostProgram, public ::testing::WithParamInterface<const char*> { };

TEST_P(HostHelp, ShowsTheOptionsAndEnds)
{
    // A component and a quit time are given as well, so a host that went on past the help would
    // start the component and print "initialised", which the last check would catch.
    const HostRun run = host({ QString::fromLatin1(GetParam()), QStringLiteral("--component"),
        component(), QStringLiteral("--quit-after"), QStringLiteral("0") });
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const char* option :
        { "--virtual-console", "--virtual-console-frame", "--virtual-console-commands" })
        EXPECT_TRUE(run.output.contains(QLatin1String(option))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Usage: zt4r_host [options]")))
        << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("initialised"))) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    HelpOptions, HostHelp, ::testing::Values("-h", "--help", "--help-all"));

TEST_F(HostProgram, SettingsThatCannotBeWrittenAreReportedBeforeTheComponentStarts)
{
    // Below a plain file no folder can be made, whoever runs the test.
    const QString file = m_dir.filePath(QStringLiteral("plain-file"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // startHost still sets ZT4R_SETTINGS_DIR to a usable folder. The expected failure therefore
    // also shows that the command line option takes precedence over the variable.
    const HostRun run = host({ QStringLiteral("--settings-dir"), file + QStringLiteral("/settings"),
        QStringLiteral("--component"), component(), QStringLiteral("--quit-after"),
        QStringLiteral("0") });
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("the settings cannot be kept in")))
        << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("initialised"))) << run.output.toStdString();
}

TEST_F(HostProgram, WithTheVirtualConsoleTheLinkGoesOnline)
{
    const HostRun run
        = host({ QStringLiteral("--component"), component(), QStringLiteral("--virtual-console"),
            QStringLiteral("--quit-after"), QStringLiteral("6000") });
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The model asks for its first parameters only once the link is online.
    EXPECT_GT(parameterRequests(run), 0) << run.output.toStdString();
    // The virtual console was the console for this run only.
    EXPECT_TRUE(storedPort(kPrefConsoleInputPort).isNull());
    // The test's folder starts empty, so null ids mean that the run left no port choice of its own
    // in the settings.
    EXPECT_TRUE(storedPort(kPrefConsoleOutputPort).isNull());
}

TEST_F(HostProgram, TheVirtualConsoleOptionsAreCheckedAndABadCommandIsReported)
{
    HostRun run = host(
        { QStringLiteral("--component"), component(), QStringLiteral("--virtual-console-frame"),
            QStringLiteral("40"), QStringLiteral("--quit-after"), QStringLiteral("0") });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.output.contains(QStringLiteral("--virtual-console-frame takes 48 or 32")))
        << run.output.toStdString();

    // The commands start the virtual console of their own and wait for the editor.
    const QString commands = m_dir.filePath(QStringLiteral("commands.txt"));
    QFile file(commands);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("set 00kInputFader/kFader 823\nmove the fader\n");
    file.close();
    run = host(
        { QStringLiteral("--component"), component(), QStringLiteral("--virtual-console-commands"),
            commands, QStringLiteral("--quit-after"), QStringLiteral("4000") });
    // A bad command is only reported: the run goes on and ends with 0. The parameter requests show
    // that a virtual console was there although --virtual-console was not given.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_GT(parameterRequests(run), 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(
        QStringLiteral("virtual console commands %1: line 2: unknown command \"move\"")
            .arg(commands)))
        << run.output.toStdString();
}

TEST_F(HostProgram, AVirtualConsoleRunThatIsKilledLeavesTheStoredConsolePorts)
{
    // Fresh random ids match no existing port, so any value the run wrote over them would show.
    const QUuid input = QUuid::createUuid();
    const QUuid output = QUuid::createUuid();
    {
        // The block ends the life of the QSettings object, whose destructor writes the values to
        // the file. Without it the host could start before they are there.
        QSettings settings(componentSettings(), QSettings::IniFormat);
        settings.setValue(preferenceSettingsKey(kPrefConsoleInputPort), input.toString());
        settings.setValue(preferenceSettingsKey(kPrefConsoleOutputPort), output.toString());
    }
    QProcess process;
    // The quit time of 120 s lies beyond the 60 s deadline below, so the host does not end by
    // itself before it is killed.
    startHost(process,
        { QStringLiteral("--component"), component(), QStringLiteral("--virtual-console"),
            QStringLiteral("--quit-after"), QStringLiteral("120000") });
    // Killed once the component has taken its ports: no clean exit puts anything back.
    QString log;
    QDeadlineTimer deadline(60000);
    // Ends on the message, at the deadline, or when the host is gone. The output is gathered in
    // log because the message may arrive split over two reads.
    while (!log.contains(QStringLiteral("initialised: S_OK")) && !deadline.hasExpired()
        && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1000);
        log += QString::fromLocal8Bit(process.readAll());
    }
    process.kill();
    process.waitForFinished();
    // Checked before the ports: a host that never initialised the component would leave the stored
    // ids untouched and prove nothing.
    ASSERT_TRUE(log.contains(QStringLiteral("initialised: S_OK"))) << log.toStdString();
    EXPECT_EQ(storedPort(kPrefConsoleInputPort), input);
    EXPECT_EQ(storedPort(kPrefConsoleOutputPort), output);
}

// Counterpart to the plain virtual console run, which stores nothing: ports the user names are
// written to the settings, even when they are the virtual console's.
TEST_F(HostProgram, ConsolePortsNamedOnTheCommandLineAreKept)
{
    const QString name = HostVirtualConsole::kPortName;
    HostRun run
        = host({ QStringLiteral("--component"), component(), QStringLiteral("--virtual-console"),
            QStringLiteral("--midi-in"), name, QStringLiteral("--midi-out"), name,
            QStringLiteral("--quit-after"), QStringLiteral("6000") });
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_GT(parameterRequests(run), 0) << run.output.toStdString();
    EXPECT_EQ(storedPort(kPrefConsoleInputPort), HostMIDIPorts::portId(name, false));
    EXPECT_EQ(storedPort(kPrefConsoleOutputPort), HostMIDIPorts::portId(name, true));

    // Runs on the settings of the first run, now without the virtual console. The unknown name
    // ends the host with 1, and the input port stored before must survive it.
    run = host({ QStringLiteral("--component"), component(), QStringLiteral("--midi-in"),
        QStringLiteral("No such port"), QStringLiteral("--quit-after"), QStringLiteral("0") });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(QStringLiteral("no MIDI input port named \"No such port\"")))
        << run.output.toStdString();
    EXPECT_EQ(storedPort(kPrefConsoleInputPort), HostMIDIPorts::portId(name, false));
}

} // namespace
