// The library operations the console link repeats and reads: one entry point per operation of
// the engine's libraries, so that console functions and senders name them in one place.
#pragma once

#include "mem_types.h"

#include <QtGlobal>

class CMixerMemory;

// Library operations on one console memory. The key picks the library's permission key; the
// console link always passes 1.
class IConsoleLibraries {
public:
    virtual ~IConsoleLibraries() = default;

    virtual MemResult store(int library, int part, int channel, int entry, quint32 mask, int key)
        = 0;
    virtual MemResult recall(int library, int part, int channel, int entry, quint32 mask, int key)
        = 0;
    virtual MemResult undoStore(int library, quint32 mask, int key) = 0;
    virtual MemResult undoRecall(int library, quint32 mask, int key) = 0;
    virtual MemResult editCopy(int library, int entry, quint32 mask, int key) = 0;
    virtual MemResult editPaste(int library, int target, quint32 mask, int key) = 0;
    virtual MemResult editClear(int library, int entry, bool force, quint32 mask, int key) = 0;
    virtual MemResult clear(int library, int entry, quint32 mask, int key) = 0;
    virtual MemResult editCut(int library, int entry, quint32 mask, int key) = 0;
    virtual MemResult editInsert(int library, int target, quint32 mask, int key) = 0;
    virtual MemResult editUndo(int library, quint32 mask, int key) = 0;
    // Refuses an address the entry does not hold.
    virtual MemResult setEntryValue(int library, int entry, int element, int channel, int parameter,
        int value, quint32 mask, bool force, int key)
        = 0;
    virtual MemResult getEntryValue(
        int library, int entry, int element, int channel, int parameter, int* value)
        = 0;
    virtual bool isValid(int library, int entry) = 0;
};

// The operations of the engine's libraries in the given memory; a library the memory does not
// have answers "not available".
IConsoleLibraries* createEngineLibraries(CMixerMemory* memory);
