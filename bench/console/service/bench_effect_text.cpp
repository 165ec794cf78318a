// The effect display's value texts over every effect type and control position.
#include "CEffectDisp.h"
#include "effect_tables.h"

#include <benchmark/benchmark.h>

namespace {

void ValueTextsOfEveryControl(benchmark::State& state)
{
    CEffectDisp display; // detached: the texts depend on the block alone
    EffectBlock block;
    for (int k = 0; k < 32; ++k)
        block.values[k] = uint32_t(37 * k + 11);
    block.tempo = 120;
    char text[9];
    for (auto _ : state) {
        for (int type = 0; type < EffectTables::kTypeCount; ++type) {
            block.type = uint8_t(type);
            for (int k = 0; k < EffectTables::kTypes[type].params; ++k)
                benchmark::DoNotOptimize(display.ValueTextOf(k, block, text));
        }
    }
}
BENCHMARK(ValueTextsOfEveryControl);

} // namespace

BENCHMARK_MAIN();
