// Runs a piece of a test in a forked child process: under a file-size limit (what a nearly full
// disk does to a writer), or to measure the piece's peak memory apart from the test's.
#pragma once

#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt4r::test {

struct ChildOutcome {
    bool exited = false; // the child ended by returning from body
    int code = -1; // body's answer
    long peakKiB = 0; // the child's peak resident memory
    long peakVirtualKiB = 0; // the child's peak address space: what it reserved, touched or not
};

// A "VmPeak:"-style field of /proc/self/status in KiB, 0 when absent.
inline long statusKiB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long value = 0;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0) {
            value = std::atol(line + length);
            break;
        }
    }
    std::fclose(status);
    return value;
}

// Forks; the child runs body and ends with its answer, so that nothing the child does reaches
// the test's own state. fileSizeLimit >= 0 limits every file the child writes to that many
// bytes; SIGXFSZ is ignored, so a write beyond it fails with EFBIG as on a full disk.
inline ChildOutcome runInChild(const std::function<int()>& body, qint64 fileSizeLimit = -1)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        alarm(120); // a child that hangs ends, and the test fails rather than waits
        if (fileSizeLimit >= 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit { rlim_t(fileSizeLimit), rlim_t(fileSizeLimit) };
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(126);
        }
        const int code = body();
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const long peaks[2] = { usage.ru_maxrss, statusKiB("VmPeak:") };
        if (write(pipeEnds[1], peaks, sizeof peaks) != sizeof peaks)
            _exit(127);
        _exit(code);
    }
    close(pipeEnds[1]);
    ChildOutcome outcome;
    if (pid < 0) {
        close(pipeEnds[0]);
        return outcome;
    }
    long peaks[2] = {};
    const bool reported = read(pipeEnds[0], peaks, sizeof peaks) == sizeof peaks;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exited = reported && WIFEXITED(status);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.peakKiB = peaks[0];
    outcome.peakVirtualKiB = peaks[1];
    return outcome;
}

} // namespace zt4r::test
