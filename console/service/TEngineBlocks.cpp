// Block images and library entries of one engine memory: size, copy out, check, copy in.
#include "TEngineBlocks.h"

#include "BulkBlockDirectory.h"
#include "mem_col_base.h"
#include "mem_lib_base.h"
#include "mem_mixer.h"

namespace {

// Gives block numbers access to the two kinds of storage in an engine memory: -1 to -36 are
// collections, 0 and up are libraries. For a library, an index up to the last entry means a stored
// entry, and a higher one means current data, whose part and channel come from the directory row
// holding that index. read copies an image out, check judges an image without writing it, and
// write puts it in. write does not call check, so a caller that wants the checks must run them
// first.
constexpr int kFirstMemoryBlock = -1;
constexpr int kLastMemoryBlock = -36;
// Keeps the low nine bits of an index as the channel, 0 to 511: index 517 gives channel 5.
constexpr unsigned kChannelOfIndex = 0x1FF;

// An entry image from outside, checked as the library takes it in when it is written: its
// part (the variant byte), a checksum that lies inside the image, a content version the library
// knows, and the slot size for the version in use. Nothing of the library changes.
MemResult checkLibraryImage(CLibraryBase* library, const unsigned char* image, unsigned size)
{
    if (!image)
        return kMemNotAvailable;
    if (size > library->GetImageSize())
        return kMemOutOfRange;
    // Tested before the variant byte and the version are read, so that both lie inside the image.
    if (size < kImageHeaderBytes + 4)
        return kMemDataSize;
    const uint32_t part = image[kImageVariantOffset];
    if (part >= library->GetPartCount())
        return kMemDifferentKind;
    if (library->GetPartSize(part) > size)
        return kMemDataSize;
    // The content lists belong to the selected part, so the image's part is selected for the
    // lookup. The old part is put back before any return below; the caller must keep others off
    // the library meanwhile.
    const uint16_t savedPart = library->GetCurrentPart();
    library->SelectPart(part);
    const uint32_t* list = library->GetContentList(library->GetImageVersion(image));
    const bool inUse = list && list == library->GetContentList();
    library->SelectPart(savedPart);
    if (!list)
        return kMemVersion;
    // Only an image in the content version now in use must fill the slot exactly; one in another
    // known version may be shorter, down to its part size.
    if (inUse && size != library->GetImageSize())
        return kMemDataSize;
    // The checksum call gets no size, so it relies on the size tests above.
    return library->VerifyBufferChecksum(image) ? kMemOK : kMemChecksum;
}

MemResult refuse(MemResult code, QString* why, const QString& text)
{
    if (why)
        *why = text;
    return code;
}

} // namespace

TEngineBlocks::TEngineBlocks(CMixerMemory* memory)
    : m_memory(memory)
{
}

bool TEngineBlocks::isMemoryBlock(int block)
{
    return block <= kFirstMemoryBlock && block >= kLastMemoryBlock;
}

// Returns null for a number outside the range, a collection this memory does not have, or one not
// yet initialised, so callers need only one test.
CCollectionBase* TEngineBlocks::collection(int block) const
{
    if (!m_memory || !isMemoryBlock(block))
        return nullptr;
    // Block -1 is collection 0 and block -36 is collection 35.
    const uint32_t number = uint32_t(-block - 1);
    if (number >= m_memory->GetCollectionCount())
        return nullptr;
    CCollectionBase* collection = m_memory->GetCollections()[number];
    return collection && collection->IsInitialised() ? collection : nullptr;
}

CLibraryBase* TEngineBlocks::library(int block) const
{
    if (!m_memory || block < 0 || uint32_t(block) >= m_memory->GetLibraryCount())
        return nullptr;
    CLibraryBase* library = m_memory->GetLibraries()[block];
    return library && library->IsInitialised() ? library : nullptr;
}

unsigned TEngineBlocks::imageSize(int block) const
{
    if (CCollectionBase* c = collection(block))
        return c->GetImageSize();
    if (CLibraryBase* l = library(block))
        return l->GetImageSize();
    return 0;
}

MemResult TEngineBlocks::read(
    int block, int index, unsigned char* buffer, unsigned size, unsigned* blockSize) const
{
    // Set to 0 first, so that an unknown block leaves no stale size with the caller.
    if (blockSize)
        *blockSize = 0;
    if (CCollectionBase* c = collection(block)) {
        if (blockSize)
            *blockSize = c->GetImageSize();
        // Without a buffer this is a size query, answered without looking at the index.
        if (!buffer)
            return kMemOK;
        return c->StoreTo(0, uint32_t(index) & kChannelOfIndex, buffer, size);
    }
    CLibraryBase* l = library(block);
    if (!l)
        return kMemNotAvailable;
    if (blockSize)
        *blockSize = l->GetImageSize();
    if (!buffer)
        return kMemOK;
    if (index < 0)
        return kMemOutOfRange;
    if (index > l->GetLastEntry()) {
        // Current data: the part and channel come from the protocol row that holds the index,
        // as for writing, so that every part of every library is found.
        const TBulkBlockRow* row = findBulkBlockByIndex(short(block), short(index));
        if (!row)
            return kMemNotAvailable;
        // The distance from the row's first index is the channel: with first 1000, index 1003 is
        // channel 3 of the row's part.
        return l->SaveMemoryToBuffer(
            uint32_t(row->part), uint32_t(index - row->first), buffer, size);
    }
    return l->ReadEntry(uint32_t(index), buffer, size, 0);
}

MemResult TEngineBlocks::check(
    int block, int index, const unsigned char* data, unsigned size, QString* why) const
{
    auto* image = const_cast<uint8_t*>(data);
    // Branches on the number rather than on collection(), so that a missing memory block is
    // refused under its own name and not as a library.
    if (isMemoryBlock(block)) {
        CCollectionBase* c = collection(block);
        if (!c)
            return refuse(kMemNotAvailable, why, QStringLiteral("no memory block %1").arg(block));
        // An empty image would skip the image check; nothing can be written from it.
        if (!data || size == 0)
            return refuse(
                kMemNotAvailable, why, QStringLiteral("empty image of block %1").arg(block));
        const MemResult checked = c->ValidateImage(image, size);
        if (checked != kMemOK)
            return refuse(checked, why, QStringLiteral("image of block %1 refused").arg(block));
        return kMemOK;
    }
    CLibraryBase* l = library(block);
    if (!l)
        return refuse(kMemNotAvailable, why, QStringLiteral("no library %1").arg(block));
    if (index < 0)
        return refuse(kMemOutOfRange, why, QStringLiteral("library %1: bad index").arg(block));
    if (index <= l->GetLastEntry()) {
        if (l->IsReadOnly(uint32_t(index)))
            return refuse(kMemReadOnly, why,
                QStringLiteral("library %1: entry %2 is read-only").arg(block).arg(index));
        // Size 0 means clearing the entry, as write does it, so there is no image to check. The
        // read-only test comes before it because clearing changes the entry too.
        if (size == 0)
            return kMemOK;
        if (!data)
            return refuse(kMemNotAvailable, why, QStringLiteral("no data"));
        const MemResult checked = checkLibraryImage(l, data, size);
        if (checked != kMemOK)
            return refuse(checked, why,
                QStringLiteral("library %1: image of entry %2 refused").arg(block).arg(index));
        return kMemOK;
    }
    if (!findBulkBlockByIndex(short(block), short(index)))
        return refuse(kMemNotAvailable, why,
            QStringLiteral("library %1: no current data at index %2").arg(block).arg(index));
    // Current data has no clearing form, so here, unlike for an entry, an empty image is refused.
    if (!data || size == 0)
        return refuse(
            kMemNotAvailable, why, QStringLiteral("library %1: empty current data").arg(block));
    const MemResult checked = checkLibraryImage(l, data, size);
    if (checked != kMemOK)
        return refuse(checked, why, QStringLiteral("library %1: current data refused").arg(block));
    return kMemOK;
}

MemResult TEngineBlocks::write(int block, int index, unsigned char* data, unsigned size,
    unsigned marks, uint32_t procedureMode) const
{
    // A memory block that is not available falls through to library(), which returns null for a
    // negative number, and ends as kMemNotAvailable.
    if (CCollectionBase* c = collection(block))
        return c->Recall(0, uint32_t(index) & kChannelOfIndex, marks, data, size, procedureMode, 1);
    CLibraryBase* l = library(block);
    if (!l || index < 0)
        return kMemNotAvailable;
    if (index <= l->GetLastEntry()) {
        // The size alone chooses between storing and clearing. Clearing takes EditClear for a
        // library with the scene flag and Clear for the others.
        if (size > 0)
            return l->WriteEntry(uint32_t(index), data, size, marks, true, kKeyByLibrary);
        const MemResult result = l->GetLibraryFlags() & kLibFlagScene
            ? l->EditClear(uint32_t(index), true, marks, kKeyByLibrary)
            : l->Clear(uint32_t(index), marks, kKeyByLibrary);
        // Clearing an entry that is already empty is no failure.
        return result == kMemChecksum || result == kMemNotAvailable ? MemResult(kMemOK) : result;
    }
    // Finds part and channel just as read does, so that an image goes back to the place it was
    // read from.
    const TBulkBlockRow* row = findBulkBlockByIndex(short(block), short(index));
    if (!row)
        return kMemNotAvailable;
    return l->LoadBufferIntoMemory(
        uint32_t(row->part), uint32_t(index - row->first), marks, data, size, procedureMode, 1);
}
