// Block images and library entries copied between the console memory and documents or dumps:
// MAPI_getBlockData, MAPI_setBlockData and the check that runs before any write.
#include "PluvoIMemAPI.h"

#include "BulkBlockDirectory.h"
#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "mem_lib_base.h"

#include <QByteArray>

namespace {

constexpr int kFirstMemoryBlock = -1;
constexpr int kLastMemoryBlock = -36;
constexpr unsigned kChannelOfIndex = 0x1FF;

bool isMemoryBlock(int block)
{
    return block <= kFirstMemoryBlock && block >= kLastMemoryBlock;
}

} // namespace

// A memory block is engine collection -block-1; a library is its id.
static CCollectionBase* collectionOf(PluvoCMixerMemory* memory, int block)
{
    if (!memory || !isMemoryBlock(block))
        return nullptr;
    const uint32_t number = uint32_t(-block - 1);
    if (number >= memory->GetCollectionCount())
        return nullptr;
    CCollectionBase* collection = memory->GetCollections()[number];
    return collection && collection->IsInitialised() ? collection : nullptr;
}

static CLibraryBase* libraryOf(PluvoCMixerMemory* memory, int block)
{
    if (!memory || block < 0 || uint32_t(block) >= memory->GetLibraryCount())
        return nullptr;
    CLibraryBase* library = memory->GetLibraries()[block];
    return library && library->IsInitialised() ? library : nullptr;
}

// An entry image from outside, checked as the library takes it in when it is written: its
// part (the variant byte), a checksum that lies inside the image, a content version the library
// knows, and the slot size for the version in use. Nothing of the library changes.
static MemResult checkLibraryImage(CLibraryBase* library, const unsigned char* image, unsigned size)
{
    if (!image || size < kImageHeaderBytes + 4 || size > library->GetImageSize())
        return kMemDataSize;
    const uint32_t part = image[kImageVariantOffset];
    if (part >= library->GetPartCount())
        return kMemDifferentKind;
    if (library->GetPartSize(part) > size)
        return kMemDataSize;
    const uint16_t savedPart = library->GetCurrentPart();
    library->SelectPart(part);
    const uint32_t* list = library->GetContentList(library->GetImageVersion(image));
    const bool inUse = list && list == library->GetContentList();
    library->SelectPart(savedPart);
    if (!list)
        return kMemVersion;
    if (inUse && size != library->GetImageSize())
        return kMemDataSize;
    return library->VerifyBufferChecksum(image) ? kMemOK : kMemChecksum;
}

LONG PluvoIMemAPI::MAPI_getBlockData(int mode, int block, int index, int, unsigned char* buffer,
    unsigned int size, unsigned int* blockSize)
{
    ModelLock lock(this);
    if (blockSize)
        *blockSize = 0;
    if (CCollectionBase* collection = collectionOf(m_memory, block)) {
        if (blockSize)
            *blockSize = collection->GetImageSize();
        if (!buffer)
            return S_OK;
        Q_UNUSED(mode);
        return collection->StoreTo(0, uint32_t(index) & kChannelOfIndex, buffer, size) == kMemOK
            ? S_OK
            : E_FAIL;
    }
    CLibraryBase* library = libraryOf(m_memory, block);
    if (!library)
        return E_FAIL;
    if (blockSize)
        *blockSize = library->GetImageSize();
    if (!buffer)
        return S_OK;
    if (index < 0)
        return E_FAIL;
    if (index > library->GetLastEntry()) {
        // Current data: the part and channel come from the protocol row that holds the index,
        // as for writing, so that every part of every library is found.
        const TBulkBlockRow* row = findBulkBlockByIndex(short(block), short(index));
        if (!row)
            return E_FAIL;
        return library->SaveMemoryToBuffer(
                   uint32_t(row->part), uint32_t(index - row->first), buffer, size)
                == kMemOK
            ? S_OK
            : E_FAIL;
    }
    return library->ReadEntry(uint32_t(index), buffer, size, 0) == kMemOK ? S_OK : E_FAIL;
}

LONG PluvoIMemAPI::checkBlockData(
    int block, int index, const unsigned char* data, unsigned int size, QString* reason)
{
    ModelLock lock(this);
    auto refuse = [this, reason](LONG code, const QString& why) {
        if (reason) {
            QString text;
            MAPI_translateErrorCode(code, &text);
            *reason = why + QStringLiteral(": ") + text;
        }
        return code;
    };
    auto* image = const_cast<uint8_t*>(data);
    if (isMemoryBlock(block)) {
        CCollectionBase* collection = collectionOf(m_memory, block);
        if (!collection)
            return refuse(kMemNotAvailable, QStringLiteral("no memory block %1").arg(block));
        // An empty image would skip the image check; nothing can be written from it.
        if (!data || size == 0)
            return refuse(kMemDataSize, QStringLiteral("empty image of block %1").arg(block));
        const MemResult checked = collection->ValidateImage(image, size);
        if (checked != kMemOK)
            return refuse(checked, QStringLiteral("image of block %1 refused").arg(block));
        return kMemOK;
    }
    CLibraryBase* library = libraryOf(m_memory, block);
    if (!library)
        return refuse(kMemNotAvailable, QStringLiteral("no library %1").arg(block));
    if (index < 0)
        return refuse(kMemOutOfRange, QStringLiteral("library %1: bad index").arg(block));
    if (index <= library->GetLastEntry()) {
        if (library->IsReadOnly(uint32_t(index)))
            return refuse(kMemReadOnly,
                QStringLiteral("library %1: entry %2 is read-only").arg(block).arg(index));
        if (size == 0)
            return kMemOK;
        if (!data)
            return refuse(kMemNotAvailable, QStringLiteral("no data"));
        const MemResult checked = checkLibraryImage(library, data, size);
        if (checked != kMemOK)
            return refuse(checked,
                QStringLiteral("library %1: image of entry %2 refused").arg(block).arg(index));
        return kMemOK;
    }
    if (!findBulkBlockByIndex(short(block), short(index)))
        return refuse(kMemNotAvailable,
            QStringLiteral("library %1: no current data at index %2").arg(block).arg(index));
    if (!data || size == 0)
        return refuse(kMemDataSize, QStringLiteral("library %1: empty current data").arg(block));
    const MemResult checked = checkLibraryImage(library, data, size);
    if (checked != kMemOK)
        return refuse(checked, QStringLiteral("library %1: current data refused").arg(block));
    return kMemOK;
}

LONG PluvoIMemAPI::MAPI_setBlockData(
    int block, int index, int, unsigned char* data, unsigned int size, bool fromFile)
{
    ModelLock lock(this);
    const unsigned marks = kMaskAllClasses & ~unsigned(kMaskConsole);
    const uint32_t procedureMode = fromFile ? 0 : 1;
    MemResult result = MemResult(checkBlockData(block, index, data, size));
    if (result != kMemOK)
        return result;
    if (CCollectionBase* collection = collectionOf(m_memory, block)) {
        result = collection->Recall(
            0, uint32_t(index) & kChannelOfIndex, marks, data, size, procedureMode, 1);
    } else {
        CLibraryBase* library = libraryOf(m_memory, block);
        if (index <= library->GetLastEntry()) {
            if (size == 0) {
                result = library->GetLibraryFlags() & kLibFlagScene
                    ? library->EditClear(uint32_t(index), true, marks, kKeyByLibrary)
                    : library->Clear(uint32_t(index), marks, kKeyByLibrary);
                if (result == kMemChecksum || result == kMemNotAvailable)
                    result = kMemOK;
            } else {
                result
                    = library->WriteEntry(uint32_t(index), data, size, marks, true, kKeyByLibrary);
            }
        } else {
            const TBulkBlockRow* row = findBulkBlockByIndex(short(block), short(index));
            result = library->LoadBufferIntoMemory(uint32_t(row->part),
                uint32_t(index - row->first), marks, data, size, procedureMode, 1);
        }
    }
    if (result == kMemOK) {
        if (m_task)
            m_task->alert();
        notifyLibAttrChanged(block, index, 0);
    }
    return result;
}

LONG PluvoIMemAPI::libraryEntryImage(int block, int entry, QByteArray* out)
{
    ModelLock lock(this);
    out->clear();
    CLibraryBase* library = libraryOf(m_memory, block);
    if (!library || entry < 0 || entry > library->GetLastEntry())
        return E_FAIL;
    if (!library->IsValid(uint32_t(entry), false))
        return S_OK;
    QByteArray image(qsizetype(library->GetImageSize()), '\0');
    if (library->ReadEntry(
            uint32_t(entry), reinterpret_cast<uint8_t*>(image.data()), uint32_t(image.size()), 0)
        != kMemOK)
        return E_FAIL;
    *out = image;
    return S_OK;
}

bool PluvoIMemAPI::libraryUserEntries(int block, int* first, int* last) const
{
    ModelLock lock(this);
    CLibraryBase* library = libraryOf(m_memory, block);
    if (!library)
        return false;
    int entry = library->GetFirstEntry();
    while (entry <= library->GetLastEntry() && library->IsReadOnly(uint32_t(entry)))
        ++entry;
    *first = entry;
    *last = library->GetLastEntry();
    return true;
}
