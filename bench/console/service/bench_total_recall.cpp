// Total recall against the virtual console: a full receive and a full send at the console's
// wire rate (3125 B/s each way, full duplex), reported as elapsed time over the wire time of the
// busier direction, by the number of used library entries (in the console for a receive, in
// the editor for a send); and the editor's own CPU time for a full receive with every entry
// used at unlimited speed (the console's thread left out).
#include "ConsoleSimulator.h"
#include "IMemAPI.h"
#include "LoopbackPortProxy.h"
#include "PluvoIMemAPI.h"
#include "hostapi/IMPClientProgressHandler.h"
#include "winmm/VirtualMidi.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <ctime>
#include <memory>
#include <set>
#include <string>

namespace {

using zt4r::consolesim::ConsoleSimulator;
using zt4r::consolesim::Fault;

constexpr int kGeq = 8; // 199 user entries, no presets
constexpr int kScene = 0;

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_total_recall";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

std::set<int> threadIds()
{
    std::set<int> out;
    for (const QString& t :
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        out.insert(t.toInt());
    return out;
}

// The CPU clock of another thread of this process, by its kernel id.
double threadSeconds(int tid)
{
    const clockid_t clock = clockid_t((~unsigned(tid) << 3) | 6); // per thread, scheduler time
    timespec ts {};
    if (clock_gettime(clock, &ts) != 0)
        return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double processSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

class SilentProgress : public IMPClientProgressHandler {
public:
    LONG progress(void*, int, int, const OLECHAR*) override { return 0; }
    LONG status(const void*, LONG code) override
    {
        failure = code;
        return 0;
    }
    LONG failure = 0;
};

// A model online with the virtual console over a loopback port pair.
class Link {
public:
    Link()
        : m_pair(QStringLiteral("ZT4R virtual console (bench)"))
        , m_wire(m_pair)
    {
        application();
        const std::set<int> before = threadIds();
        m_console = std::make_unique<ConsoleSimulator>(&m_wire);
        for (int t : threadIds())
            if (!before.count(t))
                consoleThreads.insert(t);
        IUnknown* factory = MemAPI_Factory();
        factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&m_api));
        factory->Release();
        IMemAPI* api = m_api;
        m_proxy = std::make_unique<zt4r::consolesim::LoopbackPortProxy>(
            m_pair, [api](const uint8_t* data, int length) {
                if (length > 1)
                    api->MAPI_readMIDIFromPort(0, data + 1, length - 1, true, false);
            });
        m_api->MAPI_associate(m_proxy.get(), nullptr, 0, nullptr);
        m_api->MAPI_memAPITask(nullptr);
        m_console->start();
        QCoreApplication::processEvents();
    }
    ~Link()
    {
        m_api->MAPI_lock(true);
        m_api->MAPI_associate(nullptr, nullptr, 0, nullptr);
        m_api->MAPI_lock(false);
        m_proxy.reset();
        m_api->MAPI_closingDown(true);
        m_api->Release();
        m_console.reset();
    }
    ConsoleSimulator& console() { return *m_console; }
    LONG recall(bool send)
    {
        auto* model = dynamic_cast<PluvoIMemAPI*>(m_api);
        SilentProgress progress;
        const LONG answer
            = model->MAPI_totalRecallEx(nullptr, send, 0, &progress, nullptr, nullptr);
        return answer ? answer : progress.failure;
    }
    // Bytes that crossed the wire towards the console and from it since the logs were cleared.
    qint64 bytesToConsole() const { return bytesOf(m_console->received()); }
    qint64 bytesFromConsole() const { return bytesOf(m_console->sent()); }
    IMemAPI* api() const { return m_api; }
    void clearLogs()
    {
        m_console->clearReceived();
        m_console->clearSent();
    }
    std::set<int> consoleThreads;

private:
    static qint64 bytesOf(const QList<QByteArray>& messages)
    {
        qint64 n = 0;
        for (const QByteArray& m : messages)
            n += m.size();
        return n;
    }

    zt4r::winmm::VirtualPortPair m_pair;
    zt4r::consolesim::VirtualPortWire m_wire;
    std::unique_ptr<ConsoleSimulator> m_console;
    IMemAPI* m_api = nullptr;
    std::unique_ptr<zt4r::consolesim::LoopbackPortProxy> m_proxy;
};

void useEntries(ConsoleSimulator& console, int count)
{
    for (int e = 1; e <= count; ++e) {
        console.storeLibraryEntry(kGeq, e);
        console.storeLibraryEntry(kScene, e);
    }
}

// The editor's own entries: each a copy of the library's current data.
void useEditorEntries(IMemAPI* api, int count)
{
    constexpr int kCurrent = 512;
    for (int library : { kGeq, kScene }) {
        unsigned size = 0;
        api->MAPI_getBlockData(0, library, kCurrent, 0, nullptr, 0, &size);
        QByteArray image(int(size), '\0');
        auto* data = reinterpret_cast<unsigned char*>(image.data());
        if (api->MAPI_getBlockData(0, library, kCurrent, 0, data, size, nullptr) != 0)
            continue;
        for (int e = 1; e <= count; ++e)
            api->MAPI_setBlockData(library, e, 0, data, size, true);
    }
}

void wireRun(benchmark::State& state, bool send)
{
    Link link;
    if (send)
        useEditorEntries(link.api(), int(state.range(0)));
    else
        useEntries(link.console(), int(state.range(0)));
    link.console().setFault(Fault::Wire, ConsoleSimulator::kForGood, 0);
    double ratio = 0;
    for (auto _ : state) {
        link.clearLogs();
        const auto started = std::chrono::steady_clock::now();
        const LONG answer = link.recall(send);
        const double elapsed
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (answer != 0)
            state.SkipWithError(("the synchronisation failed: " + std::to_string(answer)).c_str());
        const qint64 toConsole = link.bytesToConsole(), fromConsole = link.bytesFromConsole();
        const double wire
            = double(std::max(toConsole, fromConsole)) / ConsoleSimulator::kWireBytesPerSecond;
        ratio = wire > 0 ? elapsed / wire : 0;
        state.counters["to_console"] = double(toConsole);
        state.counters["from_console"] = double(fromConsole);
    }
    state.counters["elapsed_over_wire"] = ratio; // goal: at most 1.05
}

void BM_FullReceiveAtWireRate(benchmark::State& state)
{
    wireRun(state, false);
}
BENCHMARK(BM_FullReceiveAtWireRate)->Arg(0)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FullSendAtWireRate(benchmark::State& state)
{
    wireRun(state, true);
}
BENCHMARK(BM_FullSendAtWireRate)->Arg(0)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

// Every user entry of the scene and GEQ libraries used; no wire emulation.
void BM_EditorCpuForAFullReceive(benchmark::State& state)
{
    Link link;
    useEntries(link.console(), 199);
    double editor = 0;
    for (auto _ : state) {
        double console = 0;
        for (int t : link.consoleThreads)
            console -= threadSeconds(t);
        const double process = processSeconds();
        const LONG answer = link.recall(false);
        editor = processSeconds() - process;
        for (int t : link.consoleThreads)
            console += threadSeconds(t);
        editor -= console;
        if (answer != 0)
            state.SkipWithError(("the synchronisation failed: " + std::to_string(answer)).c_str());
    }
    state.counters["editor_cpu_s"] = editor; // goal: at most 0.5 s
}
BENCHMARK(BM_EditorCpuForAFullReceive)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
