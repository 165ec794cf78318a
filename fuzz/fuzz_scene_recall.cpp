// Fuzzes the scene recall's marks: random recall-safe, focus and pair settings and random
// values of the scene image are stored into a checksummed scene entry, then recalled. Paired
// input channels must end with equal marks on the parameters their pair rows tie together.
// One memory serves the whole run: each input starts from a snapshot of its pools taken after
// the reset, which costs a copy instead of a reset. Of the library pool only the scene entry the
// input stores into is copied back (the rest of that pool is megabytes no input writes); every
// 512th input checks the whole pool against the snapshot, so a write elsewhere is a finding.
#include "mem_desc_names.h"
#include "mem_lib_base.h"
#include "mem_mixer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

constexpr uint32_t kEntry = 1; // the scene entry each input stores and recalls
constexpr uint32_t kLibraryPool = 1;
constexpr uint32_t kCheckEvery = 512;

struct Memory {
    void* pools[CMixerMemory::kPoolCount];
    std::vector<uint8_t> snapshot[CMixerMemory::kPoolCount];
    CMixerMemory memory;
    size_t entryOffset = 0; // the stored entry's bytes within the library pool
    size_t entrySize = 0;
    uint32_t runs = 0;
    Memory()
    {
        for (uint32_t i = 0; i < CMixerMemory::kPoolCount; ++i)
            pools[i] = std::calloc(1, CMixerMemory::GetPoolSize(i));
        if (memory.Init(TMemDescSet {}, pools, 1, nullptr, nullptr) != kMemOK)
            std::abort();
        memory.Reset(true);
        memory.Reset(false);
        for (uint32_t i = 0; i < CMixerMemory::kPoolCount; ++i) {
            const auto* bytes = static_cast<const uint8_t*>(pools[i]);
            snapshot[i].assign(bytes, bytes + CMixerMemory::GetPoolSize(i));
        }
        CLibraryBase* scenes = memory.GetLibraries()[0];
        uint8_t* entry = nullptr;
        const auto* base = static_cast<uint8_t*>(pools[kLibraryPool]);
        const size_t poolSize = snapshot[kLibraryPool].size();
        if (scenes->GetListEntryAddress(kEntry, &entry) != kMemOK || entry < base
            || size_t(entry - base) >= poolSize)
            std::abort();
        entryOffset = size_t(entry - base);
        entrySize = std::min<size_t>(scenes->GetImageSize(), poolSize - entryOffset);
    }
    bool libraryChangedOutsideTheEntry() const
    {
        const auto* now = static_cast<const uint8_t*>(pools[kLibraryPool]);
        const uint8_t* then = snapshot[kLibraryPool].data();
        const size_t after = entryOffset + entrySize;
        return std::memcmp(now, then, entryOffset) != 0
            || std::memcmp(now + after, then + after, snapshot[kLibraryPool].size() - after) != 0;
    }
    // The memory as the reset left it: the pools hold every value, mark and library entry; the
    // libraries' edit maps and the patchers' graphs are derived from them again.
    void restore()
    {
        for (uint32_t i = 0; i < CMixerMemory::kPoolCount; ++i) {
            if (i != kLibraryPool)
                std::memcpy(pools[i], snapshot[i].data(), snapshot[i].size());
        }
        auto* library = static_cast<uint8_t*>(pools[kLibraryPool]);
        std::memcpy(library + entryOffset, snapshot[kLibraryPool].data() + entryOffset, entrySize);
        if (++runs % kCheckEvery == 0 && libraryChangedOutsideTheEntry()) {
            std::fprintf(stderr, "an earlier input wrote outside the stored scene entry\n");
            std::abort();
        }
        CLibraryBase** libraries = memory.GetLibraries();
        for (uint32_t i = 0; i < memory.GetLibraryCount(); ++i) {
            if (libraries[i])
                libraries[i]->ResetEditMap();
        }
        memory.RebuildPatchers();
    }
};

// The elements whose values the input sets: the recall-safe and focus settings, the pairs,
// and values the recall rules read (faders, pans, patches, head-amp ports, tracking).
constexpr uint32_t kTargets[] = { kSetupRecallSafeIn, kSetupRecallSafeMix, kSetupRecallSafeMatrix,
    kSetupRecallSafeStereo, kSetupRecallSafeRack, kSetupRecallSafeInputPatch,
    kSetupRecallSafeOutputPatch, kSceneFocusRecallMaster, kSceneFocusRecallIn, kSceneFocusRecallMix,
    kSceneFocusRecallInputPatch, kSceneFocusRecallOutputPatch, kSceneFocusRecallHA,
    kBackupSelPressIn, kInputPair, kMixPair, kMatrixPair, kStereoPair, kInputPan, kInputToMix,
    kInputFader, kInputAttenuator, kInputDyna1Pair, kPatchInInput, kPatchOutOmniOutSrc, kSetupHX530,
    kHX530Setup, kSetupTrackingRecallMaster, kSetupTrackingRecallIn, kSceneSurroundMode,
    kMixBusType, kGEQ };

void Apply(CMixerMemory& memory, const uint8_t*& data, const uint8_t* end, size_t writes)
{
    for (size_t i = 0; i < writes && end - data >= 5; ++i, data += 5) {
        CElement* e = memory.GetElement(kTargets[data[0] % std::size(kTargets)]);
        const uint32_t channel = data[1] % e->GetChannelCount();
        const uint32_t parameter = data[2] % e->GetParamCount();
        e->WriteValueDirect(channel, parameter, int32_t(data[3] | (data[4] << 8)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Memory built;
    CMixerMemory& memory = built.memory;
    if (size < 2 || size > 4096)
        return 0;
    built.restore();
    CLibraryBase* scenes = memory.GetLibraries()[0];
    const uint8_t* end = data + size;
    const size_t sceneWrites = data[0];
    ++data;
    Apply(memory, data, end, sceneWrites);
    if (scenes->Store(0, 0, kEntry, kMaskAllClasses, 0) != kMemOK)
        std::abort();
    Apply(memory, data, end, size_t(-1));
    scenes->Recall(0, 0, kEntry, kMaskAllClasses, 0, 0);
    CElement* any = memory.GetElement(0);
    if (any->GetClientBase() != any->GetMainBase())
        std::abort();
    // The pair rows tie these parameters of paired inputs together.
    CElement* pair = memory.GetElement(kInputPair);
    for (uint32_t ch = 0; ch + 1 < pair->GetChannelCount(); ch += 2) {
        if (pair->GetValue(ch, 0) != 1)
            continue;
        for (uint32_t element : { kInputFader, kInputOn, kInputHPF, kInputEQ, kInputMute }) {
            CElement* e = memory.GetElement(element);
            for (uint32_t p = 0; p < e->GetParamCount(); ++p) {
                if (e->TestRecallMark(ch, p) != e->TestRecallMark(ch + 1, p))
                    std::abort();
            }
        }
    }
    return 0;
}
