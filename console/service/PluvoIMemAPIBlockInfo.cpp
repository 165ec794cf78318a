// What the bulk transfer needs to know of a block before it moves it: a library's entries and
// the size of its images, or a memory block's image size.
#include "PluvoIMemAPI.h"

#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "mem_col_base.h"
#include "mem_lib_base.h"

LONG PluvoIMemAPI::describeBlock(int block, TBlockDescription* out)
{
    ModelLock lock(this);
    *out = TBlockDescription();
    if (!m_memory)
        return E_FAIL;
    if (block < 0) {
        // A memory block is engine collection -block-1.
        const uint32_t number = uint32_t(-block - 1);
        CCollectionBase* collection = number < m_memory->GetCollectionCount()
            ? m_memory->GetCollections()[number]
            : nullptr;
        if (!collection || !collection->IsInitialised())
            return E_FAIL;
        out->lastEntry = quint16(collection->GetChannelDivisor());
        out->imageSize = collection->GetImageSize();
        return S_OK;
    }
    CLibraryBase* library
        = uint32_t(block) < m_memory->GetLibraryCount() ? m_memory->GetLibraries()[block] : nullptr;
    if (!library || !library->IsInitialised())
        return E_FAIL;
    out->firstEntry = library->GetFirstEntry();
    out->lastEntry = quint16(library->GetLastEntry());
    out->lastReadOnly = library->GetLastPresetEntry();
    out->imageSize = library->GetImageSize();
    return S_OK;
}
