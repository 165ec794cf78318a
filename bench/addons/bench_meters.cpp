// The input meter page's costs: opening it (creating the page with its 56 cells and binding
// it to the console model) and a meter-point change re-binding all 56 bars and sigma lamps.
// Goals: open within 150 ms, a re-bind shown within 50 ms.
#include "IMemAPI.h"
#include "MeterCells.h"
#include "inputMeterAddOn.h"
#include "inputMeterIEditorExtensions.h"
#include "qtoptserver/CAppServer.h"

#include <QApplication>

#include <benchmark/benchmark.h>

extern "C" IUnknown* MemAPI_Factory();

namespace {

// One console model for the whole run.
IMemAPI* model()
{
    static IMemAPI* api = [] {
        IMemAPI* out = nullptr;
        IUnknown* factory = MemAPI_Factory();
        factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&out));
        return out;
    }();
    return api;
}

void BM_OpenInputPage(benchmark::State& state)
{
    inputMeterAddOn* addOn = TComObjectBlock::create<inputMeterAddOn>(nullptr);
    for (auto _ : state) {
        QWidget* page = addOn->createWindow(1, nullptr);
        addOn->editorExtensions(page, nullptr)->setMemAPI(model());
        state.PauseTiming();
        delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    addOn->Release();
}
BENCHMARK(BM_OpenInputPage)->Unit(benchmark::kMillisecond);

// One iteration: the 56 cells bound for the next meter point.
void BM_MeterPointRebind(benchmark::State& state)
{
    inputMeterIEditorExtensions page(nullptr);
    page.setMemAPI(model());
    QList<QWidget*> cells = page.cells();
    int point = 0;
    for (auto _ : state) {
        point = (point + 1) % 3;
        setMeterAddresses(model(), &cells, point, kMeterBindInput);
    }
}
BENCHMARK(BM_MeterPointRebind)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CAppServer* server = CAppServer::Instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server->release();
    return 0;
}
