// The host's whole process, offscreen: started on the built component, run until the component
// is initialised and the window shown, then ended. Each iteration also runs a bare Qt Widgets
// program that opens one window and quits, so that the ratio tells what the host adds to what
// any Qt program costs on this machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs the program to its end; the wall time in seconds, negative when it failed.
double runProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Offscreen, with settings and a registry of the benchmark's own.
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

void BM_HostStartUpAndEnd(benchmark::State& state)
{
    prepareEnvironment();
    const std::vector<std::string> host
        = { ZT4R_HOST_PROGRAM, "--component", ZT4R_COMPONENT_FILE, "--quit-after", "0" };
    const std::vector<std::string> bare = { ZT4R_BARE_WINDOW_PROGRAM };
    double hostTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        const double bareTime = runProgram(bare);
        const double hostTime = runProgram(host);
        if (bareTime < 0 || hostTime < 0) {
            state.SkipWithError("a program did not end with status 0");
            return;
        }
        bareTotal += bareTime;
        hostTotal += hostTime;
        state.SetIterationTime(hostTime);
    }
    const double n = double(state.iterations());
    state.counters["host_ms"] = 1000 * hostTotal / n;
    state.counters["bare_ms"] = 1000 * bareTotal / n;
    state.counters["ratio"] = bareTotal > 0 ? hostTotal / bareTotal : 0;
}
BENCHMARK(BM_HostStartUpAndEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
