// TEngineBlocks: the block images and library entries of one engine memory, addressed as the
// bulk block directory names them (a negative memory block id or a library id, and an index:
// library entries from 0, current data from 512), copied out, checked and written in.
#pragma once

#include "mem_types.h"

#include <QString>

#include <cstdint>

class CCollectionBase;
class CLibraryBase;
class CMixerMemory;

class TEngineBlocks {
public:
    explicit TEngineBlocks(CMixerMemory* memory);

    static bool isMemoryBlock(int block);
    // Engine collection -block-1 of a memory block, or the library of a library id; null when
    // the memory has none (or it is not set up).
    CCollectionBase* collection(int block) const;
    CLibraryBase* library(int block) const;

    // The image size of a block (a library's slot size); 0 for a block the memory lacks.
    unsigned imageSize(int block) const;
    // Copies one image out: a memory block's channel index & 0x1FF, a library entry, or a
    // library's current data at an index above its last entry. The size goes to blockSize when
    // given; without a buffer only the size is given. kMemOK or the engine's failure.
    MemResult read(int block, int index, unsigned char* buffer, unsigned size,
        unsigned* blockSize = nullptr) const;
    // Checks what write() would write, without writing: kMemOK, or the refusal and, when
    // given, its reason in words (without the code's text).
    MemResult check(int block, int index, const unsigned char* data, unsigned size,
        QString* why = nullptr) const;
    // Writes one checked image with the change marks; a size of 0 clears a library entry.
    // procedureMode is the engine's recall procedure mode (0 from a file).
    MemResult write(int block, int index, unsigned char* data, unsigned size, unsigned marks,
        uint32_t procedureMode) const;

private:
    CMixerMemory* m_memory;
};
