// The console model's engine instance: pools, set-up and the fader level table.
#include "PluvoCMixerMemory.h"

#include "PluvoIMemAPI.h"
#include "ValueTables.h"
#include "mem_element.h"

#include <cstdlib>
#include <sys/mman.h>

// Under AddressSanitizer the pools come from its heap, which fences each block, so a write past
// a pool's end is still caught; its calloc gives zeroed memory without the page saving.
#if defined(__SANITIZE_ADDRESS__)
#define ZT4R_POOLS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT4R_POOLS_ON_HEAP 1
#endif
#endif

PluvoCMixerMemory::PluvoCMixerMemory(PluvoIMemAPI* owner, const TMemDescSet& descriptionSet)
    : m_owner(owner)
{
    if (m_owner)
        setUp(descriptionSet);
}

PluvoCMixerMemory::PluvoCMixerMemory(const TMemDescSet& descriptionSet)
    : m_owner(nullptr)
{
    setUp(descriptionSet);
}

PluvoCMixerMemory::~PluvoCMixerMemory()
{
    m_owner = nullptr;
}

TEnginePools::~TEnginePools()
{
    for (uint32_t i = 0; i < kCount; ++i) {
#ifdef ZT4R_POOLS_ON_HEAP
        std::free(pools[i]);
#else
        if (pools[i])
            munmap(pools[i], sizes[i]);
#endif
        pools[i] = nullptr;
    }
}

bool TEnginePools::map(uint32_t i, size_t bytes)
{
    // Memory from the heap may be used memory again, which would have to be cleared, and so
    // taken, whole.
#ifdef ZT4R_POOLS_ON_HEAP
    void* pool = std::calloc(bytes, 1);
    if (!pool)
        return false;
#else
    void* pool = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pool == MAP_FAILED)
        return false;
#endif
    pools[i] = static_cast<uint8_t*>(pool);
    sizes[i] = bytes;
    return true;
}

void PluvoCMixerMemory::setUp(const TMemDescSet& descriptionSet)
{
    for (uint32_t i = 0; i < kPoolCount; ++i) {
        if (!map(i, GetPoolSize(i) > kPoolBytes[i] ? GetPoolSize(i) : kPoolBytes[i]))
            return;
    }
    void* engine[kPoolCount] = { pools[0], pools[1], pools[2] };
    if (Init(descriptionSet, engine, 1, nullptr, nullptr) != kMemOK)
        return;
    Reset(true);
    CElement* first = GetElement(0);
    if (!first)
        return;
    first->SetLevelTable(faderLevelTable());
    first->RegisterCallback(kMaskNotConsole, &PluvoIMemAPI::memoryEvent);
    // The effect display exists before the effect rack's rules run on these elements.
    m_effectDisplay = std::make_unique<CEffectDisp>();
    m_effectDisplay->Attach(GetElements());
    EffectRack::Install(GetElements());
    m_ready = true;
}

const int16_t* PluvoCMixerMemory::faderLevelTable()
{
    // Minus infinity, then the console's fader law from -138.00 dB to +10.00 dB.
    static const struct Table {
        int16_t levels[kFaderSteps];
        Table()
        {
            levels[0] = -32768;
            for (int i = 1; i < kFaderSteps; ++i)
                levels[i] = int16_t(ValueTables::faderLevel(i));
        }
    } table;
    return table.levels;
}

PluvoIMemAPI* PluvoCMixerMemory::ownerOf(const CMixerMemory* memory)
{
    const auto* own = dynamic_cast<const PluvoCMixerMemory*>(memory);
    return own ? own->m_owner : nullptr;
}
