// The library operations over the engine. The engine's libraries do not store entries yet:
// until they do, every operation answers "not available" and changes nothing.
#include "ConsoleLibraries.h"

namespace {

class TEngineLibraries final : public IConsoleLibraries {
public:
    explicit TEngineLibraries(CMixerMemory* memory)
        : m_memory(memory)
    {
    }

    MemResult store(int, int, int, int, quint32, int) override { return standBy(); }
    MemResult recall(int, int, int, int, quint32, int) override { return standBy(); }
    MemResult undoStore(int, quint32, int) override { return standBy(); }
    MemResult undoRecall(int, quint32, int) override { return standBy(); }
    MemResult editCopy(int, int, quint32, int) override { return standBy(); }
    MemResult editPaste(int, int, quint32, int) override { return standBy(); }
    MemResult editClear(int, int, bool, quint32, int) override { return standBy(); }
    MemResult clear(int, int, quint32, int) override { return standBy(); }
    MemResult editCut(int, int, quint32, int) override { return standBy(); }
    MemResult editInsert(int, int, quint32, int) override { return standBy(); }
    MemResult editUndo(int, quint32, int) override { return standBy(); }
    MemResult setEntryValue(int, int, int, int, int, int, quint32, bool, int) override
    {
        return standBy();
    }
    MemResult getEntryValue(int, int, int, int, int, int* value) override
    {
        if (value)
            *value = 0;
        return standBy();
    }

private:
    static MemResult standBy() { return kMemNotAvailable; }
    [[maybe_unused]] CMixerMemory* m_memory;
};

} // namespace

IConsoleLibraries* createEngineLibraries(CMixerMemory* memory)
{
    return new TEngineLibraries(memory);
}
