// The mute group window's costs: opening and binding it with its 664 assignment notifiers
// (goal 150 ms), and a console burst of 664 assignment changes, every cell of both grids,
// which repaints each grid once per paint.
#include "CGrid.h"
#include "MuteAddOn.h"
#include "MuteIEditorExtensions.h"
#include "WindowBench.h"

namespace {

using zt4r::bench::model;
using zt4r::bench::PaintCounter;

using Window = zt4r::bench::AddOnWindow<MuteAddOn, MuteIEditorExtensions>;

void BM_OpenAndBindMute(benchmark::State& state)
{
    for (auto _ : state) {
        Window w;
        w.window->setMemAPI(model());
        QCoreApplication::processEvents();
        state.PauseTiming();
        w.window->setMemAPI(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndBindMute)->Unit(benchmark::kMillisecond);

struct Assignment {
    short element;
    short parameter;
    short channel;
};

// Every assignment the window shows: 8 groups of the 56 inputs and the 27 outputs.
QList<Assignment> allAssignments()
{
    struct Run {
        const char* element;
        int channels;
    };
    const Run runs[] = { { "kInputMute", 56 }, { "kMixGroup", 16 }, { "kMatrixGroup", 8 },
        { "kStereoGroup", 3 } };
    QList<Assignment> out;
    for (const Run& run : runs) {
        for (int g = 1; g <= 8; ++g) {
            IMemAPI::TAddressList list;
            model()->MAPI_resolveNamedAddress(
                &list, QStringLiteral("00%1/kMuteAssign%2").arg(QLatin1String(run.element)).arg(g));
            const IMemAPI::TSingleAddress first = list.entries[0];
            delete[] list.entries;
            for (int c = 0; c < run.channels; ++c)
                out << Assignment { first.element, first.parameter, short(c) };
        }
    }
    return out;
}

void BM_AssignmentBurst(benchmark::State& state)
{
    Window w;
    w.showBound(10);
    const QList<Assignment> cells = allAssignments();
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(model()->MAPI_xtnd(nullptr));
    PaintCounter paints;
    w.window->mutg_in_cGrid->installEventFilter(&paints);
    w.window->mutg_out_cGrid->installEventFilter(&paints);
    int round = 0;
    for (auto _ : state) {
        const int v = ++round % 2;
        for (const Assignment& a : cells)
            xtnd->MAPI_setValueAndAlert(a.element, a.parameter, a.channel, v, 0);
        while (w.window->mutg_out_cGrid->isCellOn(26, 7) != bool(v))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * cells.size());
    // Paints of the two grids per burst of 664 changes.
    state.counters["gridPaints"]
        = benchmark::Counter(paints.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AssignmentBurst)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
