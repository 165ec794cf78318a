// The meter pages' costs: opening the input page (creating it with its 56 cells and binding it
// to the console model), opening the "Meter" window the user's way in the editor host, a
// meter-point change re-binding all 56 bars and sigma lamps, both pages shown with every
// bound meter fed at the console's 10 Hz, and the "Meter" window open online on the virtual
// console with nothing else happening.
// Goals: open within 150 ms, a re-bind shown within 50 ms, a frame of levels painting only the
// meters' own rectangles with no layout pass, a frame of unchanged levels painting nothing, and
// the window open online taking at most 2 % of a core.
#include "CMeter.h"
#include "CQKTabWidget.h"
#include "ComponentLibrary.h"
#include "ConsolePortChoice.h"
#include "ConsoleSysEx.h"
#include "EditorHost.h"
#include "HostMIDIPorts.h"
#include "HostMainWindow.h"
#include "HostVirtualConsole.h"
#include "IMemAPI.h"
#include "MeterAddress.h"
#include "MeterCells.h"
#include "PluvoIMemAPI.h"
#include "ProcessClock.h"
#include "TMeterObserverProxy.h"
#include "WindowBench.h"
#include "inputMeterAddOn.h"
#include "inputMeterIEditorExtensions.h"
#include "outputMeterAddOn.h"
#include "outputMeterIEditorExtensions.h"
#include "qtoptserver/CAppServer.h"
#include "win/settingslocation.h"
#include "winmm/MidiBackend.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using zt4r::bench::model;

void BM_OpenInputPage(benchmark::State& state)
{
    inputMeterAddOn* addOn = TComObjectBlock::create<inputMeterAddOn>(nullptr);
    zt4r::bench::openBindDelete(state, addOn, 1, false);
    addOn->Release();
}
BENCHMARK(BM_OpenInputPage)->Unit(benchmark::kMillisecond);

// The editor host over the runtime tree of the component with the three meter plug-ins, its
// page shown in a host main window, as the user starts it: offline, or online on a virtual
// console of its own.
class MeterHost {
public:
    ~MeterHost()
    {
        stop();
        if (m_console) {
            m_console.reset();
            zt4r::winmm::setSystemPortsListed(true);
        }
    }
    bool start(QString* error, bool online = false)
    {
        static ComponentLibrary library;
        static bool loaded = library.load(QStringLiteral(ZT4R_METER_RUNTIME_COMPONENT), error);
        if (!loaded)
            return false;
        if (online) {
            zt4r::winmm::setSystemPortsListed(false);
            const std::set<int> before = zt4r::bench::threadIds();
            m_console = std::make_unique<HostVirtualConsole>();
            for (int thread : zt4r::bench::threadIds())
                if (!before.count(thread))
                    m_consoleThreads.insert(thread);
        }
        m_host = std::make_unique<EditorHost>(library, kComponentClassId);
        if (online) {
            m_host->midi().checkPorts();
            m_host->setRunConsolePorts(
                ConsolePortChoice { HostMIDIPorts::portId(HostVirtualConsole::kPortName, false),
                    HostMIDIPorts::portId(HostVirtualConsole::kPortName, true) });
        }
        if (!m_host->start(error))
            return false;
        m_window.show();
        if (!waitFor(
                [&] { return m_window.windowHandle() && m_window.windowHandle()->isExposed(); })
            || !m_host->showPage(m_window.pageContainer(), error))
            return false;
        if (!waitFor([&] { return inputMeterEntry() != nullptr; })) {
            *error = QStringLiteral("the host offers no Windows > Meter > Input Meter");
            return false;
        }
        if (online && !waitFor([&] {
                return m_console->console().receivedCount(ConsoleSysEx::Kind::ParameterRequest) > 0;
            })) {
            *error = QStringLiteral("the editor did not link up with the virtual console");
            return false;
        }
        return true;
    }
    // The CPU seconds of the virtual console's own threads so far.
    double consoleSeconds() const { return zt4r::bench::threadSeconds(m_consoleThreads); }
    // Shuts the component down and waits for its disposal.
    void stop()
    {
        if (!m_host)
            return;
        bool ended = false;
        m_host->shutDown();
        m_host->whenDisposed([&](bool) { ended = true; });
        waitFor([&] { return ended; }, 15000);
        m_host.reset();
    }

    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    QAction* inputMeterEntry() const
    {
        for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>()) {
            if (menu->title() != QLatin1String("Meter"))
                continue;
            for (QAction* action : menu->actions()) {
                if (action->text() == QLatin1String("Input Meter"))
                    return action;
            }
        }
        return nullptr;
    }
    // The workspace's frame of the "Meter" window; null while there is none.
    QMdiSubWindow* meterFrame() const
    {
        auto* workspace = m_window.pageContainer()->findChild<QMdiArea*>();
        if (!workspace)
            return nullptr;
        for (QMdiSubWindow* frame : workspace->subWindowList()) {
            if (frame->widget() && frame->widget()->objectName() == QLatin1String("Meter"))
                return frame;
        }
        return nullptr;
    }
    // Whether the "Meter" window is visible with INPUT METER chosen and the input page in it.
    bool inputPageShown() const
    {
        QMdiSubWindow* frame = meterFrame();
        if (!frame || !frame->isVisible())
            return false;
        auto* tabs = frame->widget()->findChild<CQKTabWidget*>(QStringLiteral("TabWidget"));
        QWidget* page = frame->widget()->findChild<QWidget*>(QStringLiteral("InputMeter"));
        return tabs && tabs->tabId() == 0 && page && page->isVisible();
    }

private:
    // Declared before the host, so that its ports outlast the component's connections.
    std::unique_ptr<HostVirtualConsole> m_console;
    std::set<int> m_consoleThreads;
    std::unique_ptr<EditorHost> m_host;
    HostMainWindow m_window;
};

// One iteration: Windows > Meter > Input Meter triggered until the window shows its input
// page (the tab window created by the plug-in, its first page's editor opened through the
// host's UI_openEditor and reparented into it, bound and laid out); the window is then closed
// and deleted outside the timing.
void BM_OpenMeterWindowInTheHost(benchmark::State& state)
{
    MeterHost host;
    QString error;
    if (!host.start(&error)) {
        host.stop();
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        host.inputMeterEntry()->trigger();
        if (!MeterHost::waitFor([&] { return host.inputPageShown(); })) {
            state.SkipWithError("the Meter window did not show its input page");
            break;
        }
        state.PauseTiming();
        QPointer<QWidget> window = host.meterFrame()->widget();
        host.meterFrame()->close();
        const bool closed = MeterHost::waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull() && host.meterFrame() == nullptr;
        });
        if (!closed) {
            state.SkipWithError("the Meter window was not deleted when closed");
            break;
        }
        state.ResumeTiming();
    }
    host.stop();
}
BENCHMARK(BM_OpenMeterWindowInTheHost)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

// One iteration: the 56 cells bound for the next meter point.
void BM_MeterPointRebind(benchmark::State& state)
{
    inputMeterIEditorExtensions page(nullptr);
    page.setMemAPI(model());
    QList<QWidget*> cells = page.cells();
    int point = 0;
    for (auto _ : state) {
        point = (point + 1) % 3;
        setMeterAddresses(model(), &cells, point, kMeterBindInput);
    }
}
BENCHMARK(BM_MeterPointRebind)->Unit(benchmark::kMillisecond);

// Counts the paints of the meters, those that reach outside the meter's own rectangle, and the
// layout passes of everything watched.
class FrameWatcher : public QObject {
public:
    long paints = 0;
    long paintsOutside = 0;
    long layouts = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++layouts;
        if (event->type() == QEvent::Paint) {
            if (auto* meter = qobject_cast<CMeter*>(watched)) {
                ++paints;
                if (!meter->rect().contains(static_cast<QPaintEvent*>(event)->rect()))
                    ++paintsOutside;
            }
        }
        return false;
    }
};

// One iteration: one 100 ms frame of the console's meter stream over both pages shown side by
// side (every level group with new levels, or with the levels of the frame before, then the
// observer's update cycle and the paints). The CPU time per frame times ten is the GUI
// thread's share of a second at 10 Hz.
void BM_MeterFramesAt10Hz(benchmark::State& state)
{
    const bool moving = state.range(0) != 0;
    IMemAPI* api = model();
    QWidget holder;
    inputMeterAddOn* inputAddOn = TComObjectBlock::create<inputMeterAddOn>(nullptr);
    outputMeterAddOn* outputAddOn = TComObjectBlock::create<outputMeterAddOn>(nullptr);
    QWidget* input = inputAddOn->createWindow(1, nullptr);
    QWidget* output = outputAddOn->createWindow(1, nullptr);
    input->setParent(&holder);
    output->setParent(&holder);
    inputAddOn->editorExtensions(input, nullptr)->setMemAPI(api);
    outputAddOn->editorExtensions(output, nullptr)->setMemAPI(api);
    // The model's meter observer exists once a window's meters are bound.
    TMeterObserverProxy* meters = dynamic_cast<PluvoIMemAPI*>(api)->meterProxy();
    if (meters) {
        meters->setActive(true);
        output->move(0, input->height());
        holder.resize(
            std::max(input->width(), output->width()), input->height() + output->height());
        holder.show();
        QCoreApplication::processEvents();
    } else {
        state.SkipWithError("the model has no meter observer");
    }

    FrameWatcher watcher;
    long bound = 0;
    for (QWidget* page : { input, output }) {
        page->installEventFilter(&watcher);
        for (QWidget* child : page->findChildren<QWidget*>()) {
            child->installEventFilter(&watcher);
            if (auto* meter = qobject_cast<CMeter*>(child))
                bound += meter->isBound() ? 1 : 0;
        }
    }
    using namespace MeterAddress;
    quint8 frame = 0;
    std::vector<quint8> data(3 + 512);
    auto feed = [&] {
        for (int group = 0; group < kIndicatorGroup; ++group) {
            data[0] = quint8(group);
            data[1] = kAllBlocks;
            data[2] = kFromStart;
            for (size_t i = 3; i < data.size(); ++i)
                data[i] = quint8((frame + i) % 128);
            meters->readMeterData(data.data(), int(data.size()));
        }
        meters->updateMeter();
        QCoreApplication::processEvents();
    };
    if (meters) {
        feed(); // the levels the first frame starts from
        watcher.paints = 0;
        for (auto _ : state) {
            if (moving)
                frame = quint8((frame + 7) % 128);
            feed();
        }
    }
    state.counters["bound_meters"] = double(bound);
    state.counters["paints_per_frame"]
        = benchmark::Counter(double(watcher.paints), benchmark::Counter::kAvgIterations);
    state.counters["paints_outside_meter"] = double(watcher.paintsOutside);
    state.counters["layouts"] = double(watcher.layouts);
    holder.hide();
    delete input;
    delete output;
    inputAddOn->Release();
    outputAddOn->Release();
    if (meters)
        meters->setActive(false);
}
BENCHMARK(BM_MeterFramesAt10Hz)
    ->ArgName("moving")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

// One iteration: a second of the host's event loop with the "Meter" window open online on the
// virtual console, its levels streaming in, nothing else happening. The process's CPU share of
// one core, and the virtual console's own share within it (a console is no part of the editor).
void BM_MeterWindowIdleOnline(benchmark::State& state)
{
    MeterHost host;
    QString error;
    if (!host.start(&error, true)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    host.inputMeterEntry()->trigger();
    if (!MeterHost::waitFor([&] { return host.inputPageShown(); })) {
        state.SkipWithError("the Meter window did not show its input page");
        return;
    }
    FrameWatcher watcher;
    for (CMeter* meter : host.meterFrame()->widget()->findChildren<CMeter*>())
        meter->installEventFilter(&watcher);
    auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runFor(1000); // the window's first pictures and the stream's start
    watcher.paints = 0;
    double process = 0;
    double console = 0;
    double wall = 0;
    for (auto _ : state) {
        const double process0 = zt4r::bench::processSeconds();
        const double console0 = host.consoleSeconds();
        const auto started = std::chrono::steady_clock::now();
        runFor(1000);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        process += zt4r::bench::processSeconds() - process0;
        console += host.consoleSeconds() - console0;
    }
    state.counters["process_cpu_percent"] = wall > 0 ? 100 * process / wall : 0;
    state.counters["console_cpu_percent"] = wall > 0 ? 100 * console / wall : 0;
    state.counters["meter_paints_per_s"] = wall > 0 ? double(watcher.paints) / wall : 0;
}
BENCHMARK(BM_MeterWindowIdleOnline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The host's settings and registry in a folder of this run.
    QTemporaryDir temp;
    QDir(temp.path()).mkpath(QStringLiteral("settings"));
    qputenv(
        "ZT4R_SETTINGS_DIR", QDir(temp.path()).filePath(QStringLiteral("settings")).toLocal8Bit());
    qputenv(
        "ZT4R_REGISTRY", QDir(temp.path()).filePath(QStringLiteral("registry.json")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(temp.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
    zt4rApplySettingsLocation();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CAppServer* server = CAppServer::Instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server->release();
    return 0;
}
