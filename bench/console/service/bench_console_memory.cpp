// The console memory as the model and the virtual console own it: building it (pools, engine,
// reset to the start values) and what it takes from the system. Its pools are mostly library
// storage, which takes memory only as entries are stored. Goal: under 1 MiB resident once built.
#include "PluvoCMixerMemory.h"
#include "mem_desc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include <malloc.h>
#include <unistd.h>

namespace {

long residentKiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_BuildConsoleMemory(benchmark::State& state)
{
    // Large blocks come fresh from the system each time, as for a process's first memory (the
    // allocator would otherwise hand back the pages of the memory before, taken already).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    long grown = 0;
    for (auto _ : state) {
        const long before = residentKiB();
        auto memory = std::make_unique<PluvoCMixerMemory>(TMemDescSet(GetBuiltInDescSet()));
        grown = residentKiB() - before;
        if (!memory->ready())
            state.SkipWithError("the console memory could not be set up");
        state.PauseTiming();
        memory.reset();
        state.ResumeTiming();
    }
    state.counters["resident_kib"] = double(grown);
}
BENCHMARK(BM_BuildConsoleMemory)->Unit(benchmark::kMillisecond);

} // namespace
