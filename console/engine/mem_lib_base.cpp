// Libraries: building a library from its description, its geometry and storage, entry
// addresses and valid bits, titles and protection, checksums and whole entries.
#include "mem_lib_base.h"

#include "mem_desc_names.h"
#include "mem_mixer.h"

#include <cstring>

namespace {

constexpr const char* kSource = "mem_lib_base";
// Only bit 0 of this image byte is read or changed here. It is the protection mark, and it lies
// inside the checksummed image, so every change needs a new checksum.
constexpr uint32_t kImageAttributeOffset = 18;
constexpr uint32_t kEffectLibrary = 9;
// Both ends are included: in the effect library, entries 49 to 57 report a fixed title in
// GetTitle, whatever their slots hold.
constexpr uint32_t kReservedEffectFirst = 49;
constexpr uint32_t kReservedEffectLast = 57;

// Assembles the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters: bytes 0x01 0x02 give 0x0102.
uint16_t ReadBigEndian16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

void WriteBigEndian16(uint8_t* p, uint16_t value)
{
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

// A caller's title as 16 characters: up to its first zero, blanks after it.
void CopyTitle(uint8_t* destination, const char* title)
{
    // A null title ends the first loop at once and gives 16 blanks. No terminator is written, so
    // the destination needs exactly kLibTitleBytes bytes.
    uint32_t i = 0;
    for (; title && i < kLibTitleBytes && title[i]; ++i)
        destination[i] = uint8_t(title[i]);
    for (; i < kLibTitleBytes; ++i)
        destination[i] = ' ';
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

CLibraryBase::CLibraryBase(CMixerMemory* memory)
    : CCollectionBase(memory)
    , m_libraryRecord(nullptr)
    , m_partSizes {}
    , m_partOffsets {}
    , m_partCount(0)
    , m_currentPart(0)
    , m_first(0)
    , m_last(0)
    , m_lastReadOnly(0)
    , m_slotSize(0)
    , m_storage(nullptr)
    , m_storeUndo {}
    , m_recallUndo {}
    , m_clearUndo {}
    , m_edit {}
    , m_validBits(nullptr)
    , m_recallInProgress(0)
    , m_entryBeingRecalled(0)
    , m_crossVariant(0)
{
}

// Works after a failed Init too: blocks that were never obtained are null and are skipped. Blocks
// from the mixer memory go back through Free, while the offset arrays came from new[] and need
// delete[].
CLibraryBase::~CLibraryBase()
{
    uint8_t* const blocks[] = { m_storage, m_storeUndo.buffers[0], m_recallUndo.buffers[0],
        m_recallUndo.buffers[1], m_clearUndo.buffers[0], m_edit.clipboard, m_edit.undoBuffer,
        m_edit.map, m_workImage, m_validBits, m_extraBuffer };
    for (uint8_t* block : blocks) {
        if (block)
            m_memory->Free(block);
    }
    for (uint32_t*& offsets : m_partOffsets) {
        delete[] offsets;
        offsets = nullptr;
    }
}

// The part records follow the library head one after another. The part number is not checked, so
// callers keep it below m_partCount; part 0 is the first record after the head.
const uint32_t* CLibraryBase::PartRecord(uint32_t part) const
{
    return m_libraryRecord + kLibraryHeadWords + part * kCollectionRecordWords;
}

// Reads the geometry, lays out every part, allocates the buffers and only then marks the library
// as initialised. Each step uses results of the one before: the slot size comes from the layouts,
// and the buffer sizes come from the slot size.
MemResult CLibraryBase::Init(CMixerMemory* memory, const uint32_t* record, uint32_t id)
{
    // 1.
    m_memory = memory;
    m_index = uint16_t(id);
    m_libraryRecord = record;
    if (!record)
        return kMemNotAvailable;
    // Each word packs two 16-bit numbers. A first word of 0x00010063 means entries 1 to 99; a
    // second word of 0x00000002 means last read-only entry 0 and two parts.
    m_last = uint16_t(record[0] & 0xFFFFu);
    m_first = uint16_t(record[0] >> 16);
    m_partCount = uint16_t(record[1] & 0xFFFFu);
    m_lastReadOnly = uint16_t(record[1] >> 16);
    // The part count must fit the fixed arrays m_partSizes and m_partOffsets, and the last entry
    // must survive masking with kLibEntryMask. The order of first, last and last read-only keeps
    // the later unsigned subtractions from wrapping. With the part count back at 0, SelectPart
    // refuses every part.
    if (m_partCount == 0 || m_partCount > kMaxParts || m_last > kLibEntryMask
        || m_lastReadOnly > m_last || m_first > m_last) {
        m_partCount = 0;
        return kMemFormat;
    }
    m_currentPart = 0;
    m_description = PartRecord(0);

    // 2.
    SelectFilter();

    // 3-4. Every part's content lists must name values of this memory.
    m_slotSize = 0;
    // The content list helpers take no part number, so m_description is moved to each part in turn
    // before they are called.
    for (uint32_t part = 0; part < m_partCount; ++part) {
        m_description = PartRecord(part);
        const MemResult lists = CheckContentLists();
        if (lists != kMemOK)
            return lists;
        const uint32_t* list = GetContentList();
        const uint32_t items = ContentItemCount(list);
        // Freeing the earlier array first lets Init run again without leaking it. An empty list
        // still gets one element.
        delete[] m_partOffsets[part];
        m_partOffsets[part] = new (std::nothrow) uint32_t[items ? items : 1] {};
        if (!m_partOffsets[part])
            return kMemNotEnoughMemory;
        m_partSizes[part] = ComputeLayout(list, m_partOffsets[part]);
        // The smallest usable image is a header followed by the 4-byte checksum word.
        if (m_partSizes[part] < kImageHeaderBytes + 4)
            return kMemFormat;
        // All writable slots share the size of the largest part, so any slot can take any part's
        // image: parts of 200 and 320 bytes give slots of 320.
        if (m_partSizes[part] > m_slotSize)
            m_slotSize = m_partSizes[part];
    }

    // 5. The working image holds any part's image and any content version of the first part.
    SelectPart(0);
    // The loop leaves the description on the last part, so part 0 has to be selected before the
    // maximum image size is asked for.
    m_workImageSize = GetMaxImageSize() > m_slotSize ? GetMaxImageSize() : m_slotSize;

    // 6.
    const MemResult allocated = Allocate();
    // Blocks obtained before the failure stay in their members until the destructor frees them,
    // and m_initialised is not set.
    if (allocated != kMemOK)
        return allocated;

    // 7.
    SetStatus(kLibUndoStatus, 0, kMaskAllClasses);
    SetStatus(kLibEditUndoStatus, 0, kMaskAllClasses);
    // Set last, because the entry operations use this flag to refuse work until geometry, storage
    // and valid bits all exist.
    m_initialised = 1;
    return kMemOK;
}

MemResult CLibraryBase::AllocateBuffers()
{
    return Allocate();
}

// The flags of the selected part, part 0 when called from Init, decide which optional buffers
// exist. Slot size and working image size must already be known.
MemResult CLibraryBase::Allocate()
{
    const uint32_t flags = PartFlags();
    // Rounded up to whole 32-bit words: a slot of 322 bytes needs 81 words, which is 324 bytes.
    const uint32_t slotWords = (m_slotSize + 3) / 4;
    auto buffer = [&](uint32_t words, uint32_t unit, uint32_t category) {
        return static_cast<uint8_t*>(m_memory->Allocate(words, unit, category));
    };
    // One failed block makes the whole result fail, but the remaining requests still run, so the
    // outcome is judged once at the end.
    bool complete = true;
    auto need = [&](uint8_t* block) {
        complete = complete && block != nullptr;
        return block;
    };

    // Only entries above the last read-only one need storage: last 99 and last read-only 0 give 99
    // slots. When the whole list is read-only, no block is requested and m_storage stays null.
    if (const uint32_t slots = uint32_t(m_last - m_lastReadOnly)) {
        const uint32_t category
            = (flags & kLibFlagScene) ? kCategorySceneLibrary : kCategoryLibrary;
        m_storage = need(buffer(slots * slotWords, kUnit32, category));
    }
    if (flags & kLibFlagStoreUndo) {
        m_storeUndo.buffers[0] = need(buffer(slotWords, kUnit32, kCategoryExtraBuffers));
        m_storeUndo.index = 0;
        SetStatus(kLibStoreUndoNum, 0, kMaskAllClasses);
    }
    if (flags & kLibFlagRecallUndo) {
        m_recallUndo.buffers[0] = need(buffer(slotWords, kUnit32, kCategoryExtraBuffers));
        m_recallUndo.buffers[1] = need(buffer(slotWords, kUnit32, kCategoryExtraBuffers));
        m_recallUndo.index = 0;
        SetStatus(kLibRecallUndoNum, 0, kMaskAllClasses);
        SetStatus(kLibRecallUndoVariant, 0, kMaskAllClasses);
        SetStatus(kLibRecallUndoCh, 0, kMaskAllClasses);
    }
    if (flags & kLibFlagClearUndo) {
        m_clearUndo.buffers[0] = need(buffer(slotWords, kUnit32, kCategoryExtraBuffers));
        m_clearUndo.index = 0;
        SetStatus(kLibClearUndoNum, 0, kMaskAllClasses);
    }
    // The index map covers the list positions 0 to last: it needs a list that starts at 0.
    if ((flags & kLibFlagListEdit) && m_first == 0) {
        m_edit.map = need(buffer(uint32_t(m_last - m_first + 1), kUnit16, kCategoryLibraryWork));
        m_edit.clipboard = need(buffer(slotWords, kUnit32, kCategoryExtraBuffers));
        m_edit.undoBuffer = need(buffer(slotWords, kUnit32, kCategoryExtraBuffers));
        // Skipped once any block has failed, so the map is never reset while its pointer is null.
        if (complete)
            ResetEditMap();
        SetStatus(kLibEditUndoNum, 0, kMaskAllClasses);
    }
    m_workImage = need(buffer((m_workImageSize + 3) / 4, kUnit32, kCategoryExtraBuffers));
    // One bit for each number from 0 to last, rounded up to bytes: last 99 needs 100 bits, so 13
    // bytes. The count starts at 0 even when the first entry is higher, because the bits are
    // indexed by entry number directly.
    const uint32_t validBytes = (uint32_t(m_last) + 1 + 7) / 8;
    m_validBits = need(buffer(validBytes, kUnitByte, kCategoryExtraBuffers));
    if (m_validBits)
        std::memset(m_validBits, 0, validBytes);
    if (const uint32_t extra = GetExtraBufferSize()) {
        m_extraBuffer = need(buffer((extra + 3) / 4, kUnit32, kCategoryExtraBuffers));
        if (m_extraBuffer)
            std::memset(m_extraBuffer, 0, extra);
    }
    // A missing block is refused here, so no operation ever meets one.
    return complete ? kMemOK : kMemNotEnoughMemory;
}

// ---------------------------------------------------------------------------------------------
// Geometry

uint32_t CLibraryBase::PartFlags() const
{
    // The flags are the top byte of word 5 of the selected part's record, so they can change with
    // SelectPart. Without a description no flag is set.
    return m_description ? (m_description[5] >> 24) : 0;
}

uint32_t CLibraryBase::GetLibraryFlags() const
{
    return PartFlags();
}

// Moves the description and both size members together, so they always speak of the same part. The
// choice is shared state that lasts after the call: flags, factory addresses and the current part
// size all follow it. An unknown part leaves the earlier choice in place.
MemResult CLibraryBase::SelectPart(uint32_t part)
{
    if (part >= m_partCount)
        return kMemOutOfRange;
    m_currentPart = uint16_t(part);
    m_description = PartRecord(part);
    m_imageSize = m_partSizes[part];
    m_imageSizes = &m_partSizes[part];
    return kMemOK;
}

void CLibraryBase::SelectVariant(uint32_t part)
{
    SelectPart(part);
}

uint32_t CLibraryBase::GetVariantCount() const
{
    return m_partCount;
}

uint16_t CLibraryBase::GetPartCount() const
{
    return m_partCount;
}

uint16_t CLibraryBase::GetCurrentPart() const
{
    return m_currentPart;
}

uint32_t CLibraryBase::GetPartSize(uint32_t part) const
{
    return part < m_partCount ? m_partSizes[part] : 0;
}

// This is the size of a slot, not of the selected part's image; GetPartSize gives the latter.
uint32_t CLibraryBase::GetImageSize() const
{
    return m_slotSize;
}

uint16_t CLibraryBase::GetFirstEntry() const
{
    return m_first;
}

uint16_t CLibraryBase::GetLastEntry() const
{
    return m_last;
}

uint16_t CLibraryBase::GetLastPresetEntry() const
{
    return m_lastReadOnly;
}

// Counts from the first entry, so first 1 with last read-only 0 gives no presets, while first 0
// with last read-only 0 gives one.
uint16_t CLibraryBase::GetPresetCount() const
{
    return uint16_t(m_lastReadOnly - m_first + 1);
}

uint16_t CLibraryBase::GetEntryCount() const
{
    return uint16_t(m_last - m_first + 1);
}

// The size follows the image's own variant byte, not the selected part. An unknown variant gives
// 0, which the checksum methods take as a refusal.
uint32_t CLibraryBase::SizeOfVariant(const uint8_t* image) const
{
    const uint8_t variant = image[kImageVariantOffset];
    return variant < m_partCount ? m_partSizes[variant] : 0;
}

// ---------------------------------------------------------------------------------------------
// Status, events, permissions

int32_t CLibraryBase::GetStatus(uint32_t parameter) const
{
    // A missing status element reads as 0, so callers cannot tell it from a stored 0.
    const CElement* status = m_memory->GetElement(kBackupLibrary);
    return status ? status->GetValue(m_index, parameter) : 0;
}

void CLibraryBase::SetStatus(uint32_t parameter, int32_t value, uint32_t mask, uint32_t mode)
{
    if (CElement* status = m_memory->GetElement(kBackupLibrary))
        status->SetValue(m_index, parameter, value, mask, mode);
}

void CLibraryBase::SetEffectLast(uint32_t rack, uint32_t entry, uint32_t mask)
{
    if (CElement* last = m_memory->GetElement(kBackupEffectLibrary))
        last->SetValue(rack, kEffectLibLast, int32_t(entry), mask, 2);
}

// The library's index always comes first, and the count includes it: SetProtect passes 3 for
// index, entry and the on/off value.
void CLibraryBase::SendLibraryEvent(uint32_t event, uint32_t mask, uint32_t a, uint32_t b,
    uint32_t c, uint32_t d, uint32_t e, uint32_t count)
{
    const uint32_t data[6] = { m_index, a, b, c, d, e };
    m_memory->SendEvent(event, mask, data, count);
}

bool CLibraryBase::IsLocked(uint32_t key, uint32_t sceneKey, uint32_t libraryKey) const
{
    return IsOperationLocked(key, sceneKey, libraryKey);
}

// ---------------------------------------------------------------------------------------------
// Entries

bool CLibraryBase::IsReadOnly(uint32_t entry) const
{
    // Entry 0 is read-only in every library, even one whose first entry is 1, because the last
    // read-only number is at least 0.
    return entry <= m_lastReadOnly;
}

bool CLibraryBase::IsPresetEntry(uint32_t entryWord) const
{
    // Takes an entry word, whose bits above the entry number are masked off before the comparison.
    return (entryWord & kLibEntryMask) <= m_lastReadOnly;
}

// Turns a list position into a physical slot number. Only writable positions go through the edit
// map; read-only and out-of-range numbers come back unchanged, so the range check stays with the
// caller. Methods with a `physical` parameter expect the result and must not map it again.
uint32_t CLibraryBase::MapEntry(uint32_t entry) const
{
    if (HasListEditing() && entry > m_lastReadOnly && entry <= m_last)
        return MapSlot(entry);
    return entry;
}

// Storage holds no read-only entries, so its first slot is the one after them: with last read-only
// 9, entry 10 has index 0 and entry 12 has index 2.
uint16_t CLibraryBase::GetStorageIndex(uint32_t physical) const
{
    MEM_ASSERT(kSource, physical > m_lastReadOnly);
    if (physical <= m_lastReadOnly)
        return 0;
    return uint16_t(physical - m_lastReadOnly - 1);
}

// Factory images are packed at the selected part's size, while writable slots lie m_slotSize bytes
// apart. With last read-only 9 and slots of 320 bytes, entry 12 starts at byte 640 of the storage.
// For a read-only entry the result therefore depends on which part is selected.
MemResult CLibraryBase::GetEntryAddress(uint32_t physical, uint8_t** address) const
{
    const uint32_t index = m_description ? (m_description[2] >> 16) : 0;
    const auto* initial
        = static_cast<const uint8_t* const*>(m_memory->GetDescSet().word[kDescInitialData]);
    // Index 0 in the description means that the part has no factory data; an index beyond the
    // table is treated the same way.
    const uint8_t* factory = index && index < kInitialDataCount ? initial[index] : nullptr;
    if (physical <= m_lastReadOnly) {
        *address = factory ? const_cast<uint8_t*>(factory) + physical * CurrentPartSize() : nullptr;
        return factory ? kMemOK : kMemNotAvailable;
    }
    // On these failures the address may still point at the first factory image, so callers have to
    // go by the result code and not by a null test.
    if (!m_storage || physical > m_last) {
        *address = const_cast<uint8_t*>(factory);
        return physical > m_last ? kMemOutOfRange : kMemNotAvailable;
    }
    *address = m_storage + uint32_t(GetStorageIndex(physical)) * m_slotSize;
    return kMemOK;
}

MemResult CLibraryBase::GetListEntryAddress(uint32_t entry, uint8_t** address) const
{
    if (entry > m_last) {
        *address = nullptr;
        return kMemOutOfRange;
    }
    return GetEntryAddress(MapEntry(entry), address);
}

// Gives null on any failure, but does not look at the valid bit: the pointer may lead to an empty
// slot.
uint8_t* CLibraryBase::GetEntryImagePointer(uint32_t entry) const
{
    uint8_t* address = nullptr;
    if (!m_initialised || entry > m_last || GetListEntryAddress(entry, &address) != kMemOK)
        return nullptr;
    return address;
}

// The bits belong to physical slots, so they stay with their images when the list order changes.
// Read-only entries count as valid without a look at the map. Physical slot 10 is bit 2 of byte 1.
bool CLibraryBase::GetValidBit(uint32_t entry) const
{
    if (entry > m_last || !m_validBits)
        return false;
    if (entry <= m_lastReadOnly)
        return true;
    const uint32_t physical = MapEntry(entry);
    return (m_validBits[physical >> 3] >> (physical & 7)) & 1;
}

void CLibraryBase::SetValidBit(uint32_t entry, bool on)
{
    if (entry > m_last || !m_validBits)
        return;
    const uint32_t physical = MapEntry(entry);
    const uint8_t bit = uint8_t(1u << (physical & 7));
    m_validBits[physical >> 3]
        = on ? (m_validBits[physical >> 3] | bit) : (m_validBits[physical >> 3] & uint8_t(~bit));
}

void CLibraryBase::ResetValidBits()
{
    for (uint32_t entry = 0; entry <= m_last; ++entry)
        SetValidBit(entry, entry <= m_lastReadOnly);
}

// Runs the deep check on each writable entry, so it reads every image with a usable variant to its
// end. As IsValid refuses before initialisation, calling this too early would mark all writable
// entries empty.
void CLibraryBase::RebuildValidBits()
{
    for (uint32_t entry = 0; entry <= m_last; ++entry)
        SetValidBit(entry, entry <= m_lastReadOnly || IsValid(entry, true));
}

// Searches in list order, not slot order. A full library gives last + 1, which is no entry, so
// callers have to compare the result with the last entry.
uint16_t CLibraryBase::FindFirstFreeEntry() const
{
    for (uint32_t entry = uint32_t(m_lastReadOnly) + 1; entry <= m_last; ++entry) {
        if (!GetValidBit(entry))
            return uint16_t(entry);
    }
    return uint16_t(m_last + 1);
}

bool CLibraryBase::IsValid(uint32_t entry, bool deep)
{
    if (!m_initialised || entry > m_last)
        return false;
    if (!deep)
        return GetValidBit(entry);
    // The image belongs to the part its variant byte names, and its checksum closes that
    // part's image. (Over a longer size the zero padding behind a sound image always passes the
    // checksum, so no other part's size can tell.)
    const uint32_t physical = MapEntry(entry);
    uint8_t* address;
    if (GetEntryAddress(physical, &address) != kMemOK)
        return false;
    // The variant byte picks the size to check. A factory image must also be of the selected part,
    // because its address was worked out with that part's size.
    const uint32_t part = address[kImageVariantOffset];
    if (part >= m_partCount || (physical <= m_lastReadOnly && part != m_currentPart))
        return false;
    return VerifyEntryChecksum(physical, m_partSizes[part]);
}

// An entry whose image cannot be reached counts as unprotected; the callers here check range and
// valid bit first.
bool CLibraryBase::IsEntryProtected(uint32_t entry)
{
    uint8_t attribute = 0;
    return GetEntryAttribute(MapEntry(entry), &attribute) == kMemOK && (attribute & 1);
}

MemResult CLibraryBase::ClearEntry(uint32_t entry)
{
    if (entry <= m_lastReadOnly)
        return kMemReadOnly; // factory data is constant
    const MemResult result = ZeroEntryImage(MapEntry(entry));
    // The bit is cleared even when zeroing fails, so the entry then reads as empty.
    SetValidBit(entry, false);
    return result;
}

MemResult CLibraryBase::ZeroEntryImage(uint32_t physical)
{
    if (physical > m_last)
        return kMemOutOfRange;
    if (physical <= m_lastReadOnly)
        return kMemNotAvailable;
    uint8_t* address;
    const MemResult located = GetEntryAddress(physical, &address);
    if (located != kMemOK)
        return located;
    ClearBytes(address, m_slotSize);
    return kMemOK;
}

// Takes physical slot numbers and copies the image with its checksum unchanged. The destination's
// valid bit is left as it was.
MemResult CLibraryBase::CopyEntryImage(uint32_t source, uint32_t destination)
{
    if (source > m_last || destination > m_last || destination <= m_lastReadOnly)
        return kMemOutOfRange;
    uint8_t *from, *to;
    MemResult located = GetEntryAddress(source, &from);
    if (located == kMemOK)
        located = GetEntryAddress(destination, &to);
    if (located != kMemOK)
        return located;
    // A factory image is only the current part's image long.
    const uint32_t bytes = source <= m_lastReadOnly ? CurrentPartSize() : m_slotSize;
    // With a factory image of 200 bytes and slots of 320, 200 bytes are copied and the last 120
    // zeroed, so nothing of the old image remains. The memmove allows source and destination to be
    // the same slot.
    std::memmove(to, from, bytes);
    std::memset(to + bytes, 0, m_slotSize - bytes);
    return kMemOK;
}

MemResult CLibraryBase::StoredImage(uint32_t entry, uint8_t** address) const
{
    if (!m_initialised)
        return kMemNotAvailable;
    if (entry > m_last)
        return kMemOutOfRange;
    // An entry without its valid bit is reported as a checksum failure, not as a range or
    // availability error.
    if (!GetValidBit(entry))
        return kMemChecksum;
    return GetListEntryAddress(entry, address);
}

MemResult CLibraryBase::GetEntryVariant(uint32_t entry, uint16_t* variant) const
{
    uint8_t* address;
    const MemResult located = StoredImage(entry, &address);
    if (located == kMemOK)
        *variant = address[kImageVariantOffset];
    return located;
}

uint8_t CLibraryBase::GetRecallState(uint16_t* entryWord) const
{
    if (entryWord)
        *entryWord = m_entryBeingRecalled;
    return m_recallInProgress;
}

// ---------------------------------------------------------------------------------------------
// Titles and protection

MemResult CLibraryBase::GetTitle(uint32_t entry, char* out)
{
    if (!m_initialised)
        return kMemNotAvailable;
    if (entry == kLibCurrentMemory)
        return GetCurrentTitle(out);
    if (entry > m_last)
        return kMemOutOfRange;
    // This library's reserved entries are answered before any address is looked up. The text is
    // exactly 16 characters, and the extra byte copies its terminator.
    if (m_index == kEffectLibrary && entry >= kReservedEffectFirst
        && entry <= kReservedEffectLast) {
        std::memcpy(out, "Reserved        ", kLibTitleBytes + 1);
        return kMemOK;
    }
    uint8_t* address;
    const MemResult located = GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    return GetImageTitle(entry, out, address);
}

// An empty entry gives 16 blanks instead of whatever its slot holds. The output buffer needs 17
// bytes, one for the terminator.
MemResult CLibraryBase::GetImageTitle(uint32_t entry, char* out, const uint8_t* address) const
{
    if (GetValidBit(entry))
        std::memcpy(out, address, kLibTitleBytes);
    else
        std::memset(out, ' ', kLibTitleBytes);
    out[kLibTitleBytes] = 0;
    return kMemOK;
}

MemResult CLibraryBase::SetTitle(uint32_t entry, const char* title, uint32_t mask, uint32_t key)
{
    // 1.
    if (!m_initialised)
        return kMemNotAvailable;
    if (IsLocked(key, kKeyStoreScene, kKeyStoreLibrary))
        return kMemUserLevelRefused;
    // 2.
    if (entry == kLibCurrentMemory) {
        SetCurrentTitle(title, mask, 0);
        return kMemOK;
    }
    // 3.
    if (entry > m_last)
        return kMemOutOfRange;
    if (entry <= m_lastReadOnly)
        return kMemReadOnly;
    // 4.
    if (!GetValidBit(entry))
        return kMemNotAvailable;
    // Tested only after the valid bit, since the protection mark of an empty slot means nothing.
    if (IsEntryProtected(entry))
        return kMemProtected;
    uint8_t* address;
    const MemResult located = GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    return SetImageTitle(entry, title, address, mask);
}

// The title is the first 16 bytes of the image, so the checksum has to be renewed after the copy.
// The event goes out even when that renewal reports an error.
MemResult CLibraryBase::SetImageTitle(
    uint32_t entry, const char* title, uint8_t* address, uint32_t mask)
{
    CopyTitle(address, title);
    const MemResult result = UpdateEntryChecksum(entry);
    SendLibraryEvent(5, mask, entry);
    return result;
}

MemResult CLibraryBase::GetCurrentTitle(char* out) const
{
    const CElement* header = m_memory->GetElement(kBackupLibraryTitle);
    if (!header)
        return kMemNotAvailable;
    return header->GetChannelBytes(m_index, kTitle1, kTitle1 + 3, reinterpret_cast<uint8_t*>(out));
}

// The title fills four consecutive parameters from kTitle1. Padding it to 16 characters first
// makes a short title overwrite the whole of a longer one.
MemResult CLibraryBase::SetCurrentTitle(const char* title, uint32_t mask, uint32_t mode)
{
    CElement* header = m_memory->GetElement(kBackupLibraryTitle);
    if (!header)
        return kMemNotAvailable;
    uint8_t text[kLibTitleBytes];
    CopyTitle(text, title);
    return header->SetChannelBytes(m_index, kTitle1, kTitle1 + 3, text, mask, mode);
}

// Writes straight to the first slot of the storage, without the edit map, a valid bit or an event.
MemResult CLibraryBase::SetFirstSlotTitle(const char* title, uint32_t)
{
    if (!m_storage)
        return kMemNotAvailable;
    CopyTitle(m_storage, title);
    SetBufferChecksum(m_storage);
    return kMemOK;
}

// Needs 5 bytes of output. Entry 42 gives "042."; only the last three digits are kept, so 1234
// would give "234.".
MemResult CLibraryBase::GetEntryNumberText(uint32_t entry, char* out) const
{
    // Three digits and a period.
    out[0] = char('0' + (entry / 100) % 10);
    out[1] = char('0' + (entry / 10) % 10);
    out[2] = char('0' + entry % 10);
    out[3] = '.';
    out[4] = 0;
    return kMemOK;
}

MemResult CLibraryBase::SetProtect(uint32_t entry, bool on, uint32_t mask, uint32_t key)
{
    if (!m_initialised)
        return kMemNotAvailable;
    if (entry > m_last)
        return kMemOutOfRange;
    if (!GetValidBit(entry))
        return kMemNotAvailable;
    if (entry <= m_lastReadOnly)
        return kMemReadOnly;
    if (IsLocked(key, kKeyStoreScene, kKeyStoreLibrary))
        return kMemUserLevelRefused;
    // The attribute setter works on physical slots, hence the mapping here, while the event
    // carries the list position.
    const MemResult result = SetEntryAttribute(MapEntry(entry), on ? 1 : 0);
    SendLibraryEvent(7, mask, entry, on ? 1 : 0, 0, 0, 0, 3);
    return result;
}

bool CLibraryBase::GetProtect(uint32_t entry)
{
    if (!m_initialised)
        return false;
    // A number beyond the list is reported as protected, but an empty entry as unprotected.
    if (entry > m_last)
        return true;
    return GetValidBit(entry) && IsEntryProtected(entry);
}

// ---------------------------------------------------------------------------------------------
// Image header fields

uint16_t CLibraryBase::GetImageVersion(const uint8_t* image) const
{
    return ReadBigEndian16(image + kImageVersionOffset);
}

void CLibraryBase::SetImageVersion(uint8_t* image, uint16_t version) const
{
    WriteBigEndian16(image + kImageVersionOffset, version);
}

uint8_t CLibraryBase::GetImageAttribute(const uint8_t* image) const
{
    return image[kImageAttributeOffset] & 1;
}

void CLibraryBase::SetImageAttribute(uint8_t* image, uint8_t attribute) const
{
    // The other seven bits of the byte are kept: 0x06 with attribute 1 becomes 0x07.
    image[kImageAttributeOffset] = uint8_t((image[kImageAttributeOffset] & ~1u) | (attribute & 1));
}

MemResult CLibraryBase::GetEntryVersion(uint32_t physical, uint16_t* version) const
{
    if (physical > m_last)
        return kMemOutOfRange;
    uint8_t* address;
    const MemResult located = GetEntryAddress(physical, &address);
    if (located == kMemOK)
        *version = GetImageVersion(address);
    return located;
}

MemResult CLibraryBase::GetEntryAttribute(uint32_t physical, uint8_t* attribute) const
{
    if (physical > m_last)
        return kMemOutOfRange;
    uint8_t* address;
    const MemResult located = GetEntryAddress(physical, &address);
    if (located == kMemOK)
        *attribute = GetImageAttribute(address);
    return located;
}

// The header setters rewrite the checksum over the size of the entry's own part (its variant),
// where the checksum word of that image lies.
MemResult CLibraryBase::WritableEntry(uint32_t physical, uint8_t** address) const
{
    if (physical > m_last)
        return kMemOutOfRange;
    // GetEntryAddress hands out factory images through a const_cast, so this test is what keeps
    // the header setters from writing to constant data.
    if (physical <= m_lastReadOnly)
        return kMemReadOnly;
    return GetEntryAddress(physical, address);
}

MemResult CLibraryBase::SetEntryVersion(uint32_t physical, uint16_t version)
{
    uint8_t* address;
    const MemResult located = WritableEntry(physical, &address);
    if (located != kMemOK)
        return located;
    SetImageVersion(address, version);
    SetBufferChecksum(address);
    return kMemOK;
}

MemResult CLibraryBase::SetEntryAttribute(uint32_t physical, uint8_t attribute)
{
    uint8_t* address;
    const MemResult located = WritableEntry(physical, &address);
    if (located != kMemOK)
        return located;
    SetImageAttribute(address, attribute);
    SetBufferChecksum(address);
    return kMemOK;
}

// ---------------------------------------------------------------------------------------------
// Checksums

uint32_t CLibraryBase::ComputeImageChecksum(
    uint32_t entry, const uint8_t* address, uint32_t offset, uint32_t size) const
{
    if (entry > m_last || !address || size < offset + 4)
        return 0;
    // The member hides the free function of the same name, so the :: is needed to reach it. The
    // test above makes sure that at least the checksum word follows the offset.
    return ::ComputeImageChecksum(address + offset, size - offset);
}

void CLibraryBase::WriteImageChecksum(
    uint32_t, uint32_t checksum, uint8_t* address, uint32_t size) const
{
    // The checksum is the last whole 32-bit word of the size: for 322 bytes it lies at offset 316.
    // It is stored in the host's byte order, unlike the big-endian version field, and memcpy
    // removes any need for alignment.
    if (address && size >= 4)
        std::memcpy(address + (size & ~3u) - 4, &checksum, 4);
}

uint32_t CLibraryBase::ReadImageChecksum(
    uint32_t entry, const uint8_t* address, uint32_t size) const
{
    uint32_t checksum = 0;
    if (entry <= m_last && address && size >= 4)
        std::memcpy(&checksum, address + (size & ~3u) - 4, 4);
    return checksum;
}

bool CLibraryBase::VerifyImageChecksum(
    uint32_t entry, const uint8_t* address, uint32_t offset, uint32_t size) const
{
    // These cases must be refused here: for a bad entry or null address both the computed and the
    // stored value come back as 0 and would compare equal.
    if (entry > m_last || !address || size < offset + 4)
        return false;
    return ComputeImageChecksum(entry, address, offset, size)
        == ReadImageChecksum(entry, address, size);
}

uint32_t CLibraryBase::ComputeEntryChecksum(uint32_t physical, uint32_t size) const
{
    uint8_t* address;
    if (GetEntryAddress(physical, &address) != kMemOK)
        return 0;
    return ComputeImageChecksum(physical, address, 0, size);
}

uint32_t CLibraryBase::ReadEntryChecksum(uint32_t physical, uint32_t size) const
{
    uint8_t* address;
    if (GetEntryAddress(physical, &address) != kMemOK)
        return 0;
    return ReadImageChecksum(physical, address, size);
}

bool CLibraryBase::VerifyEntryChecksum(uint32_t physical, uint32_t size) const
{
    uint8_t* address;
    if (size > m_slotSize || GetEntryAddress(physical, &address) != kMemOK)
        return false;
    return VerifyImageChecksum(physical, address, 0, size);
}

void CLibraryBase::WriteEntryChecksum(uint32_t physical, uint32_t checksum, uint32_t size)
{
    uint8_t* address;
    // Factory entries, sizes beyond a slot and unreachable entries are skipped silently; there is
    // no result to tell the caller.
    if (physical <= m_lastReadOnly || size > m_slotSize
        || GetEntryAddress(physical, &address) != kMemOK)
        return;
    WriteImageChecksum(physical, checksum, address, size);
}

// Unlike the entry checksum methods above, this one takes a list position and maps it. Read-only
// entries succeed without a write, and a variant byte that names no part is refused.
MemResult CLibraryBase::UpdateEntryChecksum(uint32_t entry)
{
    if (entry <= m_lastReadOnly)
        return kMemOK;
    uint8_t* address;
    const MemResult located = GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    if (SizeOfVariant(address) == 0)
        return kMemOutOfRange;
    SetBufferChecksum(address);
    return kMemOK;
}

// Takes the size from the image's own variant, so it is right whichever part is selected. A null
// image or unknown variant leaves everything unwritten.
void CLibraryBase::SetBufferChecksum(uint8_t* image) const
{
    const uint32_t size = image ? SizeOfVariant(image) : 0;
    if (size)
        WriteChecksum(image, size);
}

bool CLibraryBase::VerifyBufferChecksum(const uint8_t* image) const
{
    const uint32_t size = image ? SizeOfVariant(image) : 0;
    return size && ChecksumMatches(image, size);
}

// ---------------------------------------------------------------------------------------------
// Whole entries

MemResult CLibraryBase::ReadEntry(uint32_t entry, uint8_t* destination, uint32_t size, uint32_t)
{
    if (!m_initialised)
        return kMemNotAvailable;
    if (entry > m_last)
        return kMemOutOfRange;
    // The buffer must hold a full slot even if the selected part is smaller, because the rest is
    // filled with zeros.
    if (size < m_slotSize || !destination)
        return kMemNotEnoughBuffer;
    uint8_t* address;
    const MemResult located = GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    // The length comes from the selected part, not from the entry's variant byte, so the matching
    // part has to be selected first, as ReadEntryPart does. The valid bit is not tested.
    std::memcpy(destination, address, CurrentPartSize());
    std::memset(destination + CurrentPartSize(), 0, m_slotSize - CurrentPartSize());
    return kMemOK;
}

// On entry `size` holds the buffer's capacity; on success, if asked for, it becomes the slot size.
// The part stays selected afterwards, even when the read fails.
MemResult CLibraryBase::ReadEntryPart(
    uint32_t part, uint32_t entry, uint8_t* destination, uint32_t* size, bool setSize)
{
    if (part >= m_partCount)
        return kMemOutOfRange;
    SelectPart(part);
    const MemResult result = ReadEntry(entry, destination, *size, 0);
    if (result == kMemOK && setSize)
        *size = m_slotSize;
    return result;
}

// An image from outside (a file, a dump, an undo buffer): it belongs to the part its variant
// byte names, its checksum lies at the end of that part's image, its content version must be
// known, and in the version in use it comes in the library's slot size. On success the part is
// selected and the image, converted where needed, fills `destination` (slot size bytes).
MemResult CLibraryBase::ImportImage(const uint8_t* source, uint32_t size, uint8_t* destination)
{
    if (!source || !destination)
        return kMemNotAvailable;
    // Has to come before any header field is read, so that the variant and version bytes lie
    // inside the source.
    if (size < kImageHeaderBytes + 4)
        return kMemDataSize;
    const uint32_t part = source[kImageVariantOffset];
    if (part >= m_partCount)
        return kMemDifferentKind;
    // Selected before the remaining checks, which depend on the part's description. An image
    // refused further down therefore still leaves its part selected.
    SelectPart(part);
    const uint16_t version = GetImageVersion(source);
    // An unknown version must stop here, because the version is used below as an index into the
    // conversion table.
    if (!GetContentList(version))
        return kMemVersion;
    const uint32_t partSize = CurrentPartSize();
    if (version != VersionInUse()) {
        const auto* table = static_cast<const TContentVersion* const*>(
            m_memory->GetDescSet().word[kDescContents]);
        const TContentConversionProc conversion
            = table[m_description[1] & 0xFFFFu][version].conversion;
        if (!conversion)
            return kMemVersion;
        // An image in another version may differ in length from the current layout, so its
        // checksum is sought at the end of the size given, not of the part size.
        if (!ChecksumMatches(source, size))
            return kMemChecksum;
        // Converting into the working image keeps the destination untouched if the conversion
        // fails. Zeroing it first leaves no bytes of an earlier image behind.
        std::memset(m_workImage, 0, m_workImageSize);
        const MemResult converted = conversion(source, size, m_workImage, m_workImageSize);
        if (converted != kMemOK)
            return converted;
        // The working image is at least one slot long, as Init takes the larger of the two sizes,
        // so a full slot can be copied from it.
        std::memmove(destination, m_workImage, m_slotSize);
        m_converted = 1;
        return kMemOK;
    }
    if (size != m_slotSize)
        return kMemDataSize;
    // The size is that of a slot, but the checksum closes the part's own image: with a part of 200
    // bytes in a slot of 320 it lies at byte 196, and the 120 bytes behind it are not covered.
    // They are dropped and replaced by zeros below.
    if (!ChecksumMatches(source, partSize))
        return kMemChecksum;
    std::memmove(destination, source, partSize);
    std::memset(destination + partSize, 0, m_slotSize - partSize);
    m_converted = 0;
    return kMemOK;
}

// Replaces a whole entry with an outside image. `force` overrides only the entry's own protection;
// read-only entries and locked operations are refused regardless.
MemResult CLibraryBase::WriteEntry(
    uint32_t entry, const uint8_t* source, uint32_t size, uint32_t mask, bool force, uint32_t key)
{
    // 1.
    if (!m_initialised)
        return kMemNotAvailable;
    if (entry > m_last)
        return kMemOutOfRange;
    if (entry <= m_lastReadOnly)
        return kMemReadOnly;
    // 2.
    if (IsLocked(key, kKeyWriteScene, kKeyWriteLibrary))
        return kMemUserLevelRefused;
    // 3.
    if (!force && GetValidBit(entry) && IsEntryProtected(entry))
        return kMemProtected;
    // 4.
    uint8_t* address;
    const MemResult located = GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    // 5. Every check comes before the entry is touched.
    const MemResult imported = ImportImage(source, size, address);
    if (imported != kMemOK)
        return imported;
    // 6.
    SetValidBit(entry, true);
    // Undo data taken before this write no longer fits the new contents. The store undo is dropped
    // for this entry, while the recall and edit undo are cleared outright.
    DropStoreUndoFor(entry);
    ClearRecallUndo();
    ClearEditUndo();
    // 7.
    SendLibraryEvent(2, mask, entry, kLibCurrentMemory, 0, 0, 0, 4);
    return kMemOK;
}

// Points the client base of element 0 at a stored scene for as long as the view lives. Whether the
// entry could be reached is kept in m_result, so check that before reading through the view.
CSceneView::CSceneView(CMixerMemory* memory, uint32_t entry)
    : m_any(memory->GetElement(0))
{
    m_result = m_any->SetClientBaseToSceneEntry(entry);
}

CSceneView::CSceneView(CMixerMemory* memory, uint8_t* image)
    : m_any(memory->GetElement(0))
{
    // The scene data starts after the image header. The view only refers to the caller's image, so
    // that buffer has to outlive it.
    m_any->SetClientBase(image + kImageHeaderBytes, false);
}

CSceneView::~CSceneView()
{
    // Goes back to the main base, not to the base that was set before. Views must therefore not be
    // nested: when an inner one ends, the outer one would be left on the main base.
    m_any->SetClientBase(m_any->GetMainBase(), false);
}
