// The MIX window's costs: opening and binding it (goal 150 ms), a burst of 10,000 model changes
// over its sixteen faders until the last shows (goal: within 50 ms of the last change), and
// Hide All then Show All on a shown window, each one relayout and repaint.
#include "MixerAddOn.h"
#include "MixerIEditorExtensions.h"
#include "WindowBench.h"

namespace {

using zt4r::bench::model;
using zt4r::bench::PaintCounter;

using Window = zt4r::bench::AddOnWindow<MixerAddOn, MixerIEditorExtensions>;

void BM_OpenAndBind(benchmark::State& state)
{
    zt4r::bench::openAndBind<MixerAddOn, MixerIEditorExtensions>(state);
}
BENCHMARK(BM_OpenAndBind)->Unit(benchmark::kMillisecond);

void BM_TenThousandChanges(benchmark::State& state)
{
    Window w;
    w.showBound(10);
    // Paints of one fader per burst of 625 changes to it.
    zt4r::bench::changeBursts(
        state, *model(), "kMixFader/kFader", 16, w.window->mixStrips()[15]->fader, 15);
}
BENCHMARK(BM_TenThousandChanges)->Unit(benchmark::kMillisecond);

void BM_HideAllShowAll(benchmark::State& state)
{
    Window w;
    w.showBound();
    PaintCounter stripPaints;
    w.window->mixStrips()[0]->installEventFilter(&stripPaints);
    for (auto _ : state) {
        w.window->layerHandler()->foldAll();
        QCoreApplication::processEvents();
        w.window->layerHandler()->showAll();
        QCoreApplication::processEvents();
    }
    // Paints of one strip per Hide All and Show All.
    state.counters["stripPaints"]
        = benchmark::Counter(stripPaints.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HideAllShowAll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
