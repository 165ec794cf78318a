// The STEREO/MONO window's cost: opening and binding it (goal 150 ms).
#include "LayerIEditorExtensions.h"
#include "MasterStereoAddOn.h"
#include "WindowBench.h"

namespace {

void BM_OpenAndBind(benchmark::State& state)
{
    zt4r::bench::openAndBind<MasterStereoAddOn, LayerIEditorExtensions>(state);
}
BENCHMARK(BM_OpenAndBind)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
