// PluvoCMixerMemory: the console memory engine as the console model owns it, with the three
// pools it allocates from and its link back to the model.
#pragma once

#include "CEffectDisp.h"
#include "mem_mixer.h"

#include <cstddef>
#include <memory>

class PluvoIMemAPI;

// The engine's three pools. A base placed before the engine, so that they outlive the engine's
// own destructor, which still works in them. They are mapped from the system, so they start
// zero and a page takes memory only once something is stored in it (the engine clears only
// what holds a value); most of them are library storage that stays empty for a long while.
struct TEnginePools {
    static constexpr uint32_t kCount = 3;
    uint8_t* pools[kCount] = {};
    size_t sizes[kCount] = {};
    TEnginePools() = default;
    TEnginePools(const TEnginePools&) = delete;
    TEnginePools& operator=(const TEnginePools&) = delete;
    ~TEnginePools();
    // Pool i of bytes bytes, zero; false when the system gives none.
    bool map(uint32_t i, size_t bytes);
};

class PluvoCMixerMemory final : private TEnginePools, public CMixerMemory {
public:
    // Bytes of the three pools the engine allocates from.
    static constexpr uint32_t kPoolBytes[kPoolCount] = { 257956, 4484004, 195296 };
    static constexpr int kFaderSteps = 1024;

    // With an owner the memory is set up at once; a bare instance (no owner) stays empty.
    PluvoCMixerMemory(PluvoIMemAPI* owner, const TMemDescSet& descriptionSet);
    // A memory of its own, set up at once, whose events reach no model (a console's memory).
    explicit PluvoCMixerMemory(const TMemDescSet& descriptionSet);
    ~PluvoCMixerMemory() override;

    PluvoIMemAPI* owner() const { return m_owner; }
    // False when the pools could not be had or the engine refused the set-up.
    bool ready() const { return m_ready; }
    // 1024 levels in 1/100 dB, one per fader value; entry 0 is minus infinity.
    static const int16_t* faderLevelTable();

    // The effect display on this memory's elements; null until the memory is set up.
    CEffectDisp* effectDisplay() const { return m_effectDisplay.get(); }

    // The model of a memory that raised an event; null for a bare instance.
    static PluvoIMemAPI* ownerOf(const CMixerMemory* memory);

private:
    void setUp(const TMemDescSet& descriptionSet);

    PluvoIMemAPI* m_owner;
    std::unique_ptr<CEffectDisp> m_effectDisplay;
    bool m_ready = false;
};
