// The effect editor's costs: opening it with its first rebinding (goal 150 ms), and a type
// pick drawn once its coalescing delay has passed (goal 50 ms for the rebinding and the
// repaint after the 100 ms delay, which is left out here).
#include "EFFECTIEditorExtensions.h"
#include "EffectAddOn.h"
#include "WindowBench.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

using zt4r::bench::model;

struct Setup {
    EFFECTAddOn* addOn = TComObjectBlock::create<EFFECTAddOn>(nullptr);
    ~Setup() { addOn->Release(); }
    // A free editor, bound, shown, its first rebinding run and drawn.
    EFFECTIEditorExtensions* open()
    {
        auto* w = static_cast<EFFECTIEditorExtensions*>(addOn->createWindow(9, nullptr));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        addOn->editorExtensions(w, nullptr)->setMemAPI(model());
        w->performUnitChange();
        w->show();
        w->repaint();
        return w;
    }
};

void BM_OpenEffectEditor(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        EFFECTIEditorExtensions* w = setup.open();
        state.PauseTiming();
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEffectEditor)->Unit(benchmark::kMillisecond);

// Two types in turn: each pick recalls its preset, rebinds every position and redraws.
void BM_TypePickDrawn(benchmark::State& state)
{
    Setup setup;
    EFFECTIEditorExtensions* w = setup.open();
    int typeIds[2] = { 0, 8 };
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(model()->MAPI_xtnd(nullptr));
    for (int& id : typeIds)
        xtnd->MAPI_effectTypeFromName(nullptr, &id, nullptr);
    int turn = 0;
    for (auto _ : state) {
        w->handle_popupTypeChange(typeIds[turn++ % 2]);
        w->performUnitChange();
        w->repaint();
    }
    delete w;
}
BENCHMARK(BM_TypePickDrawn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
