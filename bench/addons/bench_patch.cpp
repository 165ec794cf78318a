// The input patch page's costs: opening and binding it (the page, 56 row widgets and
// notifiers, 56 name observers; goal 150 ms), and a console burst of 1,000 patch changes over
// a shown window, counting the grid's paints per burst (goal: one).
#include "CGrid.h"
#include "InputPatchAddOn.h"
#include "InputPatchIEditorExtensions.h"
#include "WindowBench.h"

namespace {

using zt4r::bench::model;
using zt4r::bench::PaintCounter;

using Window = zt4r::bench::AddOnWindow<InputPatchAddOn, InputPatchIEditorExtensions>;

void BM_OpenInputPatch(benchmark::State& state)
{
    for (auto _ : state) {
        Window w;
        w.window->setMemAPI(model());
        benchmark::DoNotOptimize(w.window->grid());
    }
}
BENCHMARK(BM_OpenInputPatch)->Unit(benchmark::kMillisecond);

void BM_PatchBurst(benchmark::State& state)
{
    Window w;
    w.showBound();
    PaintCounter paints;
    w.window->grid()->installEventFilter(&paints);
    IMemAPI::TSymbolicAddress patch[]
        = { { "kPatchInInput/kPatchIn", 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
    model()->MAPI_resolveAddressTable(patch);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < 1000; ++i)
            model()->MAPI_setValue(short(patch[0].element), short(patch[0].parameter),
                short(i % 56), 1 + (i + round) % 120, 0, 0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    state.counters["gridPaints"]
        = benchmark::Counter(paints.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PatchBurst)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
