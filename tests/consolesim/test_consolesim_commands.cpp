// What a user does at the virtual console through command lines: the lines read, what each
// does at the console and sends to the editor end of the pair, and the reader of a command
// file or named pipe with the reports of its bad lines.
#include "ConsoleSimTestSupport.h"

#include "ConsoleCommandReader.h"
#include "ConsoleCommands.h"
#include "mem_desc_names.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zt4r::consolesim;
using namespace zt4r::consolesim::test;
using Kind = ConsoleCommand::Kind;
using namespace std::string_view_literals;

namespace {

// One row is one console line and what the parser must make of it. With an error text the row
// expects a refusal and its other fields go unread; without one, kind and value are compared, and
// element, parameter and channel only for a set. A comment or blank line is a good line of
// Kind::None, not a refusal.
struct LineCase {
    const char* name;
    // Carries its own length, so the rows written as sv literals keep the NUL byte and what
    // follows it; a plain char pointer would end the line there and hide the case.
    std::string_view line;
    Kind kind; // Kind::None with an error: the line is refused
    int element, parameter, channel;
    int64_t value;
    const char* error; // a part of the error text, or null when the line is good
};

// The channel prefix is two hexadecimal digits, so 2f is channel 47. Values are decimal unless
// they start with 0x: 0x337 is 3*256 + 3*16 + 7 = 823, while 010 is ten and not octal eight.
const LineCase kLineCases[] = {
    { "Set", "set 00kInputFader/kFader 823", Kind::Set, kInputFader, kFader, 0, 823, nullptr },
    { "SetHexadecimal", "  SET 2fkInputFader/kFader 0x337 ", Kind::Set, kInputFader, kFader, 47,
        823, nullptr },
    { "SetLeadingZeroIsDecimal", "set 00kInputOn/kChannelOn 010", Kind::Set, kInputOn, kChannelOn,
        0, 10, nullptr },
    { "Comment", "# set 00kInputFader/kFader 823", Kind::None, 0, 0, 0, 0, nullptr },
    { "Blank", " \t ", Kind::None, 0, 0, 0, 0, nullptr },
    { "StoreScene", "store scene 5", Kind::StoreScene, 0, 0, 0, 5, nullptr },
    { "RecallScene", "Recall Scene 12", Kind::RecallScene, 0, 0, 0, 12, nullptr },
    { "SilentOn", "silent on", Kind::Silent, 0, 0, 0, 1, nullptr },
    { "SilentOff", "silent off", Kind::Silent, 0, 0, 0, 0, nullptr },
    { "Wait", "wait 250", Kind::Wait, 0, 0, 0, 250, nullptr },
    { "SetWithoutChannel", "set kInputFader/kFader 1", Kind::None, 0, 0, 0, 0, "two hexadecimal" },
    { "SetRelativeChannel", "set FEkInputFader/kFader 1", Kind::None, 0, 0, 0, 0, "00 to EF" },
    { "SetUnknownElement", "set 00kNoSuch/kFader 1", Kind::None, 0, 0, 0, 0, "no element" },
    { "SetUnknownParameter", "set 00kInputFader/kNoSuch 1", Kind::None, 0, 0, 0, 0,
        "no parameter kNoSuch" },
    { "SetWithoutParameter", "set 00kInputFader 1", Kind::None, 0, 0, 0, 0, "names no parameter" },
    { "SetBadValue", "set 00kInputFader/kFader loud", Kind::None, 0, 0, 0, 0, "is no number" },
    { "SetMissingValue", "set 00kInputFader/kFader", Kind::None, 0, 0, 0, 0, "set takes" },
    { "StoreWhat", "store mix 3", Kind::None, 0, 0, 0, 0, "takes \"scene\"" },
    { "RecallNegative", "recall scene -2", Kind::None, 0, 0, 0, 0, "no scene number" },
    { "SilentMaybe", "silent maybe", Kind::None, 0, 0, 0, 0, "on or off" },
    { "WaitForever", "wait 99999999999", Kind::None, 0, 0, 0, 0, "milliseconds" },
    { "Unknown", "fly away", Kind::None, 0, 0, 0, 0, "unknown command \"fly\"" },
    { "NulInAParameterName", "set 00kInputFader/kFader\0Gain 823"sv, Kind::None, 0, 0, 0, 0,
        "NUL byte" },
    { "NulInAnElementName", "set 00kInputFader\0x/kFader 823"sv, Kind::None, 0, 0, 0, 0,
        "NUL byte" },
    { "NulAfterACommand", "wait 250\0"sv, Kind::None, 0, 0, 0, 0, "NUL byte" },
};

class ConsoleCommandLines : public ::testing::TestWithParam<LineCase> { };

} // namespace

TEST_P(ConsoleCommandLines, AreReadOrRefusedWithTheReason)
{
    const LineCase& c = GetParam();
    ConsoleCommand command;
    QString error;
    // The size is passed explicitly, since without it the conversion would stop at the first NUL
    // and the rows with one would be read as shorter lines.
    const bool read = parseConsoleCommand(
        QString::fromLatin1(c.line.data(), qsizetype(c.line.size())), &command, &error);
    // A refused line is judged by its error alone: a fragment is matched, so the rest of the
    // wording may change without touching the table.
    if (c.error) {
        EXPECT_FALSE(read);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
        return;
    }
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.value, c.value);
    // The other kinds have no parameter address, so the zeros in their rows are only fillers and
    // are not compared.
    if (c.kind == Kind::Set) {
        EXPECT_EQ(command.element, c.element);
        EXPECT_EQ(command.parameter, c.parameter);
        EXPECT_EQ(command.channel, c.channel);
    }
}

// The generator names each test after its row. GoogleTest needs these names to be unique and made
// of letters, digits and underscores, so a new row's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleCommandLines, ::testing::ValuesIn(kLineCases),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

class ConsoleCommandsAtTheConsole : public DrivenConsoleTest {
protected:
    // Performs one line; its error, empty when done.
    QString perform(const char* line)
    {
        ConsoleCommand command;
        QString error;
        // The prefix keeps a parse error apart from one raised in performing the command: a test
        // that expects an empty string or a text starting with "scene 9" fails if the line was not
        // even understood.
        if (!parseConsoleCommand(QString::fromLatin1(line), &command, &error))
            return QStringLiteral("refused: ") + error;
        return performConsoleCommand(m_sim, command);
    }
    std::vector<Reply> functionsSent() { return readReplies(got()); }
};

} // namespace

TEST_F(ConsoleCommandsAtTheConsole, ASetIsStoredAndSentAsTheConsoleSendsAChange)
{
    EXPECT_EQ(perform("set 00kInputFader/kFader 823"), QString());
    EXPECT_EQ(m_sim.value(kInputFader, kFader, 0), 823);
    // The change, then what the console's rules moved with it: the fader's backup copy.
    EXPECT_EQ(got(),
        (std::vector<Bytes> { editorChange(kInputFader, kFader, 0, 823),
            editorChange(kBackupInputFader, kFader, 0, 823) }));

    // Nothing moves for a value outside the range or a channel the element lacks.
    clearGot();
    // The 823 stored above has to survive the three refusals that follow; 1024 parses well and is
    // turned down only when it is performed.
    EXPECT_TRUE(perform("set 00kInputFader/kFader 1024").contains(QStringLiteral("range")));
    // 38 is hexadecimal here: 3*16 + 8 = 56, the number the error shows.
    EXPECT_TRUE(perform("set 38kInputFader/kFader 1").contains(QStringLiteral("no channel 56")));
    EXPECT_TRUE(perform("set 00kInputOn/kChannelOn -1").contains(QStringLiteral("range")));
    EXPECT_EQ(m_sim.value(kInputFader, kFader, 0), 823);
    EXPECT_TRUE(got().empty());
    // The full width of a 32-bit parameter is taken.
    EXPECT_EQ(perform("set 00kUK_Password_Admin/kPassword1 0xFFFFFFFF"), QString());
    // 0xFFFFFFFF is parsed into 64 bits as 4294967295, and the same 32 bits read back as a signed
    // value are -1.
    EXPECT_EQ(m_sim.value(kUK_Password_Admin, kPassword1, 0), -1);
    // 2^32 needs a 33rd bit. Cut to 32 bits it would become 0 and be stored without a word, so it
    // must be refused.
    EXPECT_TRUE(perform("set 00kUK_Password_Admin/kPassword1 0x100000000")
                    .contains(QStringLiteral("range")));
}

TEST_F(ConsoleCommandsAtTheConsole, ScenesAreStoredAndRecalledAndTheEditorIsTold)
{
    EXPECT_EQ(perform("set 00kInputFader/kFader 823"), QString());
    EXPECT_EQ(perform("store scene 3"), QString());
    // Moves the fader off the stored 823, so that finding 823 again can only come from the recall.
    EXPECT_EQ(perform("set 00kInputFader/kFader 0"), QString());
    clearGot();
    EXPECT_EQ(perform("recall scene 3"), QString());
    EXPECT_EQ(m_sim.value(kInputFader, kFader, 0), 823);
    const std::vector<Reply> told = functionsSent();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, "LibRcl__");
    EXPECT_EQ(told[0].second, "SCENE___");
    // The scene number comes first, then 512, the same second argument the library tests send as
    // kCurrentScene when they store or recall a scene.
    EXPECT_EQ(told[0].args, (std::vector<int32_t> { 3, 512 }));

    // Refusals keep the editor out of it and say why.
    clearGot();
    // The whole text is compared here, the console's status -5 included; for scene 9, which this
    // test never stored, only the start is pinned.
    EXPECT_EQ(
        perform("store scene 0"), QStringLiteral("scene 0 was not stored: Read only error. (-5)"));
    EXPECT_TRUE(perform("recall scene 9").startsWith(QStringLiteral("scene 9 was not recalled: ")));
    // 301 is one past the last scene.
    EXPECT_TRUE(perform("store scene 301").contains(QStringLiteral("no scene 301 (0 to 300)")));
    EXPECT_TRUE(got().empty());
}

TEST_F(ConsoleCommandsAtTheConsole, ASilentConsoleSendsNothingUntilItComesBack)
{
    EXPECT_EQ(perform("silent on"), QString());
    EXPECT_TRUE(m_sim.silent());
    EXPECT_EQ(perform("set 00kInputFader/kFader 823"), QString());
    // The set before it reported success, so silence holds back what is sent and does not make the
    // command fail.
    EXPECT_TRUE(got().empty());
    // Command lines do not pass through the silenced link, so one of them can end the silence.
    EXPECT_EQ(perform("silent off"), QString());
    EXPECT_FALSE(m_sim.silent());
}

namespace {

// A reader of a file or pipe in a folder of the test's own, with what it reports.
class ConsoleCommandFiles : public DrivenConsoleTest {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // The report callback captures the fixture, so a reader must be gone before the fixture is.
    // The tests keep it in a local variable of the test body, which is destroyed first.
    std::unique_ptr<ConsoleCommandReader> reader(const QString& file, bool waitForEditor = false)
    {
        return std::make_unique<ConsoleCommandReader>(
            m_sim, file,
            [this](const QString& report) {
                // The lock is shared with reports(), so a report may arrive while the test is
                // looking at the list.
                QMutexLocker lock(&m_reportsLock);
                m_reports << report;
            },
            waitForEditor);
    }
    // Returns a copy made under the lock, so the caller's list stays as it was even if another
    // report comes in.
    QStringList reports()
    {
        QMutexLocker lock(&m_reportsLock);
        return m_reports;
    }
    void write(const QString& file, const QByteArray& text)
    {
        QFile f(file);
        // A failed assertion in a helper leaves only the helper; the calling test goes on. On a
        // named pipe this open blocks until someone has the pipe open for reading, so the reader
        // has to be made first.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir m_dir;
    QMutex m_reportsLock;
    QStringList m_reports;
};

} // namespace

TEST_F(ConsoleCommandFiles, AFileIsPerformedToItsEndAndItsBadLinesAreReported)
{
    const QString file = path("commands.txt");
    write(file,
        "# CH 1 up, bad lines, CH 2 up\r\n"
        "set 00kInputFader/kFader 823\n"
            + QByteArray("set 00kInputFader/kFader\0Gain 5\n", 32)
            + "set 00kInputFader/kFader\n"
            + QByteArray(ConsoleCommandReader::kLongestLine + 10, 'x')
            + "\n"
              "wait 10\n"
              "set 01kInputFader/kFader 700");
    auto r = reader(file);
    ASSERT_TRUE(r->isOpen());
    // Once the reader has finished, no more values or reports can come, so the checks below need
    // no polling.
    ASSERT_TRUE(r->waitFinished(10000));
    EXPECT_EQ(m_sim.value(kInputFader, kFader, 0), 823);
    EXPECT_EQ(m_sim.value(kInputFader, kFader, 1), 700); // the last line needs no newline
    const QStringList said = reports();
    // Stops the test on a wrong count, because the lines below index the list.
    ASSERT_EQ(said.size(), 3) << said.join(u'\n').toStdString();
    EXPECT_EQ(said[0], QStringLiteral("line 3: the line holds a NUL byte"));
    EXPECT_TRUE(said[1].startsWith(QStringLiteral("line 4: set takes"))) << said[1].toStdString();
    EXPECT_TRUE(said[2].startsWith(QStringLiteral("line 5: longer than"))) << said[2].toStdString();
}

TEST_F(ConsoleCommandFiles, WhatCannotBeReadIsReported)
{
    // Each source fails in its own way: a missing file does not open at all, while a folder and a
    // character device exist but are of the wrong kind. /dev/zero would also deliver bytes without
    // end.
    const struct {
        QString file;
        const char* said;
    } cases[] = {
        { path("none.txt"), "cannot be opened: " },
        { m_dir.path(), "is neither a file nor a named pipe" },
        { QStringLiteral("/dev/zero"), "is neither a file nor a named pipe" },
    };
    for (const auto& c : cases) {
        // The list belongs to the fixture and would carry over from the case before, whose reader
        // was already destroyed at the end of its pass.
        m_reports.clear();
        auto r = reader(c.file);
        EXPECT_FALSE(r->isOpen()) << c.file.toStdString();
        // A zero timeout shows that a reader which never opened counts as finished at once, so
        // nobody waits on it in vain.
        EXPECT_TRUE(r->waitFinished(0));
        ASSERT_EQ(reports().size(), 1) << c.file.toStdString();
        EXPECT_TRUE(reports()[0].startsWith(QLatin1String(c.said))) << reports()[0].toStdString();
    }
}

TEST_F(ConsoleCommandFiles, APipeIsReadWhoeverWritesToItUntilTheReaderGoes)
{
    const QString pipe = path("commands.pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Made before the first write, which would otherwise block in opening a pipe that has no
    // reader.
    auto r = reader(pipe);
    ASSERT_TRUE(r->isOpen());
    // Two writers one after the other, as two shell commands writing a line each.
    for (const char* line : { "set 00kInputFader/kFader 823\n", "set 01kInputFader/kFader 700\n" })
        write(pipe, line);
    // The reader works alongside the test, so the value is polled. The second line's value is the
    // one awaited, since lines are performed in order and the first must then be in place as well.
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return m_sim.value(kInputFader, kFader, 1) == 700; }));
    EXPECT_EQ(m_sim.value(kInputFader, kFader, 0), 823);
    EXPECT_FALSE(r->waitFinished(50)); // a pipe does not end with its writers

    // A reader in the middle of a long wait goes at once.
    write(pipe, "wait 600000\nset 02kInputFader/kFader 1\n");
    const auto start = std::chrono::steady_clock::now();
    // Destroying the reader has to break off the wait of 600000 ms, which is ten minutes; the five
    // seconds allowed below leave room for a slow machine. The set queued behind the wait must not
    // be performed on the way out, so channel 2 keeps its 0.
    r.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(m_sim.value(kInputFader, kFader, 2), 0);
    EXPECT_TRUE(reports().isEmpty()) << reports().join(u'\n').toStdString();
}

TEST_F(ConsoleCommandFiles, TheFirstCommandWaitsForTheEditor)
{
    const QString file = path("commands.txt");
    write(file, "set 00kInputFader/kFader 823\n");
    auto r = reader(file, true);
    // Running out of time is the expected result: the file holds one short command, so only the
    // missing editor can keep the reader from finishing.
    EXPECT_FALSE(r->waitFinished(300));
    EXPECT_EQ(m_sim.value(kInputFader, kFader, 0), 0);
    // The editor speaks: any message will do.
    ASSERT_TRUE(send(editorChange(kInputOn, kChannelOn, 0, 1)));
    ASSERT_TRUE(r->waitFinished(10000));
    EXPECT_EQ(m_sim.value(kInputFader, kFader, 0), 823);
}
