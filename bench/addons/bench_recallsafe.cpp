// The recall safe editor's costs: opening and binding it (83 rows, 84 notifiers, 83 name
// observers; goal 150 ms), and a scene recall's burst of recall safe and fade changes over a
// shown window, counting the grids' paints per burst (goal: one per grid).
#include "CGrid.h"
#include "RecallSafeAddOn.h"
#include "RecallSafeIEditorExtensions.h"
#include "WindowBench.h"

namespace {

using zt4r::bench::model;
using zt4r::bench::PaintCounter;

using Window = zt4r::bench::AddOnWindow<RecallSafeAddOn, RecallSafeIEditorExtensions>;

// Looks up a parameter by name, with "00" put in front, and returns the first match, or an
// all-zero address if there is none. The entry is copied out before the array, which the caller
// must free, is deleted.
IMemAPI::TSingleAddress resolve(const char* name)
{
    IMemAPI::TAddressList list;
    model()->MAPI_resolveNamedAddress(&list, QStringLiteral("00") + QLatin1String(name));
    IMemAPI::TSingleAddress out {};
    if (list.count > 0 && list.entries)
        out = list.entries[0];
    delete[] list.entries;
    return out;
}

void BM_OpenAndBind(benchmark::State& state)
{
    // The window lives for one iteration, so its destruction is timed along with creation and
    // binding.
    for (auto _ : state) {
        Window w;
        w.window->setMemAPI(model());
        benchmark::DoNotOptimize(w.window->notifierCount());
    }
}
BENCHMARK(BM_OpenAndBind)->Unit(benchmark::kMillisecond);

void BM_RecallBurst(benchmark::State& state)
{
    Window w;
    w.showBound();
    PaintCounter inputPaints;
    PaintCounter outputPaints;
    w.window->input_safe_cGrid->installEventFilter(&inputPaints);
    w.window->output_safe_cGrid->installEventFilter(&outputPaints);
    // Resolved once before the loop, so that the name lookups stay out of the timing.
    const IMemAPI::TSingleAddress in = resolve("kSetupRecallSafeIn/kRecallSafeMode");
    const IMemAPI::TSingleAddress mix = resolve("kSetupRecallSafeMix/kRecallSafeMode");
    const IMemAPI::TSingleAddress fade = resolve("kInputFadeTime/kFadeLevelOn");
    int round = 0;
    for (auto _ : state) {
        // Odd rounds write 1 << 4 = 16 to the safe modes and 1 to the fades, even rounds write 0
        // to both, so from the second round on every write changes its value.
        ++round;
        // A burst is 56 * 2 + 16 = 128 writes, all made before events are handled again.
        for (int ch = 0; ch < 56; ++ch) {
            model()->MAPI_setValue(in.element, in.parameter, short(ch), (round % 2) << 4, 0, 0);
            model()->MAPI_setValue(fade.element, fade.parameter, short(ch), round % 2, 0, 0);
        }
        for (int ch = 0; ch < 16; ++ch)
            model()->MAPI_setValue(mix.element, mix.parameter, short(ch), (round % 2) << 4, 0, 0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // kAvgIterations divides the total by the iterations: 20 paints over 20 bursts show as 1.
    state.counters["inputGridPaints"]
        = benchmark::Counter(inputPaints.paints, benchmark::Counter::kAvgIterations);
    state.counters["outputGridPaints"]
        = benchmark::Counter(outputPaints.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RecallBurst)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
