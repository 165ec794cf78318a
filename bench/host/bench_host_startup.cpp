// The host's whole process, with settings and a registry of the benchmark's own, on the
// platform QT_QPA_PLATFORM names (offscreen when it is not set; `xvfb-run` with
// QT_QPA_PLATFORM=xcb for a virtual display).
// Start: from the program's start until its start windows (Master, CH 1-16) are painted, against
// a bare Qt Widgets program until its window with a line of text is painted, the two in turn;
// the ratio tells what the host adds to what any Qt program costs on this machine (goal: at most
// 2). The quit: from the moment the host ends on its own (its --quit-after time after the start
// windows are painted) to the end of the process, offline and online on the virtual console, 30
// cycles that each quit at another moment of the link's first seconds (goal: every quit at most
// 300 ms). Memory: the largest resident size of those runs, beside the bare program's (goal: at
// most 64 MB). Each figure is given as its minimum, median and maximum over the iterations.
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

// The line both programs write when their start windows are painted.
constexpr const char* kPaintedMark = "start windows painted";
// The host's start windows: Master and CH 1-16.
constexpr const char* kHostStartWindows = "start windows painted: 2 editor window(s)";

void prepareEnvironment()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    char folder[] = "/tmp/zt4r-bench-host-XXXXXX";
    const std::string dir = mkdtemp(folder) ? folder : "/tmp";
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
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

// Minimum, median and maximum of a figure over the iterations, as counters named prefix_min,
// prefix_median and prefix_max.
void reportSpread(benchmark::State& state, const std::string& prefix, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    state.counters[prefix + "_min"] = values.front();
    state.counters[prefix + "_median"] = median;
    state.counters[prefix + "_max"] = values.back();
}

// One iteration: the bare program, then the host, each from its start until its start windows
// are painted.
void BM_HostStartUntilPainted(benchmark::State& state)
{
    prepareEnvironment();
    const std::vector<std::string> host = hostArguments(0, false);
    const std::vector<std::string> bare = { ZT4R_BARE_WINDOW_PROGRAM };
    std::vector<double> hostMs, bareMs, ratios;
    for (auto _ : state) {
        const Run bareRun = runProgram(bare, kPaintedMark);
        const Run hostRun = runProgram(host, kHostStartWindows);
        if (!bareRun.ok || !hostRun.ok) {
            state.SkipWithError("a program did not paint its start windows or end with status 0");
            return;
        }
        hostMs.push_back(1000 * hostRun.marked);
        bareMs.push_back(1000 * bareRun.marked);
        ratios.push_back(hostRun.marked / bareRun.marked);
        state.SetIterationTime(hostRun.marked);
    }
    reportSpread(state, "host_ms", hostMs);
    reportSpread(state, "bare_ms", bareMs);
    reportSpread(state, "ratio", ratios);
}
BENCHMARK(BM_HostStartUntilPainted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// One iteration: a start and quit of the host, which ends on its own a moment after its start
// windows are painted, and the bare program beside it. The moments step through the link's first
// three seconds (the link-up, the first requests and replies, the first keep-alives). The time
// from the quit to the end of the process, and both programs' largest resident size.
void BM_HostQuitAndMemory(benchmark::State& state)
{
    constexpr int kCycles = 30;
    constexpr int kQuitStepMs = 100;
    prepareEnvironment();
    const bool online = state.range(0) != 0;
    const std::vector<std::string> bare = { ZT4R_BARE_WINDOW_PROGRAM };
    std::vector<double> quitMs;
    double hostPeak = 0;
    double barePeak = 0;
    int cycle = 0;
    for (auto _ : state) {
        const int quitAfterMs = kQuitStepMs * (cycle++ % kCycles);
        const Run bareRun = runProgram(bare, kPaintedMark);
        const Run hostRun = runProgram(hostArguments(quitAfterMs, online), kHostStartWindows);
        if (!bareRun.ok || !hostRun.ok) {
            state.SkipWithError("a program did not paint its start windows or end with status 0");
            return;
        }
        const double quitSeconds = hostRun.seconds - hostRun.marked - quitAfterMs / 1000.0;
        quitMs.push_back(1000 * quitSeconds);
        hostPeak = std::max(hostPeak, hostRun.peakMiB);
        barePeak = std::max(barePeak, bareRun.peakMiB);
        state.SetIterationTime(quitSeconds);
    }
    reportSpread(state, "quit_ms", quitMs);
    state.counters["host_peak_mib"] = hostPeak;
    state.counters["bare_peak_mib"] = barePeak;
}
BENCHMARK(BM_HostQuitAndMemory)
    ->ArgName("online")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace
