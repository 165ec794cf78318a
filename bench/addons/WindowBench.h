#pragma once

// The set-up the window benchmarks share: the real console model, a paint counter, one window
// of a plug-in opened over the model, and the run under an offscreen application.
#include "CValueControl.h"
#include "IEditorExtensions.h"
#include "IGenericEditorPluginInterface.h"
#include "IMemAPI.h"
#include "TComObject.h"
#include "qtoptserver/CAppServer.h"

#include <QApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

extern "C" IUnknown* MemAPI_Factory();

namespace zt4r::bench {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A new console model from the factory.
inline IMemAPI* openModel()
{
    IMemAPI* out = nullptr;
    IUnknown* factory = MemAPI_Factory();
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&out));
    return out;
}

// One console model for the whole run.
inline IMemAPI* model()
{
    static IMemAPI* api = openModel();
    return api;
}

// Window kind 1 of a plug-in, deleted with the plug-in.
template <class AddOn, class Window> struct AddOnWindow {
    AddOnWindow()
        : addOn(TComObjectBlock::create<AddOn>(nullptr))
        , window(static_cast<Window*>(addOn->createWindow(1, nullptr)))
    {
    }
    ~AddOnWindow()
    {
        delete window;
        addOn->Release();
    }
    // Binds the window to the model and shows it; the pending events run `rounds` times.
    void showBound(int rounds = 1)
    {
        window->setMemAPI(model());
        window->show();
        for (int i = 0; i < rounds; ++i)
            QCoreApplication::processEvents();
    }
    AddOn* addOn;
    Window* window;
};

// One round: a window of kind 1 made and bound to the model, its pending events run.
template <class AddOn, class Window> void openAndBind(benchmark::State& state)
{
    for (auto _ : state) {
        AddOnWindow<AddOn, Window> w;
        w.window->setMemAPI(model());
        QCoreApplication::processEvents();
        state.PauseTiming();
        w.window->setMemAPI(nullptr);
        state.ResumeTiming();
    }
}

// Rounds of one window of the kind, made by addOn and bound to the model, with firstPaint also
// shown and grabbed; deleting it again is not timed.
inline void openBindDelete(
    benchmark::State& state, IGenericEditorPluginInterface* addOn, int kind, bool firstPaint)
{
    for (auto _ : state) {
        QWidget* window = addOn->createWindow(kind, nullptr);
        addOn->editorExtensions(window, nullptr)->setMemAPI(model());
        if (firstPaint) {
            window->show();
            benchmark::DoNotOptimize(window->grab());
        }
        state.PauseTiming();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// Rounds of 10,000 changes in api of one parameter ("element/parameter") over the channels
// 0 .. channels - 1, each until `watched`, the control of channel watchedChannel, shows its last
// value; counts the control's paints per round.
inline void changeBursts(benchmark::State& state, IMemAPI& api, const char* name, int channels,
    CValueControl* watched, int watchedChannel)
{
    constexpr int kChanges = 10000;
    IMemAPI::TAddressList list;
    api.MAPI_resolveNamedAddress(&list, QStringLiteral("00") + QLatin1String(name));
    const short element = list.entries[0].element;
    const short parameter = list.entries[0].parameter;
    delete[] list.entries;
    const unsigned marks = api.MAPI_allChangeMarks(nullptr);
    // The watched channel's last change of a round.
    const int last = watchedChannel + channels * ((kChanges - 1 - watchedChannel) / channels);
    int round = 0;
    PaintCounter paints;
    watched->installEventFilter(&paints);
    for (auto _ : state) {
        ++round;
        for (int n = 0; n < kChanges; ++n)
            api.MAPI_setValue(
                element, parameter, short(n % channels), (n + round) % 1000, marks, 0);
        const int wanted = (last + round) % 1000;
        while (watched->value() != wanted)
            QCoreApplication::processEvents();
        // Shown: the pending repaints run.
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kChanges);
    state.counters["faderPaints"]
        = benchmark::Counter(paints.paints, benchmark::Counter::kAvgIterations);
}

// Runs the benchmarks named on the command line under an offscreen application.
inline int runBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CAppServer* server = CAppServer::Instance();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server->release();
    return 0;
}

} // namespace zt4r::bench
