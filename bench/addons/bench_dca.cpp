// The DCA window's cost: opening and binding it (goal 150 ms).
#include "MasterDCAAddOn.h"
#include "MasterDCAIEditorExtensions.h"
#include "WindowBench.h"

namespace {

void BM_OpenAndBind(benchmark::State& state)
{
    zt4r::bench::openAndBind<MasterDCAAddOn, MasterDCAIEditorExtensions>(state);
}
BENCHMARK(BM_OpenAndBind)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
