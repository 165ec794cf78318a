// The console memory engine: building the whole memory, random reads and writes of its
// values, collection images (a recall compares before it writes), scene store and recall and
// rebuilding the patchers, per operation.
#include "mem_col_base.h"
#include "mem_desc_names.h"
#include "mem_lib_base.h"
#include "mem_mixer.h"
#include "mem_patch_helper.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

struct Pools {
    void* pool[CMixerMemory::kPoolCount];
    Pools()
    {
        for (uint32_t i = 0; i < CMixerMemory::kPoolCount; ++i)
            pool[i] = std::calloc(1, CMixerMemory::GetPoolSize(i));
    }
    ~Pools()
    {
        for (void* p : pool)
            std::free(p);
    }
};

// Addresses of stored values spread over every element with storage, in a fixed random order.
struct Address {
    CElement* element;
    uint32_t channel, parameter;
    int32_t low, high;
};

std::vector<Address> RandomAddresses(CMixerMemory& memory, size_t count)
{
    std::vector<Address> out;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    while (out.size() < count) {
        CElement* e = memory.GetElement(next() % memory.GetElementCount());
        if (e->IsVoid())
            continue;
        const uint32_t p = next() % e->GetParamCount();
        out.push_back({ e, next() % e->GetChannelCount(), p, e->GetStaticParamMin(p),
            e->GetStaticParamMax(p) });
    }
    return out;
}

void BM_BuildWholeMemory(benchmark::State& state)
{
    Pools pools;
    for (auto _ : state) {
        CMixerMemory memory;
        memory.Init(TMemDescSet {}, pools.pool, 1, nullptr, nullptr);
        memory.Reset(true);
        benchmark::DoNotOptimize(memory.GetElement(0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildWholeMemory)->Unit(benchmark::kMillisecond);

class MemoryBench : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        m_memory = new CMixerMemory;
        m_memory->Init(TMemDescSet {}, m_pools.pool, 1, nullptr, nullptr);
        m_memory->Reset(true);
        m_addresses = RandomAddresses(*m_memory, 4096);
    }
    void TearDown(const benchmark::State&) override
    {
        delete m_memory;
        m_memory = nullptr;
    }

protected:
    Pools m_pools;
    CMixerMemory* m_memory = nullptr;
    std::vector<Address> m_addresses;
};

BENCHMARK_F(MemoryBench, RandomValidReads)(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        const Address& a = m_addresses[i++ & 4095];
        benchmark::DoNotOptimize(a.element->GetValidValue(a.channel, a.parameter));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_F(MemoryBench, RandomRawReads)(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        const Address& a = m_addresses[i++ & 4095];
        benchmark::DoNotOptimize(a.element->GetValue(a.channel, a.parameter));
    }
    state.SetItemsProcessed(state.iterations());
}

// Checked writes with change marks and events, alternating between each value's limits so
// that every write changes the value.
BENCHMARK_F(MemoryBench, RandomCheckedWrites)(benchmark::State& state)
{
    m_memory->RegisterCallback(kMaskAllClasses, [](TMemEventRecord*) {});
    size_t i = 0;
    for (auto _ : state) {
        const Address& a = m_addresses[i & 4095];
        const int32_t value = (i >> 12) & 1 ? a.low : a.high;
        benchmark::DoNotOptimize(
            a.element->SetValue(a.channel, a.parameter, value, kMaskAllClasses, 0));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_F(MemoryBench, RandomMarkTests)(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        const Address& a = m_addresses[i++ & 4095];
        benchmark::DoNotOptimize(
            a.element->TestChanged(a.channel, a.parameter, kMaskObservers, true));
    }
    state.SetItemsProcessed(state.iterations());
}

// The largest collection, the time code event list: its image taken from the memory.
BENCHMARK_F(MemoryBench, CollectionStore)(benchmark::State& state)
{
    CCollectionBase* events = m_memory->GetCollections()[6];
    std::vector<uint8_t> image(events->GetImageSize());
    for (auto _ : state)
        benchmark::DoNotOptimize(events->StoreTo(0, 0, image.data(), uint32_t(image.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

// Recalling an image equal to the memory finds nothing to write.
BENCHMARK_F(MemoryBench, CollectionRecallUnchanged)(benchmark::State& state)
{
    CCollectionBase* events = m_memory->GetCollections()[6];
    std::vector<uint8_t> image(events->GetImageSize());
    events->StoreTo(0, 0, image.data(), uint32_t(image.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            events->Recall(1, 0, kMaskAllClasses, image.data(), uint32_t(image.size()), 1, 1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

// A scene stored into an entry that holds one: the undo capture, the build and the copy.
BENCHMARK_F(MemoryBench, SceneStore)(benchmark::State& state)
{
    CLibraryBase* scenes = m_memory->GetLibraries()[0];
    scenes->Store(0, 0, 5, kMaskAllClasses, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(scenes->Store(0, 0, 5, kMaskAllClasses, 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scenes->GetImageSize()));
}

// Two scenes recalled in turn; they differ in every input fader.
BENCHMARK_F(MemoryBench, SceneRecall)(benchmark::State& state)
{
    CLibraryBase* scenes = m_memory->GetLibraries()[0];
    CElement* faders = m_memory->GetElement(kInputFader);
    for (uint32_t entry : { 5u, 6u }) {
        for (uint32_t c = 0; c < faders->GetChannelCount(); ++c)
            faders->SetValue(c, kFader, int32_t(entry * 100 + c), kMaskAllClasses, 2);
        scenes->Store(0, 0, entry, kMaskAllClasses, 0);
    }
    uint32_t entry = 5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scenes->Recall(0, 0, entry, kMaskAllClasses, 0, 0));
        entry ^= 3;
    }
    state.SetItemsProcessed(state.iterations());
}

// Both routing graphs rebuilt from patch values that all change between two rebuilds.
BENCHMARK_F(MemoryBench, PatcherRebuild)(benchmark::State& state)
{
    CElement* inputs = m_memory->GetElement(kPatchInInput);
    uint32_t round = 0;
    for (auto _ : state) {
        for (uint32_t c = 0; c < inputs->GetChannelCount(); ++c)
            inputs->WriteValueDirect(c, kPatchIn, int32_t(1 + (c + round) % 120));
        m_memory->RebuildPatchers();
        ++round;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace
