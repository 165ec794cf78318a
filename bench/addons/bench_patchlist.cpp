// The patch list page's costs: opening it (86 rows, 30 searchable pop-ups over the 82 output
// ports each, bound to the console model) and an import of all five CSV files into the model.
// Goals: open within 150 ms, the import within 100 ms.
#include "PatchCsvFiles.h"
#include "PatchListAddOn.h"
#include "PatchListIEditorExtensions.h"
#include "WindowBench.h"

#include <QTemporaryDir>

namespace {

using zt4r::bench::model;

void BM_OpenPatchList(benchmark::State& state)
{
    PatchListAddOn* addOn = TComObjectBlock::create<PatchListAddOn>(nullptr);
    zt4r::bench::openBindDelete(state, addOn, 1, false);
    addOn->Release();
}
BENCHMARK(BM_OpenPatchList)->Unit(benchmark::kMillisecond);

// One iteration: the five files read, checked and applied (the values change every other
// time: the folder holds two exports, taken before and after every patch moved on by one).
void BM_ImportAllFiles(benchmark::State& state)
{
    QTemporaryDir first;
    QTemporaryDir second;
    IMemAPI& api = *model();
    NSPatchCsv::exportFiles(api, first.path(), {});
    for (const short element : { 138, 139, 149 }) {
        const int channels = api.MAPI_channelCount(element, nullptr);
        for (short c = 0; c < channels; ++c)
            api.MAPI_setValue(element, 0, c,
                (api.MAPI_getValue(element, 0, c, 0, nullptr) + 1)
                    % (api.MAPI_getMaxValue(element, 0, 0, nullptr) + 1),
                2047, 1);
    }
    NSPatchCsv::exportFiles(api, second.path(), {});
    bool which = false;
    for (auto _ : state) {
        which = !which;
        const NSPatchCsv::TTransferReport report
            = NSPatchCsv::importFiles(api, which ? first.path() : second.path());
        benchmark::DoNotOptimize(report.done.size());
        state.PauseTiming();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportAllFiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
