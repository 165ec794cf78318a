// Opening a rack module window (goal 150 ms): the module with its rack buttons bound; the
// editor it embeds is measured by the GEQ editor's own benchmark.
#include "RackModule.h"
#include "RackModuleAddOn.h"
#include "WindowBench.h"

namespace {

using namespace zt4r::bench;

void BM_OpenRackModule(benchmark::State& state)
{
    RackModuleAddOn* addOn = TComObjectBlock::create<RackModuleAddOn>(nullptr);
    for (auto _ : state) {
        auto* w = static_cast<RackModuleEditorExtensions*>(
            addOn->createWindow(RackModuleAddOn::kFreeWindow, nullptr));
        w->setMemAPI(model());
        w->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    addOn->Release();
}
BENCHMARK(BM_OpenRackModule)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
