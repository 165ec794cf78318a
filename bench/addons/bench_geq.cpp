// The 31-band GEQ editor's costs: opening it (goal 150 ms); a rack change drawn after its
// coalescing (goal 50 ms); a library recall of 31 gains shown (goal 50 ms after the last
// change, one repaint per fader).
#include "CFader.h"
#include "GEQAddOn.h"
#include "GEQIEditorExtensions.h"
#include "WindowBench.h"

#include <QElapsedTimer>

namespace {

using namespace zt4r::bench;

void write(short element, short parameter, short channel, int value)
{
    model()->MAPI_setValue(
        element, parameter, channel, value, model()->MAPI_allChangeMarks(nullptr), 0);
}

GEQIEditorExtensions* openEditor(GEQAddOn* addOn)
{
    auto* w
        = static_cast<GEQIEditorExtensions*>(addOn->createWindow(GEQAddOn::kFreeEditor, nullptr));
    w->setMemAPI(model());
    w->show();
    QCoreApplication::processEvents();
    return w;
}

void BM_OpenGEQEditor(benchmark::State& state)
{
    GEQAddOn* addOn = TComObjectBlock::create<GEQAddOn>(nullptr);
    for (auto _ : state) {
        GEQIEditorExtensions* w = openEditor(addOn);
        state.PauseTiming();
        delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    addOn->Release();
}
BENCHMARK(BM_OpenGEQEditor)->Unit(benchmark::kMillisecond);

// The rebinding the 100 ms coalescing leads to, until the window is drawn again.
void BM_RackChangeDrawn(benchmark::State& state)
{
    GEQAddOn* addOn = TComObjectBlock::create<GEQAddOn>(nullptr);
    GEQIEditorExtensions* w = openEditor(addOn);
    int r = 0;
    for (auto _ : state) {
        r = (r + 1) % 8;
        w->setChannel(r);
        w->performUnitChange();
        QCoreApplication::processEvents();
    }
    delete w;
    addOn->Release();
}
BENCHMARK(BM_RackChangeDrawn)->Unit(benchmark::kMillisecond);

void BM_LibraryRecallOf31Gains(benchmark::State& state)
{
    write(125, 0, 0, 1); // rack 1 holds the 31-band GEQ
    GEQAddOn* addOn = TComObjectBlock::create<GEQAddOn>(nullptr);
    GEQIEditorExtensions* w = openEditor(addOn);
    PaintCounter counter;
    for (int band = 1; band <= GEQ::kBands; ++band)
        w->bandFader(band)->installEventFilter(&counter);
    QCoreApplication::processEvents();
    int value = 100;
    double paints = 0;
    for (auto _ : state) {
        value = value == 0 ? 100 : 0;
        counter.paints = 0;
        for (short band = 0; band < GEQ::kBands; ++band)
            write(126, short(9 + band), 0, value);
        // Shown once every fader holds the recalled gain.
        auto shown = [&] {
            for (int band = 1; band <= GEQ::kBands; ++band)
                if (w->bandFader(band)->value() != value)
                    return false;
            return true;
        };
        for (int spins = 0; !shown() && spins < 100000; ++spins)
            QCoreApplication::processEvents();
        if (!shown()) {
            state.SkipWithError("the faders did not show the recalled gains");
            break;
        }
        QCoreApplication::processEvents();
        paints += counter.paints;
    }
    state.counters["paintsPerFader"] = paints / double(state.iterations()) / GEQ::kBands;
    delete w;
    addOn->Release();
}
BENCHMARK(BM_LibraryRecallOf31Gains)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
