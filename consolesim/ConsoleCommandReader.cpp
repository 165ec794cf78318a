// The reader of the virtual console's command file or pipe.
#include "ConsoleCommandReader.h"

#include "ConsoleCommands.h"
#include "ConsoleSimulator.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt4r::consolesim {

namespace {

// Turns a stream of bytes into numbered lines and has each one parsed and performed on a single
// thread. The constructor opens the descriptors and starts run(), which gathers bytes and calls
// handleLine() at each newline; handleLine() passes on the false of awaitEditor() or pause() once
// a stop is asked for. The destructor asks by writing one byte to m_wake, which is not read out
// again, so each later poll on it returns at once too. m_finished is shared with waitFinished()
// under m_lock.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

ConsoleCommandReader::ConsoleCommandReader(
    ConsoleSimulator& console, const QString& path, Report report, bool waitForEditor)
    : m_console(console)
    , m_report(std::move(report))
    , m_waitForEditor(waitForEditor)
{
    // Runs on the constructing thread, so the report callback is called before the reader is fully
    // built. Setting m_finished lets waitFinished() return true at once although no thread was
    // started.
    auto fail = [&](const QString& why) {
        m_report(why);
        m_finished = true;
    };
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: a pipe without a writer opens at once.
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        fail(QStringLiteral("cannot be opened: %1").arg(systemError()));
        return;
    }
    // Zeroed, so that after a failed fstat the mode is neither a pipe nor a regular file and the
    // path is refused below, as a directory is.
    struct stat info { };
    const bool pipe = fstat(m_fd, &info) == 0 && S_ISFIFO(info.st_mode);
    if (!pipe && !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        fail(QStringLiteral("is neither a file nor a named pipe"));
        return;
    }
    // A writer of the reader's own: the pipe does not end when the last writer leaves.
    if (pipe)
        m_ownWriter = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(m_fd);
        m_fd = -1;
        fail(QStringLiteral("cannot be read: %1").arg(systemError()));
        return;
    }
    // Started last: run() uses the descriptors and the wake pipe from its first poll on.
    m_thread = std::thread([this] { run(); });
}

ConsoleCommandReader::~ConsoleCommandReader()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        while (::write(m_wake[1], &stop, 1) < 0 && errno == EINTR) { }
        m_thread.join();
    }
    // Closed after the join, since the thread polls and reads these descriptors until it ends.
    for (int fd : { m_fd, m_ownWriter, m_wake[0], m_wake[1] }) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool ConsoleCommandReader::waitFinished(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_done.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [this] { return m_finished; });
}

bool ConsoleCommandReader::pause(int ms)
{
    pollfd wake { m_wake[0], POLLIN, 0 };
    int left = ms;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const int r = ::poll(&wake, 1, left);
        if (r > 0)
            return false;
        if (r < 0 && errno != EINTR)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return true;
        // The cast cuts fractions off, so one is added: with 0.4 ms left, poll gets 1 and sleeps,
        // where 0 would make the loop spin until the end time. Counting from the fixed end keeps
        // interrupted polls from lengthening the wait.
        left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) + 1;
    }
}

bool ConsoleCommandReader::awaitEditor()
{
    constexpr int kLookEveryMs = 50;
    while (m_waitForEditor) {
        if (m_console.receivedCount() > 0)
            m_waitForEditor = false;
        else if (!pause(kLookEveryMs))
            return false;
    }
    return true;
}

bool ConsoleCommandReader::handleLine(const QByteArray& bytes, bool tooLong)
{
    // Blank, comment and overlong lines count too, so reports match the line numbers of the file.
    ++m_line;
    if (tooLong) {
        m_report(QStringLiteral("line %1: longer than %2 characters, skipped")
                     .arg(m_line)
                     .arg(kLongestLine));
        return true;
    }
    ConsoleCommand command;
    QString error;
    if (!parseConsoleCommand(QString::fromUtf8(bytes), &command, &error)) {
        m_report(QStringLiteral("line %1: %2").arg(m_line).arg(error));
        return true;
    }
    if (command.kind == ConsoleCommand::Kind::None)
        return true;
    // Placed after parsing, so faulty lines are reported without waiting for the editor. A wait
    // command also passes here, so its time starts once the editor has spoken.
    if (!awaitEditor())
        return false;
    if (command.kind == ConsoleCommand::Kind::Wait)
        return pause(int(command.value));
    error = performConsoleCommand(m_console, command);
    if (!error.isEmpty())
        m_report(QStringLiteral("line %1: %2").arg(m_line).arg(error));
    return true;
}

void ConsoleCommandReader::run()
{
    QByteArray line;
    bool tooLong = false;
    char buffer[4096];
    bool going = true;
    while (going) {
        pollfd fds[2] = { { m_fd, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        const int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            m_report(QStringLiteral("the commands cannot be read: %1").arg(systemError()));
            break;
        }
        // Looked at before the input, so a stop wins even when more commands are ready to be read.
        if (fds[1].revents != 0)
            break;
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            m_report(QStringLiteral("the commands cannot be read: %1").arg(systemError()));
            break;
        }
        if (n == 0) {
            // The end of a file (a pipe has a writer of the reader's own and does not end).
            if (!line.isEmpty() || tooLong)
                handleLine(line, tooLong);
            break;
        }
        for (ssize_t i = 0; i < n && going; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                going = handleLine(line, tooLong);
                line.clear();
                tooLong = false;
            } else if (c != '\r' && !tooLong) {
                // The limit is in bytes: the 1024th is kept, the 1025th marks the line as too long
                // and the rest is dropped up to the newline. Both line and tooLong outlive the
                // buffer, so a line may span several reads.
                if (line.size() < kLongestLine)
                    line.append(c);
                else
                    tooLong = true;
            }
        }
        if (tooLong)
            line.clear();
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_finished = true;
    m_done.notify_all();
}

} // namespace zt4r::consolesim
