#pragma once

// The set-up the window benchmarks share: the real console model, a paint counter, one window
// of a plug-in opened over the model, and the run under an offscreen application.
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
