// Test helpers of the engine's libraries: a built memory with its libraries, snapshots of the
// memory's values and of a library's entries, and a spy in the store and recall procedure slots.
#pragma once

#include "MemoryFixture.h"

#include "mem_desc_names.h"
#include "mem_lib_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zt4r::test {

// Everything the memory stores: the scene, setup and backup values.
std::vector<uint8_t> MemoryValues(CMixerMemory& memory);

// Every user entry's image and valid bit, and the index map.
std::vector<uint8_t> LibraryEntries(CLibraryBase* library);

// One call of a store or recall procedure.
struct ProcedureCall {
    enum Table { PreStore, PostStore, PreRecall, PostRecall } table;
    TRecallRecord record;
    uint32_t mask, undo, normal;
    int32_t libNow; // kLibNow of the scene library when it ran
    bool entryIntact; // the watched entry still held its image when the procedure ran
};

// A description set whose four store and recall tables hold spies.
const TMemDescSet& SpyDescSet();
std::vector<ProcedureCall>& ProcedureCalls();
// What the spies compare the entry with while they run: a library, an entry and its image.
void WatchEntry(CLibraryBase* library, uint32_t entry, const std::vector<uint8_t>& image);

class LibraryTest : public ::testing::Test {
protected:
    explicit LibraryTest(const TMemDescSet* set = nullptr)
        : m_built(set)
    {
        memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback);
    }
    CMixerMemory& memory() { return m_built.memory(); }
    CElement* E(uint32_t index) { return m_built.element(index); }
    CLibraryBase* L(uint32_t id) { return memory().GetLibraries()[id]; }
    int32_t Status(uint32_t library, uint32_t parameter)
    {
        return E(kBackupLibrary)->GetValue(library, parameter);
    }
    std::vector<uint8_t> Image(CLibraryBase* library, uint32_t entry)
    {
        const uint8_t* at = library->GetEntryImagePointer(entry);
        return at ? std::vector<uint8_t>(at, at + library->GetImageSize()) : std::vector<uint8_t>();
    }
    std::string Title(CLibraryBase* library, uint32_t entry)
    {
        char text[kLibTitleBytes + 1] = {};
        library->GetTitle(entry, text);
        return text;
    }
    // Stores the memory of (part, channel) into an entry with all classes and no key check.
    MemResult StoreEntry(uint32_t id, uint32_t entry, uint32_t part = 0, uint32_t channel = 0)
    {
        return L(id)->Store(part, channel, entry, kMaskAllClasses, 0);
    }
    void LockAtGuestLevel(uint32_t keyElement)
    {
        for (uint32_t e = kUK_Admin_Power_Users; e <= kUK_UDEF_Keys; ++e) {
            for (uint32_t c = 0; c < E(e)->GetChannelCount(); ++c)
                E(e)->WriteValueDirect(c, kGuestKey, 1);
        }
        E(keyElement)->WriteValueDirect(0, kGuestKey, 0);
        E(kUK_UserLevel)->WriteValueDirect(0, kUserLevel, 1);
    }

    BuiltMemory m_built;
    EventRecorder m_recorder;
};

} // namespace zt4r::test
