// Libraries: storing the memory into an entry, recalling an entry into the memory, clearing
// entries, loading and saving images from outside, and the store, recall and clear undo.
#include "mem_lib_base.h"

#include "mem_desc_names.h"
#include "mem_mixer.h"

#include <cstring>
#include <initializer_list>

namespace {

// Values that m_index is compared with below. Each of these libraries departs from the common
// path: scenes suppress edit marks during a recall, the output channel and output EQ libraries
// compare the stored variant with the part, and effects keep a last entry per channel.
enum : uint32_t {
    kSceneLibrary = 0,
    kOutputChannelLibrary = 4,
    kOutputEQLibrary = 6,
    kEffectLibrary = 9,
};

// Effect types that only racks 0 and 2 can run.
bool EffectFitsRack(int32_t type, uint32_t rack)
{
    // Type 18 on rack 1 gives false and on rack 2 gives true; a type other than 18 or 41 passes
    // for every rack number.
    return !((type == 18 || type == 41) && (rack == 1 || rack == 3));
}

// Remembers the current client's notify-suppressed flag, sets it, and puts it back.
class CNotifySuppression {
public:
    // The pointer is used at once, so it must not be null. The old flag is read in the initialiser
    // list, before the body sets it.
    explicit CNotifySuppression(CElement* any)
        : m_any(any)
        , m_was(any->IsNotifySuppressed())
    {
        m_any->SuppressNotify(true);
    }
    // Putting back the old value instead of false lets guards nest: an inner one created while the
    // flag is already set leaves it set for the outer one. It also runs on an early return, so a
    // store that fails to build its image still restores the flag.
    ~CNotifySuppression() { m_any->SuppressNotify(m_was); }
    CNotifySuppression(const CNotifySuppression&) = delete;
    CNotifySuppression& operator=(const CNotifySuppression&) = delete;

private:
    CElement* m_any;
    bool m_was;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Helpers

bool CLibraryBase::HasUndo(uint32_t kind) const
{
    // A kind counts as present only when the part's flag is set and its buffer exists, so callers
    // may use the buffer without a null check. Recall needs both buffers because its undo loads
    // from one while saving the memory to the other.
    const uint32_t flags = PartFlags();
    switch (kind) {
    case kUndoStore:
        return (flags & kLibFlagStoreUndo) && m_storeUndo.buffers[0];
    case kUndoRecall:
        return (flags & kLibFlagRecallUndo) && m_recallUndo.buffers[0] && m_recallUndo.buffers[1];
    case kUndoClear:
        return (flags & kLibFlagClearUndo) && m_clearUndo.buffers[0];
    case kUndoListEdit:
        return HasListEditing();
    default:
        return false;
    }
}

// Runs a procedure chosen by half of a description word. With 0x00030005 in the word, high picks
// index 3 and low picks index 5 of the table. The table comes from the descriptor set and is
// indexed without conversion, so count must match the table named by the same call.
void CLibraryBase::RunProcedure(uint32_t word, bool high, uint32_t table, uint32_t count,
    const TRecallRecord& record, uint32_t mask, uint32_t undo, uint32_t normal)
{
    const uint32_t index = high ? (m_description[word] >> 16) : (m_description[word] & 0xFFFFu);
    // Index 0 means that the library has no procedure for this step, and an index at or past count
    // is ignored too. Neither is reported to the caller.
    if (index < 1 || index >= count)
        return;
    const auto* procs = static_cast<const TPreRecallProc*>(m_memory->GetDescSet().word[table]);
    procs[index](m_memory->GetElements(), &record, mask, undo, normal);
}

// The memory of a channel as an image of the current part: the variant byte names the part
// and the checksum closes the part's image.
MemResult CLibraryBase::BuildPartImage(uint32_t channel, uint8_t* image)
{
    // Works on m_currentPart, so SelectPart must have succeeded before this is called; both the
    // variant byte and the checksummed size come from it.
    const MemResult result = BuildImage(channel, image, true);
    if (result != kMemOK)
        return result;
    // Written before the checksum, because a byte changed afterwards would leave the image
    // disagreeing with it.
    image[kImageVariantOffset] = uint8_t(m_currentPart);
    WriteChecksum(image, CurrentPartSize());
    return kMemOK;
}

MemResult CLibraryBase::LoadImage(
    uint32_t channel, const uint8_t* image, uint32_t mask, uint32_t flag)
{
    return RecallImage(2, channel, mask, flag != 0, image);
}

// Sets channel 0 of the indicator from the input LCR element and channel 1 from the mix LCR
// element. One channel with LCR on is enough for a 1, and the scan stops there; a missing LCR
// element gives 0.
void CLibraryBase::RefreshIndicators(uint32_t mask)
{
    CElement* indicator = m_memory->GetElement(kBackupIndicator);
    if (!indicator)
        return;
    const uint32_t sources[2] = { kInputLCR, kMixLCR };
    for (uint32_t channel = 0; channel < 2; ++channel) {
        const CElement* lcr = m_memory->GetElement(sources[channel]);
        int32_t any = 0;
        for (uint32_t c = 0; lcr && c < lcr->GetChannelCount() && !any; ++c)
            any = lcr->GetValue(c, kLCROn) != 0;
        indicator->SetValue(channel, kIndicator, any, mask, 2);
    }
}

// While the preview key is on, Recall saves no undo image and GetUndoStatus hides the recall bit.
// A missing key element counts as no preview.
static bool InPreview(const CMixerMemory* memory)
{
    const CElement* keys = memory->GetElement(kBackupKeySelect);
    return keys && keys->GetValue(0, kKeySelectPreview) != 0;
}

// ---------------------------------------------------------------------------------------------
// Store

MemResult CLibraryBase::Store(
    uint32_t part, uint32_t channel, uint32_t entryWord, uint32_t mask, uint32_t key)
{
    // 1.
    if (!m_initialised)
        return kMemNotAvailable;
    // 2.
    const uint32_t options = entryWord & kLibOptionMask;
    // The entry marker alone as option is accepted only by the libraries with these three indexes;
    // the plain entry number is split off below.
    if (options == kLibEntryMarker && m_index != 1 && m_index != 2 && m_index != 10)
        return kMemOutOfRange;
    const uint32_t entry = entryWord & kLibEntryMask;
    if (entry > m_last)
        return kMemOutOfRange;
    // 3.
    if (entry <= m_lastReadOnly)
        return kMemReadOnly;
    // Protection counts only for a valid entry, so an empty one can be stored into even if its
    // protect mark is set.
    if (GetValidBit(entry) && IsEntryProtected(entry))
        return kMemProtected;
    if (IsLocked(key, kKeyStoreScene, kKeyStoreLibrary))
        return kMemUserLevelRefused;
    // 4.
    if (SelectPart(part) != kMemOK)
        return kMemOutOfRange;
    uint8_t* address;
    const MemResult located = GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;

    // 5.
    const TRecallRecord record { uint16_t(part), uint16_t(channel), uint16_t(entry), 0, nullptr };
    CElement* any = m_memory->GetElement(0);
    CNotifySuppression suppressed(any);

    // 9-11. The image is built before anything else moves: a store that cannot build its image
    // leaves the entry, its valid bit and the status as they were.
    RunProcedure(3, true, kDescPreStoreProcs, kPreStoreProcCount, record, mask, 0, 0);
    const MemResult built = BuildPartImage(channel, m_workImage);
    if (built != kMemOK)
        return built;

    // 6.
    if (CElement* status = m_memory->GetElement(kBackupLibrary)) {
        // The change is flagged only when the element accepted the entry number.
        if (status->SetValueChecked(m_index, kLibNow, int32_t(entry), kMaskAllClasses, 2) == kMemOK)
            status->SetChanged(m_index, kLibNow, mask);
    }
    // 7.
    if (m_index == kEffectLibrary)
        SetEffectLast(channel, entry, kMaskAllClasses);
    // 8.
    if (HasUndo(kUndoStore)) {
        // The old content has to be copied out before the new image overwrites it. The whole slot
        // is kept, not just the current part's size, since the old image may belong to a part of
        // another size. An empty entry has nothing to bring back, so an older store undo is
        // dropped instead.
        if (GetValidBit(entry)) {
            std::memcpy(m_storeUndo.buffers[0], address, m_slotSize);
            SetStatus(kLibStoreUndoNum, int32_t(entry), mask);
            SetStatus(kLibUndoStatus, GetStatus(kLibUndoStatus) | kUndoStore, mask);
            SendLibraryEvent(4, mask, entry, 0, kUndoStore, 0, 0, 4);
            ClearEditUndo();
        } else {
            ClearStoreUndo();
        }
    }
    // 10-12.
    std::memcpy(address, m_workImage, CurrentPartSize());
    // Zeroes the rest of the slot so that no bytes of a longer earlier image remain: with a slot
    // of 1000 bytes and a part of 800, the last 200 become zero. This relies on the part size
    // never exceeding the slot size.
    std::memset(address + CurrentPartSize(), 0, m_slotSize - CurrentPartSize());
    SetValidBit(entry, true);
    // 13.
    RunProcedure(3, false, kDescPostStoreProcs, kPostStoreProcCount - kPreRecallProcCount, record,
        mask, 0, 0);
    // 14.
    if (uint32_t(GetStatus(kLibLast)) != entry) {
        SetStatus(kLibLast, int32_t(entry), mask);
        ClearRecallUndo();
    }
    // 15.
    SetStatus(kLibEditFlag, 0, mask);
    SetStatus(kLibEditTitleFlag, 0, mask);
    // 16.
    SendLibraryEvent(0, mask, entryWord, part, channel, 0, 0, 4);
    return kMemOK;
}

MemResult CLibraryBase::StoreWithTitle(uint32_t part, uint32_t channel, uint32_t entryWord,
    const char* title, uint32_t mask, uint32_t key)
{
    // The title goes with a store that succeeded: the entry's and the current title.
    const MemResult result = Store(part, channel, entryWord, mask, key);
    if (result == kMemOK) {
        SetCurrentTitle(title, mask, 0);
        // SetTitle takes the bare number, so the option bits are masked off here as Store does for
        // itself.
        SetTitle(entryWord & kLibEntryMask, title, mask, key);
    }
    return result;
}

// Builds the image straight in the entry's own slot, by physical number. It touches no status,
// undo, valid bit or title and sends no event; a caller that needs those must handle them or use
// Store.
MemResult CLibraryBase::SaveMemoryToEntry(uint32_t part, uint32_t channel, uint32_t physical)
{
    if (physical > m_last)
        return kMemOutOfRange;
    if (physical <= m_lastReadOnly)
        return kMemReadOnly;
    if (SelectPart(part) != kMemOK)
        return kMemOutOfRange;
    uint8_t* address;
    const MemResult located = GetEntryAddress(physical, &address);
    if (located != kMemOK)
        return located;
    return BuildPartImage(channel, address);
}

// ---------------------------------------------------------------------------------------------
// Recall

MemResult CLibraryBase::Recall(
    uint32_t part, uint32_t channel, uint32_t entryWord, uint32_t mask, uint32_t, uint32_t key)
{
    // 1.
    if (!m_initialised)
        return kMemNotAvailable;
    if (IsLocked(key, kKeyRecallScene, kKeyRecallLibrary))
        return kMemUserLevelRefused;
    m_crossVariant = 0;

    // 2.
    uint32_t entry = entryWord & kLibEntryMask;
    uint16_t variant = 0;
    bool cross = false;
    // Read-only entries skip this check of the variant; their variant byte is read later from the
    // image itself.
    if (entry > m_lastReadOnly) {
        const MemResult read = GetEntryVariant(entry, &variant);
        if (read != kMemOK)
            return read;
        if (m_index == kOutputChannelLibrary && variant != part)
            return kMemDifferentKind;
        if (m_index == kOutputEQLibrary) {
            if (part > 2)
                return kMemOutOfRange;
            // Variants 0 and 2 are interchangeable, while 1 stands apart. Part 0 with variant 2 is
            // an ordinary recall, part 1 with variant 0 or part 2 with variant 1 is a cross
            // recall, and part 0 with variant 3 is refused as a different kind.
            const bool outer = variant == 0 || variant == 2;
            if (part != variant && !(part != 1 && outer)) {
                if ((part == 1 && outer) || (part != 1 && variant == 1))
                    cross = true;
                else
                    return kMemDifferentKind;
            }
        }
    }

    // 3.
    const uint32_t options = entryWord & kLibOptionMask;
    if (m_index == kSceneLibrary || m_index == kEffectLibrary) {
        // Next and previous search from the last entry and replace the number in entryWord.
        // Effects search from the last entry of their own channel, the others from the library's
        // last entry.
        if (options & (kLibNextEntry | kLibPreviousEntry)) {
            const CElement* effectLast = m_memory->GetElement(kBackupEffectLibrary);
            uint32_t start = uint32_t(GetStatus(kLibLast));
            if (m_index == kEffectLibrary)
                start = effectLast ? uint32_t(effectLast->GetValue(channel, kEffectLibLast)) : 0;
            // Without a last entry there is no place to start from. The check also keeps start - 1
            // below from wrapping around to a huge number.
            if (start == 0)
                return kMemNotAvailable;
            entry = 0;
            if (options & kLibNextEntry) {
                // Takes the first valid entry above start. With last at 3 and only 1, 3 and 7
                // valid, next gives 7 and previous gives 1; there is no wrap from the end to the
                // beginning.
                for (uint32_t e = start + 1; e <= m_last && !entry; ++e)
                    entry = GetValidBit(e) ? e : 0;
                if (!entry)
                    return kMemOutOfRange;
            } else {
                for (uint32_t e = start - 1; e > 0 && !entry; --e)
                    entry = GetValidBit(e) ? e : 0;
                if (!entry)
                    return kMemNotAvailable;
            }
        }
    } else if (options != 0 && options != kLibEntryMarker) {
        return kMemOutOfRange;
    }
    // Also catches plain numbers that were too high, before the number is turned into an address.
    if (entry > m_last)
        return kMemOutOfRange;

    // 4. The entry's data must be sound before anything moves: a cross-variant entry is
    // checked over its own part's size.
    if (SelectPart(part) != kMemOK)
        return kMemOutOfRange;
    uint8_t* address;
    const MemResult located = StoredImage(entry, &address);
    if (located != kMemOK)
        return located;
    // Replaces the value read in step 2, which stayed 0 for read-only entries, so the size check
    // and the record use the variant the image really carries.
    variant = address[kImageVariantOffset];
    // An image of a part of another size does not fit the part (its zero padding would pass
    // the checksum over the longer size).
    if (!cross && GetPartSize(variant) != CurrentPartSize())
        return kMemDifferentKind;
    // A cross entry is measured by the size of the part that wrote it. A size of 0 is refused,
    // because a checksum over no bytes would prove nothing.
    const uint32_t checkedSize = cross ? GetPartSize(variant) : CurrentPartSize();
    if (!checkedSize || !VerifyEntryChecksum(MapEntry(entry), checkedSize))
        return kMemChecksum;

    // 5.
    if (m_index == kEffectLibrary) {
        int32_t type = 0;
        const MemResult read
            = CCollectionBase::GetImageValue(kEffect, kEffectType, 0, &type, address);
        if (read != kMemOK)
            return read;
        // An effect that the rack cannot run still becomes the current and last entry, so a
        // following next or previous moves on from it and does not stop at the same place. The
        // memory is not changed.
        if (!EffectFitsRack(type, channel)) {
            SetEffectLast(channel, entry, 0);
            SetStatus(kLibNow, int32_t(entry), mask, 0);
            SetStatus(kLibLast, int32_t(entry), mask, 0);
            return kMemEffectNotAvailable;
        }
    }

    // 6.
    SendLibraryEvent(29, mask, entry, part, channel, 0, 0, 4);

    // 7.
    m_crossVariant = cross ? 1 : 0;
    // The earlier values are kept and put back at the end, so a recall started inside another one
    // does not wipe out the outer one's state.
    const uint8_t wasRecalling = m_recallInProgress;
    const uint16_t wasRecalled = m_entryBeingRecalled;
    m_recallInProgress = 1;
    m_entryBeingRecalled = uint16_t(entryWord);
    CElement* any = m_memory->GetElement(0);
    const bool wasEditSuppressed = any->IsEditMarkSuppressed();
    // Only scenes do this, so the values written by the copy do not mark the scene as edited. The
    // earlier setting returns after the recall event has gone out.
    if (m_index == kSceneLibrary)
        any->SuppressEditMark(true, false);

    // 8.
    const TRecallRecord record { uint16_t(part), uint16_t(channel), uint16_t(entry), variant,
        nullptr };
    // The class filter narrows only the copy of the data; the status values, procedures and events
    // keep the caller's full mask.
    const uint32_t copyMask = GetClassFilter() & mask;
    MemResult status;
    {
        CNotifySuppression suppressed(any);
        // 9.
        SetStatus(kLibNow, int32_t(entry), mask, 0);
        if (m_index == kEffectLibrary)
            SetEffectLast(channel, entry, 0);
        // 10.
        if (HasUndo(kUndoRecall) && !InPreview(m_memory)) {
            // Must run before the copy, which overwrites the memory, and before kLibLast changes,
            // because the undo number is taken from it. If entry 3 was last and 7 is recalled, the
            // undo number becomes 3. The part and channel are kept with it so that UndoRecall
            // knows where the image belongs.
            SaveRecallUndo(part, channel, false, mask);
            SetStatus(kLibUndoStatus, GetStatus(kLibUndoStatus) | kUndoRecall, mask, 0);
            SetStatus(kLibRecallUndoVariant, int32_t(part), mask, 0);
            SetStatus(kLibRecallUndoCh, int32_t(channel), mask, 0);
        }
        // 11-13.
        RunProcedure(4, true, kDescPreRecallProcs, kPreRecallProcCount, record, mask, 0, 1);
        // Takes a physical number, hence MapEntry. The path goes through LoadEntryImage and
        // LoadImage to RecallImage.
        status = LoadEntryIntoMemory(0, part, channel, MapEntry(entry), copyMask);
        RunProcedure(4, false, kDescPostRecallProcs, kPostRecallProcCount, record, mask, 0, 1);
        // 14.
        char title[kLibTitleBytes + 1];
        // If the title cannot be read, the current title stays as it was.
        if (GetTitle(entry, title) == kMemOK)
            SetCurrentTitle(title, mask, 0);
        // 15. A copy that failed leaves a memory that matches no stored entry.
        SetStatus(kLibNow, int32_t(entry), mask, 0);
        SetStatus(kLibLast, int32_t(entry), mask, 0);
        SetStatus(kLibEditFlag, status == kMemOK ? 0 : 1, mask, 0);
        SetStatus(kLibEditTitleFlag, 0, mask, 0);
    }
    // 16.
    SendLibraryEvent(1, mask, entry, part, channel, 0, 0, 4);
    if (m_index == kSceneLibrary)
        any->SuppressEditMark(wasEditSuppressed, false);
    // 17.
    m_crossVariant = 0;
    // Early returns above cannot skip this, since the in-progress state is set only after the last
    // of them.
    m_recallInProgress = wasRecalling;
    m_entryBeingRecalled = wasRecalled;
    return status;
}

MemResult CLibraryBase::LoadEntryIntoMemory(
    uint32_t, uint32_t part, uint32_t channel, uint32_t physical, uint32_t mask)
{
    if (SelectPart(part) != kMemOK)
        return kMemOutOfRange;
    return LoadEntryImage(0, channel, physical, mask, 1);
}

MemResult CLibraryBase::LoadEntryImage(
    uint32_t, uint32_t channel, uint32_t physical, uint32_t mask, uint32_t flag)
{
    if (physical > m_last)
        return kMemOutOfRange;
    // For a cross recall the current part's size is the wrong length to check, and Recall has
    // already verified the entry over its own part's size. Other callers get the full check here.
    if (!m_crossVariant && !VerifyEntryChecksum(physical, CurrentPartSize()))
        return kMemChecksum;
    uint8_t* address;
    const MemResult located = GetEntryAddress(physical, &address);
    if (located != kMemOK)
        return located;
    return LoadImage(channel, address, mask, flag);
}

// Loads physical entry 0 into the current part. The part is not selected here, so the caller must
// have done so.
MemResult CLibraryBase::RecallInitialData(uint32_t channel, uint32_t mask)
{
    // The factory image is copied into the channel (a load without its image only marks).
    return LoadEntryImage(0, channel, 0, mask, 1);
}

// Runs only the procedure that follows a recall, with part also given as the variant, and copies
// no data.
void CLibraryBase::RunPostRecall(uint32_t part, uint32_t channel, uint32_t entry, uint32_t mask)
{
    const TRecallRecord record { uint16_t(part), uint16_t(channel), uint16_t(entry), uint16_t(part),
        nullptr };
    RunProcedure(4, false, kDescPostRecallProcs, kPostRecallProcCount, record, mask, 0, 1);
}

// ---------------------------------------------------------------------------------------------
// Clear

MemResult CLibraryBase::Clear(uint32_t entry, uint32_t mask, uint32_t key)
{
    // 1.
    if ((PartFlags() & kLibFlagListEdit) || !m_initialised)
        return kMemNotAvailable;
    // 2.
    if (entry > m_last)
        return kMemOutOfRange;
    if (!GetValidBit(entry))
        return kMemChecksum;
    if (entry <= m_lastReadOnly)
        return kMemReadOnly;
    if (IsEntryProtected(entry))
        return kMemProtected;
    if (IsLocked(key, kKeyStoreScene, kKeyStoreLibrary))
        return kMemUserLevelRefused;
    // 3.
    const uint32_t physical = MapEntry(entry);
    if (HasUndo(kUndoClear)) {
        CNotifySuppression suppressed(m_memory->GetElement(0));
        uint8_t* address;
        if (GetEntryAddress(physical, &address) == kMemOK) {
            // The image is kept before ZeroEntryImage destroys it. Number and undo bit are set
            // only if the copy was made, so the undo never points to an image that was not saved.
            std::memcpy(m_clearUndo.buffers[0], address, m_slotSize);
            SetStatus(kLibClearUndoNum, int32_t(entry), mask);
            SetStatus(kLibUndoStatus, GetStatus(kLibUndoStatus) | kUndoClear, mask);
            SendLibraryEvent(4, mask, entry, 0, kUndoClear, 0, 0, 4);
        }
    }
    // 4.
    const MemResult result = ZeroEntryImage(physical);
    // The valid bit drops and the event goes out even if zeroing reported an error; the caller
    // still gets that error.
    SetValidBit(entry, false);
    SendLibraryEvent(3, mask, entry);
    return result;
}

MemResult CLibraryBase::ClearAllEntries()
{
    // Every user entry is cleared even when one fails; the first failure is reported.
    MemResult first = kMemOK;
    // With m_lastReadOnly at 0 and m_last at 99 this covers entries 1 to 99. It goes through
    // ClearEntry, so the undo copy and the key check of Clear take no part.
    for (uint32_t entry = uint32_t(m_lastReadOnly) + 1; entry <= m_last; ++entry) {
        const MemResult result = ClearEntry(entry);
        if (first == kMemOK)
            first = result;
    }
    return first;
}

// ---------------------------------------------------------------------------------------------
// Images from and to outside

MemResult CLibraryBase::SaveMemoryToBuffer(
    uint32_t part, uint32_t channel, uint8_t* destination, uint32_t size)
{
    if (!m_initialised || ((m_description[5] >> 16) & 0xFFu) == 0 || !m_workImage || !destination)
        return kMemNotAvailable;
    if (size < m_slotSize)
        return kMemNotEnoughBuffer;
    if (SelectPart(part) != kMemOK)
        return kMemOutOfRange;
    std::memset(destination, 0, size);
    // There is no entry behind this store, so the record carries kLibCurrentMemory as its number
    // and points to the buffer.
    const TRecallRecord record { uint16_t(part), uint16_t(channel), kLibCurrentMemory,
        uint16_t(part), destination };
    RunProcedure(3, true, kDescPreStoreProcs, kPreStoreProcCount, record, kMaskAllClasses, 0, 0);
    return BuildPartImage(channel, destination);
}

MemResult CLibraryBase::StoreTo(uint32_t part, uint32_t channel, uint8_t* image, uint32_t size)
{
    return SaveMemoryToBuffer(part, channel, image, size);
}

// Loads an outside image through m_workImage, so the caller's buffer is only read. No entry, last
// number, edit flag or undo image is touched here, which makes it different from the recall of an
// entry.
MemResult CLibraryBase::LoadBufferIntoMemory(uint32_t part, uint32_t channel, uint32_t mask,
    const uint8_t* source, uint32_t size, uint32_t filterFlag, uint32_t key)
{
    // 1.
    if (!m_initialised || ((m_description[5] >> 16) & 0xFFu) == 0 || !m_workImage)
        return kMemNotAvailable;
    if (IsLocked(key, kKeyLoadScene, 0))
        return kMemUserLevelRefused;
    if (part >= m_partCount)
        return kMemOutOfRange;
    // 2. An image of another part does not fit the channel it is loaded into.
    if (source && size > kImageVariantOffset && source[kImageVariantOffset] != part)
        return kMemDifferentKind;
    // A null or short source passes the variant check above and is left to ImportImage to judge.
    // Nothing in the memory has moved yet, so an error can return directly.
    const MemResult imported = ImportImage(source, size, m_workImage);
    if (imported != kMemOK)
        return imported;

    // 3.
    CElement* any = m_memory->GetElement(0);
    m_recalling = 1;
    // The filter is set aside for this one load when filterFlag is 0 and put back after the block,
    // whether the load succeeded or not.
    const TFilterProc filter = m_filter;
    if (!filterFlag)
        m_filter = nullptr;
    const bool wasRecall = any->IsRecallFlag();
    MemResult result;
    {
        CNotifySuppression suppressed(any);
        any->SetRecallFlag(true);
        // 4.
        const TRecallRecord record { uint16_t(part), uint16_t(channel), kLibCurrentMemory,
            m_workImage[kImageVariantOffset], m_workImage };
        RunProcedure(
            4, true, kDescPreRecallProcs, kPreRecallProcCount, record, mask, 0, filterFlag);
        result = LoadImage(channel, m_workImage, mask & GetClassFilter(), 1);
        RunProcedure(
            4, false, kDescPostRecallProcs, kPostRecallProcCount, record, mask, 0, filterFlag);
        // 5.
        any->SetRecallFlag(wasRecall);
    }
    m_filter = filter;
    // 6.
    RefreshIndicators(mask);
    // 7.
    NotifyImageLoaded(part, channel, mask);
    // Cleared only after the event, so code reached from the notification still sees the load as
    // running.
    m_recalling = 0;
    return result;
}

// This overload uses the part already selected, passes procedureMode on as the filter flag and
// acts with the library's key.
MemResult CLibraryBase::Recall(uint32_t, uint32_t channel, uint32_t mask, const uint8_t* image,
    uint32_t size, uint32_t procedureMode, uint32_t)
{
    return LoadBufferIntoMemory(
        m_currentPart, channel, mask, image, size, procedureMode, kKeyByLibrary);
}

void CLibraryBase::NotifyImageLoaded(uint32_t part, uint32_t channel, uint32_t mask)
{
    SendLibraryEvent(38, mask, kLibCurrentMemory, part, channel, 0, 0, 4);
}

// The first argument is not used; the event names the current part.
void CLibraryBase::NotifyContentChanged(uint32_t, uint32_t channel, uint32_t mask)
{
    NotifyImageLoaded(m_currentPart, channel, mask);
}

// ---------------------------------------------------------------------------------------------
// Undo

uint8_t CLibraryBase::GetUndoSupport() const
{
    uint8_t support = 0;
    // Each kind is a single bit, so the result is a mask of the undo kinds this part offers,
    // whether or not one is ready for use.
    for (uint32_t kind : { kUndoStore, kUndoRecall, kUndoClear, kUndoListEdit })
        support |= HasUndo(kind) ? uint8_t(kind) : 0;
    return support;
}

uint16_t CLibraryBase::GetUndoStatus() const
{
    if (!GetUndoSupport())
        return 0;
    uint16_t status = uint16_t(GetStatus(kLibUndoStatus));
    // The bit is hidden only in the returned value. The stored status keeps it, so the recall undo
    // is available again when the preview ends.
    if (HasUndo(kUndoRecall) && InPreview(m_memory))
        status &= uint16_t(~kUndoRecall);
    return status;
}

// Only the number and the status bit are reset. The buffer keeps its bytes, but UndoStore refuses
// to use them without the bit.
void CLibraryBase::ClearStoreUndo()
{
    if (!HasUndo(kUndoStore))
        return;
    m_storeUndo.index = 0;
    SetStatus(kLibStoreUndoNum, 0, kMaskAllClasses);
    SetStatus(kLibUndoStatus, GetStatus(kLibUndoStatus) & ~int32_t(kUndoStore), kMaskAllClasses);
}

void CLibraryBase::ClearRecallUndo()
{
    if (!HasUndo(kUndoRecall))
        return;
    // Goes back to the first buffer, where the next recall will save its image.
    m_recallUndo.index = 0;
    SetStatus(kLibRecallUndoNum, 0, kMaskAllClasses);
    SetStatus(kLibUndoStatus, GetStatus(kLibUndoStatus) & ~int32_t(kUndoRecall), kMaskAllClasses);
}

// Drops the store undo if it belongs to this entry, so that an old image is not swapped into an
// entry whose content has moved on. An undo for another entry stays.
void CLibraryBase::DropStoreUndoFor(uint32_t entry)
{
    if (HasUndo(kUndoStore) && uint32_t(GetStatus(kLibStoreUndoNum)) == entry)
        ClearStoreUndo();
}

// With undoInstead set, nothing is saved and the pending undo is carried out. Otherwise the memory
// goes into the buffer that the next UndoRecall will load, with the last entry as its number.
void CLibraryBase::SaveRecallUndo(uint32_t part, uint32_t channel, bool undoInstead, uint32_t mask)
{
    if (undoInstead) {
        UndoRecall(mask, 0, kKeyByLibrary);
        return;
    }
    if (!HasUndo(kUndoRecall) || SelectPart(part) != kMemOK)
        return;
    BuildPartImage(channel, m_recallUndo.buffers[m_recallUndo.index]);
    SetStatus(kLibRecallUndoNum, GetStatus(kLibLast), mask);
}

// Exchanges the saved image with the entry. The status bit stays set and the buffer then holds the
// newer image, so a second call restores it and works as a redo.
MemResult CLibraryBase::UndoStore(uint32_t mask, uint32_t key)
{
    // 1.
    if (!HasUndo(kUndoStore) || !(GetUndoStatus() & kUndoStore))
        return kMemNotAvailable;
    // 2. The entry number and the buffer may have been written from outside.
    const uint32_t entry = uint32_t(GetStatus(kLibStoreUndoNum));
    if (entry <= m_lastReadOnly || entry > m_last)
        return kMemOutOfRange;
    if (GetValidBit(entry) && IsEntryProtected(entry))
        return kMemProtected;
    if (IsLocked(key, kKeyStoreScene, kKeyStoreLibrary))
        return kMemUserLevelRefused;
    // Checked before the swap, so a damaged buffer never reaches the entry.
    if (!VerifyBufferChecksum(m_storeUndo.buffers[0]))
        return kMemChecksum;
    uint8_t* address;
    const MemResult located = GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    // 3-5.
    SendLibraryEvent(33, mask, entry, 1, kUndoStore, 0, 0, 4);
    SwapBytes(m_storeUndo.buffers[0], address, m_slotSize);
    SendLibraryEvent(4, mask, entry, 1, kUndoStore, 0, 0, 4);
    return kMemOK;
}

// Works as a toggle between two buffers. With index 0, the memory is saved to buffer 1, buffer 0
// is loaded and index becomes 1; the next call saves to buffer 0 and loads buffer 1, which redoes
// the recall.
MemResult CLibraryBase::UndoRecall(uint32_t mask, uint32_t, uint32_t key)
{
    // 1.
    if (!HasUndo(kUndoRecall) || !(GetUndoStatus() & kUndoRecall))
        return kMemNotAvailable;
    if (IsLocked(key, kKeyRecallScene, kKeyRecallLibrary))
        return kMemUserLevelRefused;
    // The buffer may have been written from outside: it is loaded only when it is sound.
    uint8_t* current = m_recallUndo.buffers[m_recallUndo.index];
    const uint32_t part = uint32_t(GetStatus(kLibRecallUndoVariant));
    const uint32_t channel = uint32_t(GetStatus(kLibRecallUndoCh));
    if (part >= m_partCount)
        return kMemOutOfRange;
    // The part in the status and the variant byte in the image must agree, since the part decides
    // how the image is laid over the memory.
    if (current[kImageVariantOffset] != part || !VerifyBufferChecksum(current))
        return kMemChecksum;

    // 2.
    const uint32_t entry = uint32_t(GetStatus(kLibRecallUndoNum));
    SendLibraryEvent(33, mask, entry, 1, kUndoRecall, 0, 0, 4);
    // 3.
    const uint8_t wasRecalling = m_recallInProgress;
    const uint16_t wasRecalled = m_entryBeingRecalled;
    m_recallInProgress = 1;
    m_entryBeingRecalled = uint16_t(entry);
    // 4.
    SelectPart(part);
    const uint32_t last = uint32_t(GetStatus(kLibLast));
    const TRecallRecord record { uint16_t(part), uint16_t(channel), uint16_t(last), uint16_t(part),
        nullptr };
    // 5.
    uint8_t* other = m_recallUndo.buffers[m_recallUndo.index ^ 1];
    // Saves the present memory before the load below replaces it; without this there would be no
    // way back.
    BuildPartImage(channel, other);
    // 6.
    {
        CNotifySuppression suppressed(m_memory->GetElement(0));
        // The last two arguments are 1 and 0 here and 0 and 1 in Recall, which tells the
        // procedures that this is an undo.
        RunProcedure(4, true, kDescPreRecallProcs, kPreRecallProcCount, record, mask, 1, 0);
        LoadImage(channel, current, mask & GetClassFilter(), 1);
        RunProcedure(4, false, kDescPostRecallProcs, kPostRecallProcCount, record, mask, 1, 0);
        // 7.
        SetStatus(kLibRecallUndoNum, int32_t(last), mask);
        SetStatus(kLibNow, int32_t(entry), mask);
        SetStatus(kLibLast, int32_t(entry), mask);
        m_recallUndo.index ^= 1;
        if (m_index == kEffectLibrary)
            SetEffectLast(channel, entry, kMaskAllClasses);
    }
    // 8.
    SetStatus(kLibEditFlag, 1, mask);
    // 9.
    SendLibraryEvent(4, mask, uint32_t(GetStatus(kLibRecallUndoNum)), 1, kUndoRecall, 0, 0, 4);
    m_recallInProgress = wasRecalling;
    m_entryBeingRecalled = wasRecalled;
    return kMemOK;
}

MemResult CLibraryBase::UndoClear(uint32_t mask, uint32_t key)
{
    if (!HasUndo(kUndoClear) || !(GetUndoStatus() & kUndoClear))
        return kMemNotAvailable;
    if (IsLocked(key, kKeyStoreScene, kKeyStoreLibrary))
        return kMemUserLevelRefused;
    const uint32_t entry = uint32_t(GetStatus(kLibClearUndoNum));
    if (entry <= m_lastReadOnly || entry > m_last)
        return kMemOutOfRange;
    uint8_t* address;
    const MemResult located = GetEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    SendLibraryEvent(33, mask, entry, 1, kUndoClear, 0, 0, 4);
    // A swap, so the buffer then holds what the entry held and the undo can be repeated in the
    // other direction.
    SwapBytes(m_clearUndo.buffers[0], address, m_slotSize);
    // The valid bit follows the image that came back.
    SetValidBit(entry, IsValid(entry, true));
    SendLibraryEvent(4, mask, entry, 1, kUndoClear, 0, 0, 4);
    return kMemOK;
}

// Returns the bare pointer without looking at the flags, and it may be null. Callers test HasUndo
// first. For recall it is the buffer that the next undo would load.
uint8_t* CLibraryBase::UndoBuffer(uint32_t kind) const
{
    switch (kind) {
    case kUndoStore:
        return m_storeUndo.buffers[0];
    case kUndoRecall:
        return m_recallUndo.buffers[m_recallUndo.index];
    case kUndoClear:
        return m_clearUndo.buffers[0];
    case kUndoListEdit:
        return m_edit.undoBuffer;
    default:
        return nullptr;
    }
}

MemResult CLibraryBase::ReadUndoBuffer(uint32_t kind, uint8_t* destination, uint32_t size)
{
    if (kind != kUndoStore && kind != kUndoRecall && kind != kUndoClear && kind != kUndoListEdit)
        return kMemOutOfRange;
    // The list-edit buffer exists even when no edit has been made, so its own status is asked as
    // well.
    if (!HasUndo(kind) || (kind == kUndoListEdit && GetStatus(kLibEditUndoStatus) == kEditNone))
        return kMemNotAvailable;
    const uint8_t* buffer = UndoBuffer(kind);
    // A larger destination is accepted and only one slot is written to it; WriteUndoBuffer, in
    // contrast, wants exactly the slot size.
    if (size < m_slotSize || !destination)
        return kMemNotEnoughBuffer;
    std::memcpy(destination, buffer, m_slotSize);
    return kMemOK;
}

// Replaces the bytes of an undo buffer and nothing else. The status bit and entry number are not
// set here, so for store, recall and clear the undo stays unavailable until the status says
// otherwise.
MemResult CLibraryBase::WriteUndoBuffer(uint32_t kind, const uint8_t* source, uint32_t size)
{
    if (kind != kUndoStore && kind != kUndoRecall && kind != kUndoClear && kind != kUndoListEdit)
        return kMemOutOfRange;
    if (!HasUndo(kind))
        return kMemNotAvailable;
    uint8_t* buffer = UndoBuffer(kind);
    if (size != m_slotSize || !source)
        return kMemNotEnoughBuffer;
    // A buffer from outside holds a sound image of a part of this library; the list-edit undo
    // may also hold an empty entry (all zeros).
    bool empty = kind == kUndoListEdit;
    for (uint32_t i = 0; empty && i < size; ++i)
        empty = source[i] == 0;
    if (!empty) {
        if (source[kImageVariantOffset] >= m_partCount)
            return kMemDifferentKind;
        if (!VerifyBufferChecksum(source))
            return kMemChecksum;
    }
    std::memcpy(buffer, source, m_slotSize);
    return kMemOK;
}
