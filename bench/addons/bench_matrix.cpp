// The MATRIX window's costs: opening and binding it (goal 150 ms), a source picked in one strip
// until all eight strips show it (goal 50 ms), and 10,000 model changes over its faders until
// the last shows (goal: within 50 ms of the last change), with the paints of one fader.
#include "MatrixAddOn.h"
#include "MatrixIEditorExtensions.h"
#include "WindowBench.h"

namespace {

using zt4r::bench::model;
using zt4r::bench::PaintCounter;

using Window = zt4r::bench::AddOnWindow<MatrixAddOn, MatrixIEditorExtensions>;

void BM_OpenAndBind(benchmark::State& state)
{
    zt4r::bench::openAndBind<MatrixAddOn, MatrixIEditorExtensions>(state);
}
BENCHMARK(BM_OpenAndBind)->Unit(benchmark::kMillisecond);

void BM_SourcePickShownOnAllStrips(benchmark::State& state)
{
    Window w;
    w.window->setMemAPI(model());
    w.window->show();
    QCoreApplication::processEvents();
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
    w.window->setMemAPI(model());
    w.window->show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    IMemAPI::TAddressList list;
    model()->MAPI_resolveNamedAddress(&list, QStringLiteral("00kMatrixFader/kFader"));
    const short element = list.entries[0].element;
    const short parameter = list.entries[0].parameter;
    delete[] list.entries;
    const unsigned marks = model()->MAPI_allChangeMarks(nullptr);
    int round = 0;
    PaintCounter faderPaints;
    CFader* last = w.window->matrixStrips()[7]->fader;
    last->installEventFilter(&faderPaints);
    for (auto _ : state) {
        ++round;
        for (int n = 0; n < 10000; ++n)
            model()->MAPI_setValue(element, parameter, short(n % 8), (n + round) % 1000, marks, 0);
        const int wanted = (9999 + round) % 1000;
        while (last->value() != wanted)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    // Paints of one fader per burst of 1,250 changes to it.
    state.counters["faderPaints"]
        = benchmark::Counter(faderPaints.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TenThousandChanges)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
