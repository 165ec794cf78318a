// The MATRIX window's costs: opening and binding it (goal 150 ms), a source picked in one strip
// until all eight strips show it (goal 50 ms), and 10,000 model changes over its faders until
// the last shows (goal: within 50 ms of the last change), with the paints of one fader.
#include "MatrixAddOn.h"
#include "MatrixIEditorExtensions.h"
#include "WindowBench.h"

namespace {

using zt4r::bench::model;

using Window = zt4r::bench::AddOnWindow<MatrixAddOn, MatrixIEditorExtensions>;

void BM_OpenAndBind(benchmark::State& state)
{
    zt4r::bench::openAndBind<MatrixAddOn, MatrixIEditorExtensions>(state);
}
BENCHMARK(BM_OpenAndBind)->Unit(benchmark::kMillisecond);

void BM_SourcePickShownOnAllStrips(benchmark::State& state)
{
    Window w;
    w.showBound();
    const QList<MatrixChannelStrip*> strips = w.window->matrixStrips();
    int source = 0;
    for (auto _ : state) {
        source = source == MatrixChannelStrip::kStereoInputs ? MatrixChannelStrip::kMixBuses
                                                             : MatrixChannelStrip::kStereoInputs;
        CPopup* popup = strips[4]->sendStatePopup;
        popup->choose(popup->positionOfRaw(source));
        // Shown: the pending repaints run.
        QCoreApplication::processEvents();
        if (strips[7]->sendState() != source)
            state.SkipWithError("the pick did not reach every strip");
    }
}
BENCHMARK(BM_SourcePickShownOnAllStrips)->Unit(benchmark::kMillisecond);

void BM_TenThousandChanges(benchmark::State& state)
{
    Window w;
    w.showBound(10);
    // One fader's paints per burst of 1,250 changes to it.
    zt4r::bench::changeBursts(
        state, *model(), "kMatrixFader/kFader", 8, w.window->matrixStrips()[7]->fader, 7);
}
BENCHMARK(BM_TenThousandChanges)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
