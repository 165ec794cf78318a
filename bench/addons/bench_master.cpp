// The master window and the synchronisation dialog: a channel refresh for each channel 0-83 in
// turn (the proxy set, the posted refresh run), and a burst of 10,000 progress reports from a
// worker thread delivered to the GUI thread. Goals: a refresh within 16 ms (a frame); the
// burst costs one GUI update per posted event (counted as updates per iteration).
#include "AskUser2SyncIEditorExtensions.h"
#include "CSimpleNotifier.h"
#include "IMemAPI.h"
#include "MasterIEditorExtensions.h"
#include "MasterTestDoubles.h"
#include "WindowBench.h"

#include <benchmark/benchmark.h>

namespace {

using zt4r::bench::model;

void BM_ChannelRefresh(benchmark::State& state)
{
    MasterIEditorExtensions window(nullptr);
    window.setMemAPI(model());
    int ch = 0;
    for (auto _ : state) {
        ch = (ch + 1) % MasterIEditorExtensions::kChannels;
        window.channelProxy()->setValue(ch);
        window.perform_channelChange();
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_ChannelRefresh)->Unit(benchmark::kMillisecond);

// A partial run of the dialog over a scripted model whose worker reports 10,000 steps; the
// counters tell the posted events and the updates they made per run. A run's time includes
// the dialog's fixed 250 ms grace before it goes.
void BM_ProgressBurst(benchmark::State& state)
{
    zt4r::test::SyncModel& syncModel = *new zt4r::test::SyncModel;
    syncModel.script.reports = 10000;
    double posts = 0;
    double updates = 0;
    for (auto _ : state) {
        auto* dialog = new AskUser2SyncIEditorExtensions(nullptr);
        dialog->setProperty("recall_selective", qulonglong(1));
        dialog->setMemAPI(&syncModel);
        dialog->execModal();
        posts += dialog->progressPosts();
        updates += dialog->progressUpdates();
        delete dialog;
    }
    state.counters["posts"] = benchmark::Counter(posts, benchmark::Counter::kAvgIterations);
    state.counters["updates"] = benchmark::Counter(updates, benchmark::Counter::kAvgIterations);
    syncModel.Release();
}
BENCHMARK(BM_ProgressBurst)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
