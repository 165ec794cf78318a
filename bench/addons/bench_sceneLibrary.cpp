// The scene library window's costs: opening it (four lists, 1,202 rows of 14 cells, bound to
// the console model, first paint) and repainting both console lists after a synchronisation's
// burst of library changes. Goals: open within 150 ms, a repaint within 16 ms (a frame).
#include "LibTemplateAddOn.h"
#include "LibTemplateExtensions2.h"
#include "WindowBench.h"

#include <QPixmap>

using namespace zt4r::bench;

namespace {

void BM_OpenSceneLibrary(benchmark::State& state)
{
    LibTemplateAddOn* addOn = TComObjectBlock::create<LibTemplateAddOn>(nullptr);
    addOn->setServices(model(), nullptr);
    openBindDelete(state, addOn, 1, true);
    addOn->Release();
}
BENCHMARK(BM_OpenSceneLibrary)->Unit(benchmark::kMillisecond);

// A synchronisation changes every scene: each change repaints the console pair at once, the
// wrapper's coalesced repaint follows; the frame painted after the burst is what is timed.
void BM_RepaintConsoleAfterBurst(benchmark::State& state)
{
    LibTemplateAddOn* addOn = TComObjectBlock::create<LibTemplateAddOn>(nullptr);
    addOn->setServices(model(), nullptr);
    auto* window = static_cast<LibTemplateExtensions2*>(addOn->createWindow(1, nullptr));
    window->setMemAPI(model());
    window->show();
    window->grab();
    PaintCounter paints;
    window->cListInternal->viewport()->installEventFilter(&paints);
    window->cListInternal2->viewport()->installEventFilter(&paints);
    QPixmap target(window->size());
    for (auto _ : state) {
        for (int i = 0; i <= 300; ++i) {
            window->libAttrChanged(0, i, 0);
            window->handle_libAttrChanged(0, i, 0);
        }
        window->repaintTimer()->stop();
        window->post_triggerUpdate();
        window->frame3->render(&target);
    }
    state.counters["listPaints"] = benchmark::Counter(
        double(paints.paints) / double(state.iterations()), benchmark::Counter::kDefaults);
    delete window;
    addOn->Release();
}
BENCHMARK(BM_RepaintConsoleAfterBurst)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
