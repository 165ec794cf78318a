// Reads the lines of a command file or named pipe on a thread of its own and performs each at
// the virtual console as it comes (ConsoleCommands): a file from its start to its end, a named
// pipe for as long as the reader lives, whoever writes to it and however often. The first
// command waits until the editor has spoken to the console (a change sent earlier would reach
// an editor that does not listen yet). A line that is wrong is reported with its number and
// skipped; nothing the file holds stops the reader.
#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zt4r::consolesim {

class ConsoleSimulator;

class ConsoleCommandReader {
public:
    // Receives each report, on the reader's thread.
    using Report = std::function<void(const QString&)>;
    static constexpr int kLongestLine = 1024;

    // Opens the file or pipe and starts reading; what keeps it from opening is reported (a
    // report names the line it is about, not the file: the caller knows which). With
    // waitForEditor false the first command does not wait for the editor.
    ConsoleCommandReader(
        ConsoleSimulator& console, const QString& path, Report report, bool waitForEditor = true);
    // Stops reading, also in the middle of a wait, and returns once the thread has ended.
    ~ConsoleCommandReader();
    ConsoleCommandReader(const ConsoleCommandReader&) = delete;
    ConsoleCommandReader& operator=(const ConsoleCommandReader&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Waits until a file has been read to its end or the reader stopped on an error (a pipe
    // never ends); false when that takes longer than timeoutMs.
    bool waitFinished(int timeoutMs);

private:
    void run();
    // One line: parsed and performed, or reported. False when the reader is to stop.
    bool handleLine(const QByteArray& line, bool tooLong);
    // Waits ms milliseconds; false when the reader is told to stop meanwhile.
    bool pause(int ms);
    // Waits until the editor has sent the console something; false when told to stop.
    bool awaitEditor();

    ConsoleSimulator& m_console;
    Report m_report;
    int m_fd = -1;
    int m_ownWriter = -1; // keeps a pipe open between its writers
    int m_wake[2] = { -1, -1 }; // written to stop the thread
    bool m_waitForEditor;
    int m_line = 0;
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace zt4r::consolesim
