// The input windows' costs: opening and binding the three of them, 48 strips (goal 150 ms), a
// burst of 10,000 model changes over their 48 faders until the last shows (goal: within 50 ms of
// the last change, one repaint per fader), and the send switch of sixteen strips.
#include "LayerAddOn.h"
#include "LayerIEditorExtensions.h"
#include "WindowBench.h"

namespace {

// One console model for the whole run.
IMemAPI* model()
{
    static IMemAPI* api = [] {
        IMemAPI* out = zt4r::bench::openModel();
        // The 48-channel frame, so that the third window opens.
        if (auto* extended = dynamic_cast<IMemAPIxtnd*>(out->MAPI_xtnd(nullptr)))
            extended->MAPI_setModelVariant(true);
        return out;
    }();
    return api;
}

struct Windows {
    Windows()
        : addOn(TComObjectBlock::create<LayerAddOn>(nullptr))
    {
        addOn->setServices(model(), nullptr);
        for (int kind = 1; kind <= 3; ++kind)
            windows[kind - 1]
                = static_cast<LayerIEditorExtensions*>(addOn->createWindow(kind, nullptr));
    }
    ~Windows()
    {
        for (LayerIEditorExtensions* window : windows)
            delete window;
        addOn->Release();
    }
    void bind()
    {
        for (LayerIEditorExtensions* window : windows)
            window->setMemAPI(model());
    }
    void show()
    {
        for (LayerIEditorExtensions* window : windows)
            window->show();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    LayerAddOn* addOn;
    LayerIEditorExtensions* windows[3];
};

void BM_OpenAndBindThree(benchmark::State& state)
{
    for (auto _ : state) {
        Windows w;
        w.bind();
        QCoreApplication::processEvents();
        state.PauseTiming();
        for (LayerIEditorExtensions* window : w.windows)
            window->setMemAPI(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndBindThree)->Unit(benchmark::kMillisecond);

void BM_TenThousandChanges(benchmark::State& state)
{
    Windows w;
    w.bind();
    w.show();
    // The watched fader of channel 48 gets its last change at n = 9983.
    zt4r::bench::changeBursts(
        state, *model(), "kInputFader/kFader", 48, w.windows[2]->channelStrips()[15]->fadFader, 47);
}
BENCHMARK(BM_TenThousandChanges)->Unit(benchmark::kMillisecond);

void BM_SendSwitch(benchmark::State& state)
{
    Windows w;
    w.bind();
    w.show();
    for (auto _ : state) {
        w.windows[0]->handle_sendStateDispClicked();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SendSwitch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
