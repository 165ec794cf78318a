// The meter pages' costs: opening the input page (creating it with its 56 cells and binding it
// to the console model), a meter-point change re-binding all 56 bars and sigma lamps, and both
// pages shown with every bound meter fed at the console's 10 Hz.
// Goals: open within 150 ms, a re-bind shown within 50 ms, a frame of levels painting only the
// meters' own rectangles with no layout pass.
#include "CMeter.h"
#include "IMemAPI.h"
#include "MeterAddress.h"
#include "MeterCells.h"
#include "PluvoIMemAPI.h"
#include "TMeterObserverProxy.h"
#include "WindowBench.h"
#include "inputMeterAddOn.h"
#include "inputMeterIEditorExtensions.h"
#include "outputMeterAddOn.h"
#include "outputMeterIEditorExtensions.h"

#include <QPaintEvent>

#include <vector>

namespace {

using zt4r::bench::model;

void BM_OpenInputPage(benchmark::State& state)
{
    inputMeterAddOn* addOn = TComObjectBlock::create<inputMeterAddOn>(nullptr);
    zt4r::bench::openBindDelete(state, addOn, 1, false);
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

// Counts the paints of the meters, those that reach outside the meter's own rectangle, and the
// layout passes of everything watched.
class FrameWatcher : public QObject {
public:
    long paints = 0;
    long paintsOutside = 0;
    long layouts = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++layouts;
        if (event->type() == QEvent::Paint) {
            if (auto* meter = qobject_cast<CMeter*>(watched)) {
                ++paints;
                if (!meter->rect().contains(static_cast<QPaintEvent*>(event)->rect()))
                    ++paintsOutside;
            }
        }
        return false;
    }
};

// One iteration: one 100 ms frame of the console's meter stream over both pages shown side by
// side (every level group with new levels, then the observer's update cycle and the paints).
// The CPU time per frame times ten is the GUI thread's share of a second at 10 Hz.
void BM_MeterFramesAt10Hz(benchmark::State& state)
{
    IMemAPI* api = model();
    TMeterObserverProxy* meters = dynamic_cast<PluvoIMemAPI*>(api)->meterProxy();
    meters->setActive(true);
    QWidget holder;
    inputMeterAddOn* inputAddOn = TComObjectBlock::create<inputMeterAddOn>(nullptr);
    outputMeterAddOn* outputAddOn = TComObjectBlock::create<outputMeterAddOn>(nullptr);
    QWidget* input = inputAddOn->createWindow(1, nullptr);
    QWidget* output = outputAddOn->createWindow(1, nullptr);
    input->setParent(&holder);
    output->setParent(&holder);
    inputAddOn->editorExtensions(input, nullptr)->setMemAPI(api);
    outputAddOn->editorExtensions(output, nullptr)->setMemAPI(api);
    output->move(0, input->height());
    holder.resize(std::max(input->width(), output->width()), input->height() + output->height());
    holder.show();
    QCoreApplication::processEvents();

    FrameWatcher watcher;
    long bound = 0;
    for (QWidget* page : { input, output }) {
        page->installEventFilter(&watcher);
        for (QWidget* child : page->findChildren<QWidget*>()) {
            child->installEventFilter(&watcher);
            if (auto* meter = qobject_cast<CMeter*>(child))
                bound += meter->isBound() ? 1 : 0;
        }
    }
    using namespace MeterAddress;
    quint8 frame = 0;
    std::vector<quint8> data(3 + 512);
    for (auto _ : state) {
        frame = quint8((frame + 7) % 128);
        for (int group = 0; group < kIndicatorGroup; ++group) {
            data[0] = quint8(group);
            data[1] = kAllBlocks;
            data[2] = kFromStart;
            for (size_t i = 3; i < data.size(); ++i)
                data[i] = quint8((frame + i) % 128);
            meters->readMeterData(data.data(), int(data.size()));
        }
        meters->updateMeter();
        QCoreApplication::processEvents();
    }
    state.counters["bound_meters"] = double(bound);
    state.counters["paints_per_frame"]
        = benchmark::Counter(double(watcher.paints), benchmark::Counter::kAvgIterations);
    state.counters["paints_outside_meter"] = double(watcher.paintsOutside);
    state.counters["layouts"] = double(watcher.layouts);
    holder.hide();
    delete input;
    delete output;
    inputAddOn->Release();
    outputAddOn->Release();
    meters->setActive(false);
}
BENCHMARK(BM_MeterFramesAt10Hz)->Unit(benchmark::kMillisecond)->Iterations(100);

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
