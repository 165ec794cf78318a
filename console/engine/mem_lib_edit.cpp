// Libraries: the scene list's editing. Cut and insert permute an index map from list positions
// to storage slots; copy, paste and clear move images through the edit clipboard, and the edit
// undo buffer keeps what the last edit took.
#include "mem_lib_base.h"

#include "mem_desc_names.h"
#include "mem_mixer.h"

#include <cstring>

// Edits the order and the content of the scene list. Copy, paste, clear, cut and insert run their
// checks first and change nothing when one refuses; then they move bytes or turn the map, write
// the edit status and finish with an event. Images stay in their slots when entries shift, because
// the rotations change only the map. The undo buffer, the recorded kind and the entry number
// belong together as the record of one edit, from which EditUndo picks the matching reverse step.
bool CLibraryBase::HasListEditing() const
{
    return (PartFlags() & kLibFlagListEdit) && m_edit.map && m_edit.clipboard && m_edit.undoBuffer;
}

// Leaves the range check to the caller. Position 3 reads bytes 6 and 7, and the bytes 01 2C give
// slot 300.
uint16_t CLibraryBase::MapSlot(uint32_t position) const
{
    const uint8_t* at = m_edit.map + 2 * position;
    return uint16_t((at[0] << 8) | at[1]);
}

void CLibraryBase::SetMapSlot(uint32_t position, uint16_t slot)
{
    uint8_t* at = m_edit.map + 2 * position;
    at[0] = uint8_t(slot >> 8);
    at[1] = uint8_t(slot);
}

// Takes one position out and closes the gap, parking its slot at the end. With m_last 4 and the
// map 0 1 2 3 4, removing position 2 leaves 0 1 3 4 2; no slot number is lost, so the map stays a
// permutation.
void CLibraryBase::RotateRemove(uint32_t position)
{
    const uint16_t saved = MapSlot(position);
    for (uint32_t i = position; i < m_last; ++i)
        SetMapSlot(i, MapSlot(i + 1));
    SetMapSlot(m_last, saved);
}

// The exact reverse of RotateRemove: inserting at 2 turns 0 1 3 4 2 back into 0 1 2 3 4.
void CLibraryBase::RotateInsert(uint32_t position)
{
    const uint16_t saved = MapSlot(m_last);
    // Runs downwards so that each value is read before it is overwritten; upwards, the first value
    // would spread over the rest.
    for (uint32_t i = m_last; i > position; --i)
        SetMapSlot(i, MapSlot(i - 1));
    SetMapSlot(position, saved);
}

// A map from outside may only permute the user slots: every slot once, the read-only
// positions in place.
bool CLibraryBase::MapIsPermutation(const uint8_t* map) const
{
    const uint32_t count = GetEditMapSize() / 2;
    uint8_t seen[(kLibEntryMask + 1) / 8] = {};
    for (uint32_t p = 0; p < count; ++p) {
        const uint32_t slot = uint32_t((map[2 * p] << 8) | map[2 * p + 1]);
        // The range test has to stand first, since slot then indexes seen.
        if (slot >= count || (seen[slot >> 3] >> (slot & 7)) & 1)
            return false;
        if ((p <= m_lastReadOnly || slot <= m_lastReadOnly) && slot != p)
            return false;
        seen[slot >> 3] |= uint8_t(1u << (slot & 7));
    }
    // As many positions as slots, none out of range and none twice, means that each slot occurs
    // exactly once.
    return true;
}

MemResult CLibraryBase::CheckEditTarget(uint32_t entry) const
{
    return entry <= m_lastReadOnly || entry > m_last ? kMemOutOfRange : kMemOK;
}

// The checks of a paste or an insert: the target position and the clipboard's status.
MemResult CLibraryBase::CheckClipboardTarget(uint32_t entry, int32_t* copyStatus) const
{
    if (!HasListEditing())
        return kMemNotAvailable;
    if (CheckEditTarget(entry) != kMemOK)
        return kMemOutOfRange;
    *copyStatus = GetStatus(kLibEditCopyStatus);
    return *copyStatus == kClipboardEmpty ? kMemNotAvailable : kMemOK;
}

// The checks of a clear or a cut, and the entry's image.
MemResult CLibraryBase::CheckRemoval(uint32_t entry, bool force, uint32_t key, uint8_t** address)
{
    if (!HasListEditing())
        return kMemNotAvailable;
    if (CheckEditTarget(entry) != kMemOK)
        return kMemOutOfRange;
    // Protection counts only for an entry with data, so an empty one can be removed without force.
    if (!force && GetValidBit(entry) && IsEntryProtected(entry))
        return kMemProtected;
    if (IsLocked(key, kKeyStoreScene, kKeyStoreLibrary))
        return kMemUserLevelRefused;
    return GetListEntryAddress(entry, address);
}

MemResult CLibraryBase::ResetEditMap()
{
    if (!HasListEditing())
        return kMemNotAvailable;
    for (uint32_t p = 0; p < GetEditMapSize() / 2; ++p)
        SetMapSlot(p, uint16_t(p));
    return kMemOK;
}

uint8_t* CLibraryBase::GetEditMap() const
{
    return HasListEditing() ? m_edit.map : nullptr;
}

uint32_t CLibraryBase::GetEditMapSize() const
{
    // With m_first 0 and m_last 99 this gives 100 positions and 200 bytes.
    return HasListEditing() ? 2u * (m_last - m_first + 1u) : 0;
}

uint32_t CLibraryBase::MapListPosition(uint32_t position) const
{
    return HasListEditing() && position < GetEditMapSize() / 2 ? MapSlot(position) : position;
}

MemResult CLibraryBase::ReadEditMap(uint8_t* destination, uint32_t size) const
{
    if (!HasListEditing())
        return kMemNotAvailable;
    if (!destination || size < GetEditMapSize())
        return kMemNotEnoughBuffer;
    std::memcpy(destination, m_edit.map, GetEditMapSize());
    return kMemOK;
}

MemResult CLibraryBase::WriteEditMap(const uint8_t* source, uint32_t size)
{
    if (!HasListEditing())
        return kMemNotAvailable;
    // The size is compared before the map is examined, because MapIsPermutation reads
    // GetEditMapSize bytes from source without knowing its length.
    if (!source || size != GetEditMapSize() || !MapIsPermutation(source))
        return kMemDataSize;
    std::memcpy(m_edit.map, source, size);
    SendLibraryEvent(50, kMaskAllClasses, 0);
    return kMemOK;
}

void CLibraryBase::ClearEditUndo()
{
    if (!HasListEditing())
        return;
    SetStatus(kLibEditUndoNum, 0, kMaskAllClasses);
    SetStatus(kLibEditUndoStatus, kEditNone, kMaskAllClasses);
}

void CLibraryBase::DropEditUndoFor(uint32_t entry)
{
    if (HasListEditing() && uint32_t(GetStatus(kLibEditUndoNum)) == entry)
        ClearEditUndo();
}

void CLibraryBase::EditMapHook(uint32_t, uint32_t, uint32_t) { }

MemResult CLibraryBase::EditCopy(uint32_t entry, uint32_t mask, uint32_t key)
{
    if (!HasListEditing())
        return kMemNotAvailable;
    // Only the upper end is checked: a read-only entry may be copied, though it can't be the
    // target of an edit.
    if (entry > m_last)
        return kMemOutOfRange;
    if (!GetValidBit(entry))
        return kMemChecksum;
    if (IsLocked(key, kKeyStoreScene, kKeyStoreLibrary))
        return kMemUserLevelRefused;
    uint8_t* address;
    const MemResult located = GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    // A read-only entry supplies just the current part's bytes. With a part of 800 bytes in a slot
    // of 1000, 800 are copied and the last 200 zeroed, so nothing stale remains for a paste, which
    // moves the whole slot.
    const uint32_t bytes = entry <= m_lastReadOnly ? CurrentPartSize() : m_slotSize;
    std::memcpy(m_edit.clipboard, address, bytes);
    std::memset(m_edit.clipboard + bytes, 0, m_slotSize - bytes);
    // The copy starts without the source's attribute; a cut keeps it in the clipboard, since it
    // takes the slot unchanged.
    SetImageAttribute(m_edit.clipboard, 0);
    SetBufferChecksum(m_edit.clipboard);
    SetStatus(kLibEditCopyStatus, kClipboardData, mask);
    SendLibraryEvent(9, mask, entry);
    return kMemOK;
}

MemResult CLibraryBase::EditPaste(uint32_t entry, uint32_t mask, uint32_t key)
{
    // 1.
    int32_t copyStatus = kClipboardEmpty;
    const MemResult target = CheckClipboardTarget(entry, &copyStatus);
    if (target != kMemOK)
        return target;
    if (GetValidBit(entry) && IsEntryProtected(entry))
        return kMemProtected;
    if (IsLocked(key, kKeyStoreScene, kKeyStoreLibrary))
        return kMemUserLevelRefused;
    uint8_t* address;
    const MemResult located = GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    // 2.
    std::memcpy(m_edit.undoBuffer, address, m_slotSize);
    // The undo copy above must come first, as this line overwrites the old image in its slot.
    std::memcpy(address, m_edit.clipboard, m_slotSize);
    // 3. A clipboard that holds an empty entry pastes an empty entry.
    SetStatus(kLibEditUndoStatus, kEditPaste, mask);
    SetStatus(kLibEditUndoNum, int32_t(entry), mask);
    ClearStoreUndo();
    SetValidBit(entry, copyStatus == kClipboardData);
    // 4.
    SendLibraryEvent(10, mask, entry);
    return kMemOK;
}

MemResult CLibraryBase::EditClear(uint32_t entry, bool force, uint32_t mask, uint32_t key)
{
    // 1.
    uint8_t* address;
    const MemResult checked = CheckRemoval(entry, force, key, &address);
    if (checked != kMemOK)
        return checked;
    // 2.
    std::memcpy(m_edit.undoBuffer, address, m_slotSize);
    std::memset(address, 0, m_slotSize);
    // 3.
    SetStatus(kLibEditUndoStatus, kEditClear, mask);
    SetStatus(kLibEditUndoNum, int32_t(entry), mask);
    ClearStoreUndo();
    SetValidBit(entry, false);
    // 4.
    SendLibraryEvent(11, mask, entry, force ? 1 : 0, 0, 0, 0, 3);
    return kMemOK;
}

MemResult CLibraryBase::EditCut(uint32_t entry, bool force, uint32_t mask, uint32_t key)
{
    // 1.
    uint8_t* address;
    const MemResult checked = CheckRemoval(entry, force, key, &address);
    if (checked != kMemOK)
        return checked;
    // 2.
    SendLibraryEvent(31, mask, entry, force ? 1 : 0, 0, 0, 0, 3);
    // 3.
    std::memcpy(m_edit.clipboard, address, m_slotSize);
    std::memcpy(m_edit.undoBuffer, address, m_slotSize);
    std::memset(address, 0, m_slotSize);
    // 4.
    SetStatus(kLibEditCopyStatus, GetValidBit(entry) ? kClipboardData : kClipboardNoData, mask);
    SetStatus(kLibEditUndoStatus, kEditCut, mask);
    SetStatus(kLibEditUndoNum, int32_t(entry), mask);
    // 5.
    ClearStoreUndo();
    // Stands between two steps that depend on it: the clipboard status above still needs the old
    // bit, and after the rotation below entry would name the following entry's slot.
    SetValidBit(entry, false);
    // 6.
    EditMapHook(0, entry, 0);
    RotateRemove(entry);
    EditMapHook(1, entry, 0);
    // 7.
    SendLibraryEvent(8, mask, entry, force ? 1 : 0, 0, 0, 0, 3);
    return kMemOK;
}

MemResult CLibraryBase::EditInsert(uint32_t entry, uint32_t mask, uint32_t key)
{
    // 1.
    int32_t copyStatus = kClipboardEmpty;
    const MemResult target = CheckClipboardTarget(entry, &copyStatus);
    if (target != kMemOK)
        return target;
    if (IsLocked(key, kKeyStoreScene, kKeyStoreLibrary))
        return kMemUserLevelRefused;
    // 4 first: the slot that comes to the entry's position is the last position's; its address
    // is taken before the map moves, so a failure leaves the list as it was.
    uint8_t* address;
    const MemResult located = GetEntryAddress(MapSlot(m_last), &address);
    if (located != kMemOK)
        return located;
    // 2.
    SendLibraryEvent(35, mask, entry);
    ClearStoreUndo();
    // 3.
    EditMapHook(0, entry, 1);
    // The list keeps its length: the slot of the last position moves to entry and those from entry
    // on shift by one. What the last position held goes into the undo buffer, from which EditUndo
    // can put it back.
    RotateInsert(entry);
    EditMapHook(1, entry, 1);
    // 4.
    std::memcpy(m_edit.undoBuffer, address, m_slotSize);
    std::memcpy(address, m_edit.clipboard, m_slotSize);
    // 5.
    SetStatus(kLibEditUndoStatus, kEditInsert, mask);
    SetStatus(kLibEditUndoNum, int32_t(entry), mask);
    SetValidBit(entry, copyStatus == kClipboardData);
    // 6.
    SendLibraryEvent(12, mask, entry);
    return kMemOK;
}

MemResult CLibraryBase::EditUndo(uint32_t mask, uint32_t key)
{
    // 1. The status may have been written from outside: the entry must be a user position.
    if (!HasListEditing())
        return kMemNotAvailable;
    // A negative status turns into a huge number in the cast, -1 into 4294967295, and fails the
    // range check below.
    const uint32_t entry = uint32_t(GetStatus(kLibEditUndoNum));
    const uint32_t kind = uint32_t(GetStatus(kLibEditUndoStatus));
    if (kind < kEditCut || kind > kEditPaste)
        return kMemNotAvailable;
    if (CheckEditTarget(entry) != kMemOK)
        return kMemOutOfRange;
    // Undoing an insert or a paste takes away what the position holds now, so protection set since
    // then can refuse it; a cut or a clear is undone by giving an image back.
    if ((kind == kEditInsert || kind == kEditPaste) && GetValidBit(entry)
        && IsEntryProtected(entry))
        return kMemProtected;
    if (IsLocked(key, kKeyStoreScene, kKeyStoreLibrary))
        return kMemUserLevelRefused;
    // 2.
    SendLibraryEvent(34, mask, entry);
    uint8_t* address = nullptr;
    switch (kind) {
    case kEditCut:
        // 3. The cut slot comes back from the last position with the image the cut took,
        // which the edit undo buffer holds whatever has been copied since.
        EditMapHook(0, entry, 2);
        // Turns the map back first, so that entry names the cut slot again before the image is
        // copied into it.
        RotateInsert(entry);
        EditMapHook(1, entry, 2);
        if (GetListEntryAddress(entry, &address) == kMemOK)
            std::memcpy(address, m_edit.undoBuffer, m_slotSize);
        // The undo buffer is not accompanied by the old valid bit, so the restored image is
        // checked and the answer becomes the bit.
        SetValidBit(entry, IsValid(entry, true));
        break;
    case kEditClear:
    case kEditPaste:
        // 4.
        if (GetListEntryAddress(entry, &address) == kMemOK)
            std::memcpy(address, m_edit.undoBuffer, m_slotSize);
        SetValidBit(entry, IsValid(entry, true));
        break;
    case kEditInsert:
        // 5.
        EditMapHook(0, entry, 3);
        // The inserted slot goes back to the end, which is why the saved image is restored to
        // m_last and not to entry.
        RotateRemove(entry);
        EditMapHook(1, entry, 3);
        if (GetListEntryAddress(m_last, &address) == kMemOK)
            std::memcpy(address, m_edit.undoBuffer, m_slotSize);
        SetValidBit(entry, IsValid(entry, true));
        // Both positions are checked again: the last one got its old image back, and entry names a
        // different slot than before the rotation unless it is the last position itself.
        SetValidBit(m_last, IsValid(m_last, true));
        break;
    }
    // 6.
    SetStatus(kLibEditUndoStatus, kEditNone, mask);
    // 7.
    SendLibraryEvent(13, mask, entry, 0, kind, 0, 0, 4);
    return kMemOK;
}
