// The library operations over the engine's libraries of one console memory.
#include "ConsoleLibraries.h"

#include "mem_lib_base.h"
#include "mem_mixer.h"

namespace {

// Stands for a null memory as well as a library index out of range, so a caller cannot tell the
// two apart by the result.
constexpr MemResult kNoLibrary = kMemNotAvailable;

// Each operation looks its library up afresh through library(), so no library pointer is kept
// between calls. Apart from the library index, and the entry in isValid(), the numbers are only
// cast to uint32_t: an entry of -1 reaches the library as 4294967295.
class TEngineLibraries final : public IConsoleLibraries {
public:
    explicit TEngineLibraries(CMixerMemory* memory)
        : m_memory(memory)
    {
    }

    MemResult store(int l, int part, int ch, int e, quint32 mask, int key) override
    {
        CLibraryBase* lib = library(l);
        return lib ? lib->Store(uint32_t(part), uint32_t(ch), uint32_t(e), mask, uint32_t(key))
                   : kNoLibrary;
    }
    MemResult recall(int l, int part, int ch, int e, quint32 mask, int key) override
    {
        CLibraryBase* lib = library(l);
        // The 0 before the key is fixed here and in undoRecall(); a caller of the interface has no
        // way to choose it.
        return lib ? lib->Recall(uint32_t(part), uint32_t(ch), uint32_t(e), mask, 0, uint32_t(key))
                   : kNoLibrary;
    }
    MemResult undoStore(int l, quint32 mask, int key) override
    {
        CLibraryBase* lib = library(l);
        return lib ? lib->UndoStore(mask, uint32_t(key)) : kNoLibrary;
    }
    MemResult undoRecall(int l, quint32 mask, int key) override
    {
        CLibraryBase* lib = library(l);
        return lib ? lib->UndoRecall(mask, 0, uint32_t(key)) : kNoLibrary;
    }
    MemResult editCopy(int l, int e, quint32 mask, int key) override
    {
        CLibraryBase* lib = library(l);
        return lib ? lib->EditCopy(uint32_t(e), mask, uint32_t(key)) : kNoLibrary;
    }
    MemResult editPaste(int l, int t, quint32 mask, int key) override
    {
        CLibraryBase* lib = library(l);
        return lib ? lib->EditPaste(uint32_t(t), mask, uint32_t(key)) : kNoLibrary;
    }
    MemResult editClear(int l, int e, bool force, quint32 mask, int key) override
    {
        CLibraryBase* lib = library(l);
        return lib ? lib->EditClear(uint32_t(e), force, mask, uint32_t(key)) : kNoLibrary;
    }
    MemResult clear(int l, int e, quint32 mask, int key) override
    {
        CLibraryBase* lib = library(l);
        return lib ? lib->Clear(uint32_t(e), mask, uint32_t(key)) : kNoLibrary;
    }
    MemResult editCut(int l, int e, quint32 mask, int key) override
    {
        CLibraryBase* lib = library(l);
        return lib ? lib->EditCut(uint32_t(e), false, mask, uint32_t(key)) : kNoLibrary;
    }
    MemResult editInsert(int l, int t, quint32 mask, int key) override
    {
        CLibraryBase* lib = library(l);
        return lib ? lib->EditInsert(uint32_t(t), mask, uint32_t(key)) : kNoLibrary;
    }
    MemResult editUndo(int l, quint32 mask, int key) override
    {
        CLibraryBase* lib = library(l);
        return lib ? lib->EditUndo(mask, uint32_t(key)) : kNoLibrary;
    }
    MemResult setEntryValue(
        int l, int e, int el, int ch, int p, int v, quint32 mask, bool force, int key) override
    {
        CLibraryBase* lib = library(l);
        return lib ? lib->SetEntryValue(uint32_t(e), uint32_t(el), uint32_t(ch), uint32_t(p), v,
                   mask, force, uint32_t(key))
                   : kNoLibrary;
    }
    MemResult getEntryValue(int l, int e, int el, int ch, int p, int* value) override
    {
        CLibraryBase* lib = library(l);
        int32_t v = 0;
        const MemResult result = lib
            ? lib->GetEntryValue(uint32_t(e), uint32_t(el), uint32_t(ch), uint32_t(p), &v)
            : kNoLibrary;
        // Written on failure too: without a library the caller gets 0, so the variable is set in
        // either case and only the result tells whether the number counts.
        if (value)
            *value = v;
        return result;
    }
    bool isValid(int l, int e) override
    {
        CLibraryBase* lib = library(l);
        // The sign is tested before the cast, which would turn -1 into a huge positive entry
        // number.
        return lib && e >= 0 && lib->IsValid(uint32_t(e), false);
    }

private:
    CLibraryBase* library(int l) const
    {
        // The negative test must come before the cast for the same reason. With a count of 10,
        // index 9 is the last one accepted and 10 gives null.
        if (!m_memory || l < 0 || uint32_t(l) >= m_memory->GetLibraryCount()
            || !m_memory->GetLibraries())
            return nullptr;
        return m_memory->GetLibraries()[l];
    }

    // Borrowed: nothing here deletes it, so it must outlive this object. It may be null.
    CMixerMemory* m_memory;
};

} // namespace

IConsoleLibraries* createEngineLibraries(CMixerMemory* memory)
{
    // The caller owns the result and can delete it through the interface, whose destructor is
    // virtual.
    return new TEngineLibraries(memory);
}
