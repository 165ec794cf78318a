// Test helpers of the console memory engine: pools owned by the test, a built memory, and a
// recorder of memory events.
#pragma once

#include "mem_mixer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace zt4r::test {

// The three pools, filled with a pattern so that nothing relies on zeroed memory.
class MemoryPools {
public:
    MemoryPools()
    {
        for (uint32_t i = 0; i < CMixerMemory::kPoolCount; ++i) {
            m_pools[i] = std::malloc(CMixerMemory::GetPoolSize(i));
            std::memset(m_pools[i], 0xCD, CMixerMemory::GetPoolSize(i));
        }
    }
    ~MemoryPools()
    {
        for (void* pool : m_pools)
            std::free(pool);
    }
    MemoryPools(const MemoryPools&) = delete;
    MemoryPools& operator=(const MemoryPools&) = delete;
    void* const* get() const { return m_pools; }

private:
    void* m_pools[CMixerMemory::kPoolCount];
};

// A mixer memory built from a description set (the built-in one by default) and reset.
class BuiltMemory {
public:
    explicit BuiltMemory(const TMemDescSet* set = nullptr, bool reset = true);
    CMixerMemory& memory() { return m_memory; }
    CElement* element(uint32_t index) { return m_memory.GetElement(index); }
    MemResult initResult() const { return m_init; }

private:
    MemoryPools m_pools;
    CMixerMemory m_memory;
    MemResult m_init;
};

// The built-in set with only two elements: the collections' and libraries' lists name elements
// that do not exist.
TMemDescSet TwoElementDescSet();

// Records every memory event delivered to its callback.
struct RecordedEvent {
    uint32_t event;
    CMixerMemory* memory;
    uint32_t data[6];
    uint32_t mask;
};

class EventRecorder {
public:
    EventRecorder();
    ~EventRecorder();
    static void Callback(TMemEventRecord* record);
    static void SecondCallback(TMemEventRecord* record);
    const std::vector<RecordedEvent>& events() const { return m_events; }
    std::vector<RecordedEvent> ofEvent(uint32_t event) const;
    uint32_t secondCalls() const { return m_secondCalls; }
    void clear() { m_events.clear(); }

private:
    std::vector<RecordedEvent> m_events;
    uint32_t m_secondCalls = 0;
};

} // namespace zt4r::test
