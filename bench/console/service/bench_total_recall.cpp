// Total recall against the virtual console: a full receive and a full send at the console's
// wire rate (3125 B/s each way, full duplex), by the number of used library entries (in the
// console for a receive, in the editor for a send). Elapsed time is reported over the wire time
// of the busier direction and over the lower bound of the one-request-in-flight exchange, with
// where the rest went; and the editor's own CPU time for a full receive with every entry used
// at unlimited speed (the console's thread left out).
#include "ConsoleSimulator.h"
#include "ConsoleSysEx.h"
#include "IMemAPI.h"
#include "LoopbackPortProxy.h"
#include "PluvoIMemAPI.h"
#include "ProcessClock.h"
#include "hostapi/IMPClientProgressHandler.h"
#include "winmm/VirtualMidi.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using zt4r::consolesim::ConsoleSimulator;
using zt4r::consolesim::Fault;
using Clock = std::chrono::steady_clock;
using zt4r::bench::processSeconds;
using zt4r::bench::threadIds;
using zt4r::bench::threadSeconds;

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

// When each message was complete on the wire: towards the console as the editor handed it
// over, towards the editor as the console put its last byte on the wire.
struct WireEvent {
    Clock::time_point at;
    bool toConsole;
    QByteArray bytes;
};

// The console's wire with a time stamp on every message.
class TimedWire final : public zt4r::consolesim::IConsoleWire {
public:
    explicit TimedWire(zt4r::winmm::VirtualPortPair& pair)
        : m_wire(pair)
    {
    }
    void send(const uint8_t* data, size_t length) override
    {
        note(false, data, length);
        m_wire.send(data, length);
    }
    void setReceiver(Receiver receiver) override
    {
        if (!receiver) {
            m_wire.setReceiver({});
            return;
        }
        m_wire.setReceiver([this, receiver](const uint8_t* data, size_t length) {
            note(true, data, length);
            receiver(data, length);
        });
    }
    void setListeningWatcher(std::function<void()> watcher) override
    {
        m_wire.setListeningWatcher(std::move(watcher));
    }
    std::vector<WireEvent> take()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_events, {});
    }

private:
    void note(bool toConsole, const uint8_t* data, size_t length)
    {
        WireEvent e { Clock::now(), toConsole,
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(length)) };
        std::lock_guard lock(m_lock);
        m_events.push_back(std::move(e));
    }

    zt4r::consolesim::VirtualPortWire m_wire;
    std::mutex m_lock;
    std::vector<WireEvent> m_events;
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
        // The link's own clock and pause, each pause noted.
        dynamic_cast<PluvoIMemAPI*>(m_api)->linkPacer().setClock(
            [] {
                return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                    Clock::now().time_since_epoch())
                                  .count());
            },
            [this](int ms) {
                {
                    std::lock_guard lock(m_pauseLock);
                    m_pauses.push_back({ Clock::now(), ms });
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            });
        m_console->start();
        waitForLinkUp();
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
    IMemAPI* api() const { return m_api; }
    void clearLogs()
    {
        m_console->clearReceived();
        m_console->clearSent();
        m_wire.take();
        std::lock_guard lock(m_pauseLock);
        m_pauses.clear();
    }
    std::vector<WireEvent> wireEvents() { return m_wire.take(); }
    struct Pause {
        Clock::time_point at;
        int ms;
    };
    std::vector<Pause> pauses()
    {
        std::lock_guard lock(m_pauseLock);
        return m_pauses;
    }
    std::set<int> consoleThreads;

private:
    // The link is complete with the console's first keep-alive; the requests the model then
    // sends, which await no reply, and their answers are over before any run is measured.
    void waitForLinkUp()
    {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while ((m_api->MAPI_online() & 3) != 3 && Clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_console->waitIdle(10000);
        QCoreApplication::processEvents();
    }

    zt4r::winmm::VirtualPortPair m_pair;
    TimedWire m_wire;
    std::unique_ptr<ConsoleSimulator> m_console;
    std::mutex m_pauseLock;
    std::vector<Pause> m_pauses;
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

// Where the time of one synchronisation went, from the wire's time stamps.
struct Breakdown {
    qint64 toConsole = 0, fromConsole = 0;
    double busier = 0; // s, the wire time of the busier direction
    double bound = 0; // s, see sequentialBound()
    double editor = 0; // s, from a reply complete at the editor to its next request, no pauses
    double pacing = 0; // s, the link's pauses after bursts of close messages within those
};

// Requests the editor waits on before it sends the next one.
bool awaited(ConsoleSysEx::Kind kind)
{
    using ConsoleSysEx::Kind;
    return kind == Kind::ParameterRequest || kind == Kind::BulkRequest
        || kind == Kind::FunctionRequest || kind == Kind::BulkDump;
}

Breakdown breakDown(std::vector<WireEvent> events, const std::vector<Link::Pause>& pauses)
{
    using ConsoleSysEx::Kind;
    std::stable_sort(events.begin(), events.end(),
        [](const WireEvent& a, const WireEvent& b) { return a.at < b.at; });
    Breakdown out;
    qint64 waited = 0, freeTo = 0, freeFrom = 0;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> turns;
    std::optional<Clock::time_point> reply, request;
    for (const WireEvent& e : events) {
        const Kind kind
            = ConsoleSysEx::recognise(e.bytes.constData(), int(e.bytes.size()), false, 0).kind;
        const qint64 n = e.bytes.size();
        if (e.toConsole) {
            out.toConsole += n;
            if (!awaited(kind)) {
                freeTo += n;
                continue;
            }
            waited += n;
            if (reply && (!request || *reply > *request))
                turns.emplace_back(*reply, e.at);
            request = e.at;
        } else {
            out.fromConsole += n;
            if (kind == Kind::KeepAlive) {
                freeFrom += n;
                continue;
            }
            waited += n;
            reply = e.at;
        }
    }
    const double rate = ConsoleSimulator::kWireBytesPerSecond;
    const bool toBusier = out.toConsole >= out.fromConsole;
    out.busier = double(std::max(out.toConsole, out.fromConsole)) / rate;
    out.bound = double(waited + (toBusier ? freeTo : freeFrom)) / rate;
    for (const auto& [from, to] : turns)
        out.editor += std::chrono::duration<double>(to - from).count();
    for (const Link::Pause& p : pauses) {
        const bool inTurn = std::any_of(turns.begin(), turns.end(),
            [&](const auto& t) { return p.at >= t.first && p.at <= t.second; });
        if (inTurn)
            out.pacing += p.ms / 1000.0;
    }
    out.editor -= out.pacing;
    return out;
}

void wireRun(benchmark::State& state, bool send)
{
    Link link;
    if (send)
        useEditorEntries(link.api(), int(state.range(0)));
    else
        useEntries(link.console(), int(state.range(0)));
    link.console().setFault(Fault::Wire, ConsoleSimulator::kForGood, 0);
    Breakdown b;
    double elapsed = 0;
    for (auto _ : state) {
        link.clearLogs();
        const auto started = Clock::now();
        const LONG answer = link.recall(send);
        // Done once the console has taken in what the editor handed to the wire.
        link.console().waitIdle(60000);
        elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        if (answer != 0)
            state.SkipWithError(("the synchronisation failed: " + std::to_string(answer)).c_str());
        b = breakDown(link.wireEvents(), link.pauses());
    }
    state.counters["to_console"] = double(b.toConsole);
    state.counters["from_console"] = double(b.fromConsole);
    state.counters["elapsed_over_wire"] = b.busier > 0 ? elapsed / b.busier : 0;
    // The lower bound of a run in which every request waits for its answer: a request and its
    // answer cannot overlap, so the bound is the wire time of every awaited request and its
    // answer one after the other, plus the bytes of the busier direction that flow without
    // waiting (keep-alives, parameter changes sent without an answer). The virtual console
    // models no processing time in these runs (no Slow fault, no library reply delay).
    state.counters["elapsed_over_bound"] = b.bound > 0 ? elapsed / b.bound : 0; // goal: <= 1.05
    state.counters["bound_s"] = b.bound;
    state.counters["editor_turn_s"] = b.editor; // the editor's own share, pauses left out
    state.counters["pacing_s"] = b.pacing; // the link's pauses between awaited exchanges
    state.counters["rest_s"] = elapsed - b.bound - b.editor - b.pacing;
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
        const double console = threadSeconds(link.consoleThreads);
        const double process = processSeconds();
        const LONG answer = link.recall(false);
        editor = processSeconds() - process - (threadSeconds(link.consoleThreads) - console);
        if (answer != 0)
            state.SkipWithError(("the synchronisation failed: " + std::to_string(answer)).c_str());
    }
    state.counters["editor_cpu_s"] = editor; // goal: at most 0.5 s
}
BENCHMARK(BM_EditorCpuForAFullReceive)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
