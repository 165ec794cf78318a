// The host's whole process, offscreen, with settings and a registry of the benchmark's own.
// Start and end: started on the built component, run until the component is initialised and the
// window shown, then ended; each iteration also runs a bare Qt Widgets program that opens one
// window and quits, so that the ratio tells what the host adds to what any Qt program costs on
// this machine (goal: at most 1.5). The quit: from the moment the host ends on its own (its
// --quit-after time) to the end of the process, offline and online on the virtual console, with
// the window the editor opens at its start (goal: at most 300 ms). Memory: the largest resident
// size of those runs, beside the bare program's (goal: at most 64 MB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    bool ok = false;
    double seconds = 0; // from the start to the end of the process
    double marked = -1; // from the start to the first line of its error output holding mark
    double peakMiB = 0; // the largest resident size
};

// Runs the program to its end; its output is thrown away, its error output read for mark.
Run runProgram(const std::vector<std::string>& arguments, const char* mark = nullptr)
{
    Run run;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return run;
    }
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, size_t(got));
        if (mark && run.marked < 0 && text.find(mark) != std::string::npos)
            run.marked = std::chrono::duration<double>(Clock::now() - start).count();
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMiB = double(usage.ru_maxrss) / 1024;
    run.ok = !mark || run.marked >= 0;
    return run;
}

void prepareEnvironment()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    char folder[] = "/tmp/zt4r-bench-host-XXXXXX";
    const std::string dir = mkdtemp(folder) ? folder : "/tmp";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ZT4R_SETTINGS_DIR", (dir + "/settings").c_str(), 1);
    setenv("ZT4R_REGISTRY", (dir + "/registry.json").c_str(), 1);
}

std::vector<std::string> hostArguments(int quitAfterMs, bool online)
{
    std::vector<std::string> out = { ZT4R_HOST_PROGRAM, "--component", ZT4R_COMPONENT_FILE,
        "--quit-after", std::to_string(quitAfterMs) };
    if (online)
        out.push_back("--virtual-console");
    return out;
}

void BM_HostStartUpAndEnd(benchmark::State& state)
{
    prepareEnvironment();
    const std::vector<std::string> host = hostArguments(0, false);
    const std::vector<std::string> bare = { ZT4R_BARE_WINDOW_PROGRAM };
    double hostTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        const Run bareRun = runProgram(bare);
        const Run hostRun = runProgram(host);
        if (!bareRun.ok || !hostRun.ok) {
            state.SkipWithError("a program did not end with status 0");
            return;
        }
        bareTotal += bareRun.seconds;
        hostTotal += hostRun.seconds;
        state.SetIterationTime(hostRun.seconds);
    }
    const double n = double(state.iterations());
    state.counters["host_ms"] = 1000 * hostTotal / n;
    state.counters["bare_ms"] = 1000 * bareTotal / n;
    state.counters["ratio"] = bareTotal > 0 ? hostTotal / bareTotal : 0;
}
BENCHMARK(BM_HostStartUpAndEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

// One iteration: the host run until it ends on its own, kQuitAfterMs after it reported its
// component initialised (the window the editor reopens at its start shown by then), and the
// bare program beside it. The time from the quit to the end of the process, and both programs'
// largest resident size.
void BM_HostQuitAndMemory(benchmark::State& state)
{
    constexpr int kQuitAfterMs = 1500; // short enough for Qt's precise timer
    prepareEnvironment();
    const std::vector<std::string> host = hostArguments(kQuitAfterMs, state.range(0) != 0);
    const std::vector<std::string> bare = { ZT4R_BARE_WINDOW_PROGRAM };
    double quit = 0;
    double hostPeak = 0;
    double barePeak = 0;
    for (auto _ : state) {
        const Run bareRun = runProgram(bare);
        const Run hostRun = runProgram(host, "initialised");
        if (!bareRun.ok || !hostRun.ok) {
            state.SkipWithError("a program did not end with status 0");
            return;
        }
        const double quitSeconds = hostRun.seconds - hostRun.marked - kQuitAfterMs / 1000.0;
        quit += quitSeconds;
        hostPeak = std::max(hostPeak, hostRun.peakMiB);
        barePeak = std::max(barePeak, bareRun.peakMiB);
        state.SetIterationTime(quitSeconds);
    }
    state.counters["quit_ms"] = 1000 * quit / double(state.iterations());
    state.counters["host_peak_mib"] = hostPeak;
    state.counters["bare_peak_mib"] = barePeak;
}
BENCHMARK(BM_HostQuitAndMemory)
    ->ArgName("online")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
