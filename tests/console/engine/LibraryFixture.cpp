// Test helpers of the engine's libraries.
#include "LibraryFixture.h"

#include <cstring>

namespace zt4r::test {

// Gives library tests byte snapshots to compare around an operation, and spies that stand in the
// four store and recall procedure tables. Each spy appends a ProcedureCall to one shared list and,
// if an entry is being watched, compares it with the image kept in g_watch. List and watch outlive
// a single test and nothing here clears them, so a test has to set both up before the operation it
// observes.
std::vector<uint8_t> MemoryValues(CMixerMemory& memory)
{
    std::vector<uint8_t> values;
    for (uint32_t category : { kCategoryScene, kCategorySetup, kCategoryBackup }) {
        const uint8_t* base = memory.GetPoolBase(category);
        values.insert(values.end(), base, base + memory.GetPoolUsage(category));
    }
    return values;
}

std::vector<uint8_t> LibraryEntries(CLibraryBase* library)
{
    std::vector<uint8_t> entries;
    // Preset entries are skipped: with a last preset entry of 0, the walk starts at entry 1.
    for (uint32_t e = library->GetLastPresetEntry() + 1u; e <= library->GetLastEntry(); ++e) {
        const uint8_t* at = library->GetEntryImagePointer(e);
        entries.insert(entries.end(), at, at + library->GetImageSize());
        entries.push_back(library->GetValidBit(e));
    }
    if (const uint8_t* map = library->GetEditMap())
        entries.insert(entries.end(), map, map + library->GetEditMapSize());
    return entries;
}

namespace {

struct Watch {
    CLibraryBase* library = nullptr;
    uint32_t entry = 0;
    std::vector<uint8_t> image;
} g_watch;

template <ProcedureCall::Table T>
void Spy(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t undo, uint32_t normal)
{
    // entryIntact stays false when no library is watched, so it means something only after
    // WatchEntry.
    ProcedureCall call { T, *record, mask, undo, normal, 0, false };
    call.libNow = elements[kBackupLibrary]->GetValue(0, kLibNow);
    if (g_watch.library) {
        const uint8_t* at = g_watch.library->GetEntryImagePointer(g_watch.entry);
        call.entryIntact = at && std::memcmp(at, g_watch.image.data(), g_watch.image.size()) == 0;
    }
    ProcedureCalls().push_back(call);
}

template <ProcedureCall::Table T, size_t N> struct SpyTable {
    TPreRecallProc procs[N];
    SpyTable()
    {
        // Each table gets its own instance of Spy, which is how a call knows the table it came
        // from.
        for (auto& p : procs)
            p = &Spy<T>;
    }
};

} // namespace

std::vector<ProcedureCall>& ProcedureCalls()
{
    static std::vector<ProcedureCall> calls;
    return calls;
}

void WatchEntry(CLibraryBase* library, uint32_t entry, const std::vector<uint8_t>& image)
{
    g_watch = { library, entry, image };
}

const TMemDescSet& SpyDescSet()
{
    // The set holds bare pointers to these tables, so they are static.
    static const SpyTable<ProcedureCall::PreStore, kPreStoreProcCount> preStore;
    static const SpyTable<ProcedureCall::PostStore, kPostStoreProcCount> postStore;
    static const SpyTable<ProcedureCall::PreRecall, kPreRecallProcCount> preRecall;
    static const SpyTable<ProcedureCall::PostRecall, kPostRecallProcCount> postRecall;
    static const TMemDescSet set = [] {
        TMemDescSet s = GetBuiltInDescSet();
        s.word[kDescPreStoreProcs] = preStore.procs;
        s.word[kDescPostStoreProcs] = postStore.procs;
        s.word[kDescPreRecallProcs] = preRecall.procs;
        s.word[kDescPostRecallProcs] = postRecall.procs;
        return s;
    }();
    return set;
}

} // namespace zt4r::test
