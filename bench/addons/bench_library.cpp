// The library window's costs: opening it on the dynamics library (two lists of 199 and 158
// rows, bound to the console model, first paint) and a full repaint of both lists after a
// burst of library changes. Goals: open within 150 ms, a repaint within 16 ms (a frame).
#include "LibTemplateAddOn.h"
#include "LibTemplateExtensions.h"
#include "WindowBench.h"

#include <QPixmap>

namespace {

using zt4r::bench::model;
using zt4r::bench::openBindDelete;

constexpr int kDynamicsWindow = 8;

void BM_OpenDynamicsWindow(benchmark::State& state)
{
    LibTemplateAddOn* addOn = TComObjectBlock::create<LibTemplateAddOn>(nullptr);
    addOn->setServices(model(), nullptr);
    openBindDelete(state, addOn, kDynamicsWindow, true);
    addOn->Release();
}
BENCHMARK(BM_OpenDynamicsWindow)->Unit(benchmark::kMillisecond);

// The repaint a burst ends in: every visible row re-reads its entry from the model.
void BM_RepaintAfterBurst(benchmark::State& state)
{
    LibTemplateAddOn* addOn = TComObjectBlock::create<LibTemplateAddOn>(nullptr);
    addOn->setServices(model(), nullptr);
    auto* window
        = static_cast<LibTemplateExtensions*>(addOn->createWindow(kDynamicsWindow, nullptr));
    window->setMemAPI(model());
    window->show();
    window->grab();
    QPixmap target(window->size());
    for (auto _ : state) {
        for (int i = 0; i < 199; ++i)
            window->handle_libAttrChanged(7, i, 0);
        window->repaintTimer()->stop();
        window->post_triggerUpdate();
        window->render(&target);
    }
    delete window;
    addOn->Release();
}
BENCHMARK(BM_RepaintAfterBurst)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
