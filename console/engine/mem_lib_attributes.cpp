// Libraries: the attributes of stored scenes (patch links, comment, MIDI message, date and time,
// GPI outputs, remote transport), the same attributes of images outside the library, and
// single values inside stored entries.
#include "mem_lib_base.h"

#include "mem_desc_names.h"
#include "mem_mixer.h"

#include <cstring>

namespace {

// Reads and writes the attributes kept with a scene, either in the current memory, in a stored
// library entry or in an image the caller holds. Stored entries go through a check of the entry,
// then a view that turns the client's scene base to that entry, so the ordinary element calls work
// on stored data; the base must be back at the main one before live elements are used again. After
// a write the checksum is rewritten, and a library event tells listeners about a stored entry.
// Outside images take the same path without entry checks or library events. The last part reaches
// single values, using the view for scene elements and the image's content list for others.
enum : uint32_t { kInputPatchLibrary = 1, kOutputPatchLibrary = 2, kHeadAmpLibrary = 10 };

// Points the current client's scene base at a stored scene entry or at the scene area of an
// outside image for as long as it lives, and back at the main base when it goes.
class CSceneView {
public:
    // Element 0 serves here as the handle through which the client's base is moved, so it must
    // exist. The move can be refused; callers have to test result() before touching any element,
    // or they would work on whatever base was set before.
    CSceneView(CMixerMemory* memory, uint32_t entry)
        : m_any(memory->GetElement(0))
    {
        m_result = m_any->SetClientBaseToSceneEntry(entry);
    }
    // The scene area starts after the image header, hence the offset. This form has no result to
    // test, so null and alignment have to be checked by the caller beforehand.
    CSceneView(CMixerMemory* memory, uint8_t* image)
        : m_any(memory->GetElement(0))
    {
        m_any->SetClientBase(image + kImageHeaderBytes, false);
    }
    // Goes back to the main base, not to the base found at construction. Views therefore must not
    // be nested: the end of an inner one would leave the outer one's remaining calls working on
    // live memory.
    ~CSceneView() { m_any->SetClientBase(m_any->GetMainBase(), false); }
    // A copy would reset the base a second time, at a moment when another view might be open.
    CSceneView(const CSceneView&) = delete;
    CSceneView& operator=(const CSceneView&) = delete;
    MemResult result() const { return m_result; }

private:
    CElement* m_any;
    // Stays kMemOK for outside images, since that constructor never assigns it.
    MemResult m_result = kMemOK;
};

// A write that the element layer did not refuse (an equal value is no refusal).
bool Accepted(MemResult result)
{
    // Writing 5 where 5 already stands answers kMemSameParameter. Treating that as a refusal would
    // stop a group of writes halfway just because one of its values was already right.
    return result == kMemOK || result == kMemSameParameter;
}

// A comment of up to 32 characters, zero-padded to 32 bytes.
bool PadComment(const char* text, uint32_t length, uint8_t* padded)
{
    // Length 32 fits and 33 is refused rather than cut. A null text is allowed with length 0 and
    // gives an all-zero comment, which clears the old one.
    if (length > kSceneCommentBytes || (!text && length))
        return false;
    std::memset(padded, 0, kSceneCommentBytes);
    // The guard keeps a null text away from memcpy, which requires valid pointers even for zero
    // bytes.
    if (length)
        std::memcpy(padded, text, length);
    return true;
}

// Images must start on a four-byte boundary: an address ending in 0x4 passes, one ending in 0x6
// leaves 2 after the mask and fails. Null passes this test too, so callers check the pointer
// separately.
bool Aligned(const void* image)
{
    return (reinterpret_cast<uintptr_t>(image) & 3) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Stored scene attributes

MemResult CLibraryBase::CheckSceneAttribute(uint32_t entry, bool setter) const
{
    if (!(PartFlags() & kLibFlagScene) || !m_initialised)
        return kMemNotAvailable;
    // Has to come before the range and valid-bit tests, because the current memory is no numbered
    // entry and has no valid bit to look up.
    if (entry == kLibCurrentMemory)
        return kMemOK;
    if (setter && IsPresetEntry(entry))
        return kMemReadOnly;
    if (entry > m_last)
        return kMemOutOfRange;
    if (!GetValidBit(entry))
        return kMemNotAvailable;
    return kMemOK;
}

// Writes scene values into the current memory or into a stored entry. An entry takes all of
// them or none: a refusal puts its image back as it was and is returned.
MemResult CLibraryBase::WriteSceneValues(
    uint32_t entry, const TSceneValue* values, uint32_t count, uint32_t mask, bool suppressNotify)
{
    // The current memory is written in place with no working copy, so the all-or-none promise
    // covers stored entries alone. The suppressNotify flag plays no part here either.
    if (entry == kLibCurrentMemory) {
        for (uint32_t i = 0; i < count; ++i) {
            CElement* element = m_memory->GetElement(values[i].element);
            const MemResult result = element ? element->SetValue(values[i].channel,
                                         values[i].parameter, values[i].value, mask, 2)
                                             : MemResult(kMemNotAvailable);
            if (!Accepted(result))
                return result;
        }
        return kMemOK;
    }
    uint8_t* address;
    const MemResult located = GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    // Keeps the whole slot for the way back. m_workImage is shared with SetEntryValues, so nothing
    // called before the restore below may use it for something else.
    std::memcpy(m_workImage, address, m_slotSize);
    CElement* any = m_memory->GetElement(0);
    // Remembered so that a caller who had already suppressed notification still has it suppressed
    // afterwards.
    const bool wasSuppressed = any->IsNotifySuppressed();
    MemResult result = kMemOK;
    {
        CSceneView view(m_memory, entry);
        // Leaves before the suppress state is touched, so there is nothing to undo; the view's
        // destructor resets the base.
        if (view.result() != kMemOK)
            return view.result();
        if (suppressNotify)
            any->SuppressNotify(true);
        // Stops at the first refusal. If a link's on flag is taken and its number is refused, the
        // flag is already in the entry and the copy-back below removes it again.
        for (uint32_t i = 0; i < count && Accepted(result); ++i) {
            CElement* element = m_memory->GetElement(values[i].element);
            result = element ? element->SetValue(
                         values[i].channel, values[i].parameter, values[i].value, mask, 2)
                             : MemResult(kMemNotAvailable);
        }
        any->SuppressNotify(wasSuppressed);
    }
    // The checksum has not been recalculated at this point, so putting the old bytes back is
    // enough and no update is needed.
    if (!Accepted(result)) {
        std::memcpy(address, m_workImage, m_slotSize);
        return result;
    }
    return UpdateEntryChecksum(entry);
}

// Takes the same address records as the writer, but ignores their value field. out needs room for
// count results, in the order of the records.
MemResult CLibraryBase::ReadSceneValues(
    uint32_t entry, const TSceneValue* values, int32_t* out, uint32_t count)
{
    // Shared by both branches; for a stored entry it must run while the view is alive, since the
    // elements read from wherever the base points. An element that does not exist yields 0 and
    // does not make the read fail.
    auto read = [&]() {
        for (uint32_t i = 0; i < count; ++i) {
            const CElement* element = m_memory->GetElement(values[i].element);
            out[i] = element ? element->GetValue(values[i].channel, values[i].parameter) : 0;
        }
    };
    if (entry == kLibCurrentMemory) {
        read();
        return kMemOK;
    }
    CSceneView view(m_memory, entry);
    if (view.result() != kMemOK)
        return view.result();
    read();
    return kMemOK;
}

// Common body of the three link setters, which differ in link element, event number and linked
// library. Everything is checked before the first write, and the on flag and number are then
// stored as one group.
MemResult CLibraryBase::SetPatchLink(uint32_t element, uint32_t event, uint32_t library,
    uint32_t entry, uint32_t number, bool on, uint32_t mask)
{
    const MemResult checked = CheckSceneAttribute(entry, true);
    if (checked != kMemOK)
        return checked;
    // The library number is an index into the memory's list, and a slot in that list can be null,
    // so both the index and the pointer are tested.
    const CLibraryBase* linked
        = library < m_memory->GetLibraryCount() ? m_memory->GetLibraries()[library] : nullptr;
    if (!linked)
        return kMemNotAvailable;
    // One past the last entry is still a legal link. With a last entry of 99, numbers 0 to 100
    // pass and 101 is refused.
    if (number > uint32_t(linked->GetLastEntry()) + 1)
        return kMemOutOfRange;
    const TSceneValue values[2]
        = { { element, kLinkOn, 0, on ? 1 : 0 }, { element, kLinkNo, 0, int32_t(number) } };
    // Element events are suppressed for a stored entry, because the library event below reports
    // the change in one message.
    const MemResult result = WriteSceneValues(entry, values, 2, mask, true);
    // Library events describe stored entries, so a write to the current memory ends here without
    // one.
    if (result != kMemOK || entry == kLibCurrentMemory)
        return result;
    SendLibraryEvent(event, mask, entry, on ? 1 : 0, number, 0, 0, 4);
    return kMemOK;
}

// Both outputs are cleared before any check, so a caller that ignores the result sees link 0,
// switched off. The linked library is not consulted: a number is returned as stored, even if that
// library could not accept it now.
MemResult CLibraryBase::GetPatchLink(uint32_t element, uint32_t entry, uint16_t* number, bool* on)
{
    *number = 0;
    *on = false;
    MemResult result = CheckSceneAttribute(entry, false);
    if (result != kMemOK)
        return result;
    const TSceneValue addresses[2] = { { element, kLinkOn, 0, 0 }, { element, kLinkNo, 0, 0 } };
    int32_t values[2];
    result = ReadSceneValues(entry, addresses, values, 2);
    if (result == kMemOK) {
        *on = values[0] != 0;
        *number = uint16_t(values[1]);
    }
    return result;
}

// Event 15, the link element and the library index belong together; the out patch and head amp
// setters use 16 and 17 with their own pair. A mismatch would check the number against the wrong
// library's last entry.
MemResult CLibraryBase::SetInPatchNum(uint32_t entry, uint32_t number, bool on, uint32_t mask)
{
    return SetPatchLink(kSceneInPatchLink, 15, kInputPatchLibrary, entry, number, on, mask);
}

// Reading needs no library index, as no range check is made on the stored number.
MemResult CLibraryBase::GetInPatchNum(uint32_t entry, uint16_t* number, bool* on)
{
    return GetPatchLink(kSceneInPatchLink, entry, number, on);
}

MemResult CLibraryBase::SetOutPatchNum(uint32_t entry, uint32_t number, bool on, uint32_t mask)
{
    return SetPatchLink(kSceneOutPatchLink, 16, kOutputPatchLibrary, entry, number, on, mask);
}

MemResult CLibraryBase::GetOutPatchNum(uint32_t entry, uint16_t* number, bool* on)
{
    return GetPatchLink(kSceneOutPatchLink, entry, number, on);
}

// Follows the same route as the patch setters, but the number is limited by the head amp library,
// index 10 in the memory's list.
MemResult CLibraryBase::SetHAPatchNum(uint32_t entry, uint32_t number, bool on, uint32_t mask)
{
    return SetPatchLink(kSceneHALink, 17, kHeadAmpLibrary, entry, number, on, mask);
}

MemResult CLibraryBase::GetHAPatchNum(uint32_t entry, uint16_t* number, bool* on)
{
    return GetPatchLink(kSceneHALink, entry, number, on);
}

// The text is padded to its full width first, so a shorter comment leaves no tail of a longer old
// one: "AB" over "ABCDE" stores A, B and 30 zeros.
MemResult CLibraryBase::SetComment(
    uint32_t entry, const char* text, uint32_t length, uint32_t mask, uint32_t mode)
{
    const MemResult checked = CheckSceneAttribute(entry, true);
    if (checked != kMemOK)
        return checked;
    uint8_t padded[kSceneCommentBytes];
    if (!PadComment(text, length, padded))
        return kMemOutOfRange;
    // The live comment is written straight through its element with the caller's mode. Eight
    // parameters of four characters each make up the 32 bytes, hence the range kComment1 to
    // kComment1 + 7.
    if (entry == kLibCurrentMemory) {
        CElement* comment = m_memory->GetElement(kSceneComment);
        return comment ? comment->SetChannelBytes(0, kComment1, kComment1 + 7, padded, mask, mode)
                       : MemResult(kMemNotAvailable);
    }
    // Passes force as false, so a protected entry is refused with kMemProtected.
    const MemResult result = SetEntryChannelBytes(
        entry, kSceneComment, 0, kComment1, kComment1 + 7, padded, mask, false, mode);
    SendLibraryEvent(18, mask, entry);
    return result;
}

// out must hold 33 bytes, 32 characters and a closing zero. Clearing them first leaves an empty
// string when the entry is refused.
MemResult CLibraryBase::GetComment(uint32_t entry, char* out)
{
    std::memset(out, 0, kSceneCommentBytes + 1);
    const MemResult checked = CheckSceneAttribute(entry, false);
    if (checked != kMemOK)
        return checked;
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    if (entry == kLibCurrentMemory) {
        const CElement* comment = m_memory->GetElement(kSceneComment);
        return comment ? comment->GetChannelBytes(0, kComment1, kComment1 + 7, bytes)
                       : MemResult(kMemNotAvailable);
    }
    return GetEntryChannelBytes(entry, kSceneComment, 0, kComment1, kComment1 + 7, bytes);
}

// The MIDI message and the date and time of a stored entry are written value by value; a
// refusal puts the entry back as it was and is returned without the attribute's event.
MemResult CLibraryBase::SetEntryValues(
    uint32_t entry, const TSceneValue* values, uint32_t count, uint32_t mask)
{
    uint8_t* address;
    const MemResult located = GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    // Taken before the first write, since SetEntryValue changes the stored slot directly.
    std::memcpy(m_workImage, address, m_slotSize);
    for (uint32_t i = 0; i < count; ++i) {
        // Force is false, so a protected entry already fails on the first value and nothing has
        // been changed by then.
        const MemResult result = SetEntryValue(entry, values[i].element, values[i].channel,
            values[i].parameter, values[i].value, mask, false, 1);
        if (!Accepted(result)) {
            // Puts the whole slot back, which also undoes the values accepted before the refused
            // one.
            std::memcpy(address, m_workImage, m_slotSize);
            return result;
        }
    }
    return kMemOK;
}

// Expects kSceneMidiValues values; each goes to its own channel of a single parameter, and the
// transmit switch follows as the last record. That gives a group of kSceneMidiValues + 1 writes
// that succeed or fail together in a stored entry.
MemResult CLibraryBase::SetMidiMessage(
    uint32_t entry, const uint16_t* values, bool transmit, uint32_t mask)
{
    const MemResult checked = CheckSceneAttribute(entry, true);
    if (checked != kMemOK)
        return checked;
    TSceneValue writes[kSceneMidiValues + 1];
    for (uint32_t c = 0; c < kSceneMidiValues; ++c)
        writes[c] = { kSceneMIDIMessage, kMIDIMessage, c, int32_t(values[c]) };
    writes[kSceneMidiValues] = { kSceneMIDITx, kMIDITxOn, 0, transmit ? 1 : 0 };
    // The current memory takes the group directly, without protection check or library event.
    if (entry == kLibCurrentMemory)
        return WriteSceneValues(entry, writes, kSceneMidiValues + 1, mask, false);
    const MemResult result = SetEntryValues(entry, writes, kSceneMidiValues + 1, mask);
    if (result != kMemOK)
        return result;
    // Sent once after the complete group. The first data word, 2 * kSceneMidiValues, equals the
    // size in bytes of the 16-bit values; the values themselves are not in the event, so a
    // listener has to fetch them.
    SendLibraryEvent(19, mask, entry, 2 * kSceneMidiValues, transmit ? 1 : 0, 0, 0, 4);
    return kMemOK;
}

// Clears the outputs first and fills them after the complete read has succeeded, so a failure
// leaves zeros and false rather than half a message.
MemResult CLibraryBase::GetMidiMessage(uint32_t entry, uint16_t* values, bool* transmit)
{
    std::memset(values, 0, kSceneMidiValues * sizeof(uint16_t));
    *transmit = false;
    const MemResult checked = CheckSceneAttribute(entry, false);
    if (checked != kMemOK)
        return checked;
    // Must list the records in the order used when unpacking below: the values first, the transmit
    // switch at index kSceneMidiValues.
    TSceneValue addresses[kSceneMidiValues + 1];
    for (uint32_t c = 0; c < kSceneMidiValues; ++c)
        addresses[c] = { kSceneMIDIMessage, kMIDIMessage, c, 0 };
    addresses[kSceneMidiValues] = { kSceneMIDITx, kMIDITxOn, 0, 0 };
    int32_t read[kSceneMidiValues + 1];
    const MemResult result = ReadSceneValues(entry, addresses, read, kSceneMidiValues + 1);
    if (result != kMemOK)
        return result;
    for (uint32_t c = 0; c < kSceneMidiValues; ++c)
        values[c] = uint16_t(read[c]);
    *transmit = read[kSceneMidiValues] != 0;
    return kMemOK;
}

// dateTime must point to kSceneDateTimeBytes bytes. They are stored as given, one per channel,
// with no check here that they form a real date.
MemResult CLibraryBase::SetDateTime(uint32_t entry, const uint8_t* dateTime, uint32_t mask)
{
    const MemResult checked = CheckSceneAttribute(entry, true);
    if (checked != kMemOK)
        return checked;
    TSceneValue writes[kSceneDateTimeBytes];
    for (uint32_t c = 0; c < kSceneDateTimeBytes; ++c)
        writes[c] = { kSceneDateTime, kDateTime, c, dateTime[c] };
    if (entry == kLibCurrentMemory)
        return WriteSceneValues(entry, writes, kSceneDateTimeBytes, mask, false);
    const MemResult result = SetEntryValues(entry, writes, kSceneDateTimeBytes, mask);
    if (result != kMemOK)
        return result;
    // Six bytes travel in two words, three in each with the first byte highest. Bytes 1, 2, 3
    // become 0x010203, which is 66051; bytes 4, 5, 6 become 0x040506 in the second word.
    SendLibraryEvent(20, mask, entry,
        (uint32_t(dateTime[0]) << 16) | (uint32_t(dateTime[1]) << 8) | dateTime[2],
        (uint32_t(dateTime[3]) << 16) | (uint32_t(dateTime[4]) << 8) | dateTime[5], 0, 0, 4);
    return kMemOK;
}

// The output stays all zero unless the read succeeds, because the copy loop tests the result as
// part of its condition.
MemResult CLibraryBase::GetDateTime(uint32_t entry, uint8_t* dateTime)
{
    std::memset(dateTime, 0, kSceneDateTimeBytes);
    const MemResult checked = CheckSceneAttribute(entry, false);
    if (checked != kMemOK)
        return checked;
    TSceneValue addresses[kSceneDateTimeBytes];
    for (uint32_t c = 0; c < kSceneDateTimeBytes; ++c)
        addresses[c] = { kSceneDateTime, kDateTime, c, 0 };
    int32_t read[kSceneDateTimeBytes];
    const MemResult result = ReadSceneValues(entry, addresses, read, kSceneDateTimeBytes);
    for (uint32_t c = 0; result == kMemOK && c < kSceneDateTimeBytes; ++c)
        dateTime[c] = uint8_t(read[c]);
    return result;
}

// An output is a channel of the GPI element. The element is fetched here for its limits; the write
// itself looks it up again by number.
MemResult CLibraryBase::SetGpi(uint32_t entry, uint32_t gpi, uint32_t value, uint32_t mask)
{
    const MemResult checked = CheckSceneAttribute(entry, true);
    if (checked != kMemOK)
        return checked;
    const CElement* outputs = m_memory->GetElement(kSceneGPIOut);
    if (!outputs)
        return kMemNotAvailable;
    // Channels count from 0, so with 8 of them gpi 7 is the highest accepted. Checking first means
    // a bad request never opens the entry.
    if (gpi >= outputs->GetChannelCount() || int32_t(value) > outputs->GetIndParamMax(kGPIOut, 0))
        return kMemOutOfRange;
    const TSceneValue values[1] = { { kSceneGPIOut, kGPIOut, gpi, int32_t(value) } };
    // The GPI write keeps its element events, so that the console hears of it.
    const MemResult result = WriteSceneValues(entry, values, 1, mask, false);
    if (result != kMemOK || entry == kLibCurrentMemory)
        return result;
    SendLibraryEvent(21, mask, entry, gpi, value, 0, 0, 4);
    return kMemOK;
}

// value is cleared first and read starts at 0, so a refusal at any stage gives 0.
MemResult CLibraryBase::GetGpi(uint32_t entry, uint32_t gpi, uint8_t* value)
{
    *value = 0;
    const MemResult checked = CheckSceneAttribute(entry, false);
    if (checked != kMemOK)
        return checked;
    const CElement* outputs = m_memory->GetElement(kSceneGPIOut);
    if (!outputs || gpi >= outputs->GetChannelCount())
        return kMemOutOfRange;
    const TSceneValue addresses[1] = { { kSceneGPIOut, kGPIOut, gpi, 0 } };
    int32_t read = 0;
    const MemResult result = ReadSceneValues(entry, addresses, &read, 1);
    *value = uint8_t(read);
    return result;
}

// The two settings are stored as a pair.
MemResult CLibraryBase::SetTransport(
    uint32_t entry, uint32_t assign, uint32_t transport, uint32_t mask)
{
    const MemResult checked = CheckSceneAttribute(entry, true);
    if (checked != kMemOK)
        return checked;
    const CElement* remote = m_memory->GetElement(kSceneRemoteTransport);
    if (!remote)
        return kMemNotAvailable;
    // Both limits are tested before either value is written, so one bad argument leaves the other
    // setting alone as well.
    if (int32_t(assign) > remote->GetIndParamMax(kRemoteAssign, 0)
        || int32_t(transport) > remote->GetIndParamMax(kRemoteTransport, 0))
        return kMemOutOfRange;
    const TSceneValue values[2] = { { kSceneRemoteTransport, kRemoteAssign, 0, int32_t(assign) },
        { kSceneRemoteTransport, kRemoteTransport, 0, int32_t(transport) } };
    const MemResult result = WriteSceneValues(entry, values, 2, mask, true);
    if (result != kMemOK || entry == kLibCurrentMemory)
        return result;
    SendLibraryEvent(22, mask, entry, assign, transport, 0, 0, 4);
    return kMemOK;
}

// Both outputs are 0 on any refusal, so the result has to be checked to tell that from settings
// that really are 0.
MemResult CLibraryBase::GetTransport(uint32_t entry, uint8_t* assign, uint8_t* transport)
{
    *assign = *transport = 0;
    const MemResult checked = CheckSceneAttribute(entry, false);
    if (checked != kMemOK)
        return checked;
    const TSceneValue addresses[2] = { { kSceneRemoteTransport, kRemoteAssign, 0, 0 },
        { kSceneRemoteTransport, kRemoteTransport, 0, 0 } };
    int32_t read[2] = {};
    const MemResult result = ReadSceneValues(entry, addresses, read, 2);
    *assign = uint8_t(read[0]);
    *transport = uint8_t(read[1]);
    return result;
}

MemResult CLibraryBase::SetRecallSafe(uint32_t, uint32_t, uint32_t)
{
    return kMemNotAvailable;
}

MemResult CLibraryBase::GetRecallSafe(uint32_t, uint8_t* value)
{
    *value = 0;
    return kMemNotAvailable;
}

// Has no storage of its own: the answer, the cleared value included, is the one GetRecallSafe
// gives.
MemResult CLibraryBase::GetSpareAttribute(uint32_t entry, uint8_t* value)
{
    return GetRecallSafe(entry, value);
}

// ---------------------------------------------------------------------------------------------
// Attributes of images outside the library

MemResult CLibraryBase::SetBufferTitle(uint8_t* image, const char* title)
{
    if (!image || !Aligned(image))
        return kMemNotAvailable;
    uint32_t i = 0;
    // Ends at the terminating zero or at the full title width, whichever comes first; longer
    // titles are cut. A null title skips the loop and yields a title of spaces.
    for (; title && i < kLibTitleBytes && title[i]; ++i)
        image[i] = uint8_t(title[i]);
    for (; i < kLibTitleBytes; ++i)
        image[i] = ' ';
    // Must follow the last changed byte, or GetBufferTitle and GetBufferProtect would reject the
    // image.
    SetBufferChecksum(image);
    return kMemOK;
}

// out needs kLibTitleBytes + 1 bytes and stays untouched when the image is refused. Padding spaces
// are returned as part of the title.
MemResult CLibraryBase::GetBufferTitle(const uint8_t* image, char* out)
{
    if (!image || !Aligned(image))
        return kMemNotAvailable;
    if (!VerifyBufferChecksum(image))
        return kMemChecksum;
    std::memcpy(out, image, kLibTitleBytes);
    out[kLibTitleBytes] = 0;
    return kMemOK;
}

// Stores the flag as 1 or 0 in the image attribute and then renews the checksum, which
// GetBufferProtect checks before it believes the flag.
MemResult CLibraryBase::SetBufferProtect(uint8_t* image, bool on)
{
    if (!image || !Aligned(image))
        return kMemNotAvailable;
    SetImageAttribute(image, on ? 1 : 0);
    SetBufferChecksum(image);
    return kMemOK;
}

bool CLibraryBase::GetBufferProtect(const uint8_t* image)
{
    // The tests run left to right, so a null or misaligned image is never read. False can thus
    // mean either an unprotected image or an unusable one.
    return image && Aligned(image) && VerifyBufferChecksum(image) && GetImageAttribute(image);
}

// Reads one byte, so neither alignment nor checksum is asked for. The 0 returned for null looks
// the same as variant 0.
uint8_t CLibraryBase::GetBufferVariant(const uint8_t* image) const
{
    return image ? image[kImageVariantOffset] : 0;
}

// Reads or writes scene values of an outside image through its scene area; writes rewrite the
// image's checksum.
MemResult CLibraryBase::BufferSceneAccess(uint8_t* image, const TSceneValue* values, int32_t* out,
    uint32_t count, uint32_t mask, bool write)
{
    if (!(PartFlags() & kLibFlagScene) || !image || !Aligned(image))
        return kMemNotAvailable;
    MemResult result = kMemOK;
    {
        // The inner block ends the view, and with it the detour of the client's base, before the
        // checksum is written.
        CSceneView view(m_memory, image);
        for (uint32_t i = 0; i < count && Accepted(result); ++i) {
            CElement* element = m_memory->GetElement(values[i].element);
            if (!element) {
                result = kMemNotAvailable;
            } else if (write) {
                result = element->SetValue(
                    values[i].channel, values[i].parameter, values[i].value, mask, 2);
            } else {
                out[i] = element->GetValue(values[i].channel, values[i].parameter);
            }
        }
    }
    // Reads leave the image as it is. A write of equal values still passes here and renews the
    // checksum.
    if (write && Accepted(result))
        SetBufferChecksum(image);
    // Callers test for kMemOK, so an unchanged value is reported as success.
    return Accepted(result) ? MemResult(kMemOK) : result;
}

// A patch link of an outside scene image names an entry of the linked library, or one past it.
MemResult CLibraryBase::CheckBufferLink(uint32_t library, uint32_t number) const
{
    if (!(PartFlags() & kLibFlagScene) || library >= m_memory->GetLibraryCount()
        || !m_memory->GetLibraries()[library])
        return kMemNotAvailable;
    return number > uint32_t(m_memory->GetLibraries()[library]->GetLastEntry()) + 1 ? kMemOutOfRange
                                                                                    : kMemOK;
}

// The number is checked against the library as it stands now. The image pointer is checked later,
// in BufferSceneAccess, so a bad number is reported before a bad image.
MemResult CLibraryBase::SetBufferPatchLink(
    uint32_t element, uint32_t library, uint8_t* image, uint32_t number, bool on)
{
    const MemResult checked = CheckBufferLink(library, number);
    if (checked != kMemOK)
        return checked;
    const TSceneValue values[2]
        = { { element, kLinkOn, 0, on ? 1 : 0 }, { element, kLinkNo, 0, int32_t(number) } };
    return BufferSceneAccess(image, values, nullptr, 2, 0, true);
}

MemResult CLibraryBase::GetBufferPatchLink(
    uint32_t element, uint8_t* image, uint16_t* number, bool* on)
{
    const TSceneValue values[2] = { { element, kLinkOn, 0, 0 }, { element, kLinkNo, 0, 0 } };
    // Starts at zero so that an image refused at the outset gives off and 0.
    int32_t read[2] = {};
    const MemResult result = BufferSceneAccess(image, values, read, 2, 0, false);
    *on = read[0] != 0;
    *number = result == kMemOK ? uint16_t(read[1]) : 0;
    return result;
}

// The three link setters for images pair the same elements and libraries as the entry versions,
// but need no event number since nothing is announced.
MemResult CLibraryBase::SetBufferInPatchNum(uint8_t* image, uint32_t number, bool on)
{
    return SetBufferPatchLink(kSceneInPatchLink, kInputPatchLibrary, image, number, on);
}

// The image is not const even for reading, because the view takes a writable pointer for the
// client's base.
MemResult CLibraryBase::GetBufferInPatchNum(uint8_t* image, uint16_t* number, bool* on)
{
    return GetBufferPatchLink(kSceneInPatchLink, image, number, on);
}

MemResult CLibraryBase::SetBufferOutPatchNum(uint8_t* image, uint32_t number, bool on)
{
    return SetBufferPatchLink(kSceneOutPatchLink, kOutputPatchLibrary, image, number, on);
}

MemResult CLibraryBase::GetBufferOutPatchNum(uint8_t* image, uint16_t* number, bool* on)
{
    return GetBufferPatchLink(kSceneOutPatchLink, image, number, on);
}

MemResult CLibraryBase::SetBufferHAPatchNum(uint8_t* image, uint32_t number, bool on)
{
    return SetBufferPatchLink(kSceneHALink, kHeadAmpLibrary, image, number, on);
}

MemResult CLibraryBase::GetBufferHAPatchNum(uint8_t* image, uint16_t* number, bool* on)
{
    return GetBufferPatchLink(kSceneHALink, image, number, on);
}

// Writes the comment as one run of bytes rather than as value records, so it makes the scene, null
// and alignment checks itself.
MemResult CLibraryBase::SetBufferComment(uint8_t* image, const char* text, uint32_t length)
{
    if (!(PartFlags() & kLibFlagScene) || !image || !Aligned(image))
        return kMemNotAvailable;
    uint8_t padded[kSceneCommentBytes];
    if (!PadComment(text, length, padded))
        return kMemOutOfRange;
    CElement* comment = m_memory->GetElement(kSceneComment);
    if (!comment)
        return kMemNotAvailable;
    MemResult result;
    {
        // Limited to this block so that the base is back in place before the checksum is renewed.
        CSceneView view(m_memory, image);
        result = comment->SetChannelBytes(0, kComment1, kComment1 + 7, padded, 0, 2);
    }
    // An unchanged comment needs no new checksum, so kMemOK is the one result that renews it.
    if (result == kMemOK)
        SetBufferChecksum(image);
    return result;
}

// Needs the same 33-byte buffer as GetComment, cleared before the image is looked at.
MemResult CLibraryBase::GetBufferComment(uint8_t* image, char* out)
{
    std::memset(out, 0, kSceneCommentBytes + 1);
    if (!(PartFlags() & kLibFlagScene) || !image || !Aligned(image))
        return kMemNotAvailable;
    const CElement* comment = m_memory->GetElement(kSceneComment);
    if (!comment)
        return kMemNotAvailable;
    CSceneView view(m_memory, image);
    return comment->GetChannelBytes(0, kComment1, kComment1 + 7, reinterpret_cast<uint8_t*>(out));
}

// Hands the caller's mask on to the element writes; the other setters for outside images pass 0.
MemResult CLibraryBase::SetBufferMidiMessage(
    uint8_t* image, const uint16_t* values, bool transmit, uint32_t mask)
{
    TSceneValue writes[kSceneMidiValues + 1];
    for (uint32_t c = 0; c < kSceneMidiValues; ++c)
        writes[c] = { kSceneMIDIMessage, kMIDIMessage, c, int32_t(values[c]) };
    writes[kSceneMidiValues] = { kSceneMIDITx, kMIDITxOn, 0, transmit ? 1 : 0 };
    return BufferSceneAccess(image, writes, nullptr, kSceneMidiValues + 1, mask, true);
}

// Clears its outputs before the access and unpacks after a full success, so no partly read message
// reaches the caller.
MemResult CLibraryBase::GetBufferMidiMessage(uint8_t* image, uint16_t* values, bool* transmit)
{
    std::memset(values, 0, kSceneMidiValues * sizeof(uint16_t));
    *transmit = false;
    TSceneValue reads[kSceneMidiValues + 1];
    for (uint32_t c = 0; c < kSceneMidiValues; ++c)
        reads[c] = { kSceneMIDIMessage, kMIDIMessage, c, 0 };
    reads[kSceneMidiValues] = { kSceneMIDITx, kMIDITxOn, 0, 0 };
    int32_t read[kSceneMidiValues + 1] = {};
    const MemResult result = BufferSceneAccess(image, reads, read, kSceneMidiValues + 1, 0, false);
    for (uint32_t c = 0; result == kMemOK && c < kSceneMidiValues; ++c)
        values[c] = uint16_t(read[c]);
    *transmit = result == kMemOK && read[kSceneMidiValues] != 0;
    return result;
}

// Needs no checks of its own: the records are built from dateTime, and BufferSceneAccess tests the
// image before anything is written.
MemResult CLibraryBase::SetBufferDateTime(uint8_t* image, const uint8_t* dateTime)
{
    TSceneValue writes[kSceneDateTimeBytes];
    for (uint32_t c = 0; c < kSceneDateTimeBytes; ++c)
        writes[c] = { kSceneDateTime, kDateTime, c, dateTime[c] };
    return BufferSceneAccess(image, writes, nullptr, kSceneDateTimeBytes, 0, true);
}

// Keeps the zeros set at the start unless the complete read succeeds.
MemResult CLibraryBase::GetBufferDateTime(uint8_t* image, uint8_t* dateTime)
{
    std::memset(dateTime, 0, kSceneDateTimeBytes);
    TSceneValue reads[kSceneDateTimeBytes];
    for (uint32_t c = 0; c < kSceneDateTimeBytes; ++c)
        reads[c] = { kSceneDateTime, kDateTime, c, 0 };
    int32_t read[kSceneDateTimeBytes] = {};
    const MemResult result = BufferSceneAccess(image, reads, read, kSceneDateTimeBytes, 0, false);
    for (uint32_t c = 0; result == kMemOK && c < kSceneDateTimeBytes; ++c)
        dateTime[c] = uint8_t(read[c]);
    return result;
}

// Limits are tested here because BufferSceneAccess passes channel and value on without a range
// check. As a result an out-of-range gpi is reported even when the image is null.
MemResult CLibraryBase::SetBufferGpi(uint8_t* image, uint32_t gpi, uint32_t value)
{
    const CElement* outputs = m_memory->GetElement(kSceneGPIOut);
    if (!(PartFlags() & kLibFlagScene) || !outputs)
        return kMemNotAvailable;
    if (gpi >= outputs->GetChannelCount() || int32_t(value) > outputs->GetIndParamMax(kGPIOut, 0))
        return kMemOutOfRange;
    const TSceneValue values[1] = { { kSceneGPIOut, kGPIOut, gpi, int32_t(value) } };
    return BufferSceneAccess(image, values, nullptr, 1, 0, true);
}

// The channel limit is checked before the image is opened; the zero in read covers an image
// refused later.
MemResult CLibraryBase::GetBufferGpi(uint8_t* image, uint32_t gpi, uint8_t* value)
{
    *value = 0;
    const CElement* outputs = m_memory->GetElement(kSceneGPIOut);
    if (!(PartFlags() & kLibFlagScene) || !outputs)
        return kMemNotAvailable;
    if (gpi >= outputs->GetChannelCount())
        return kMemOutOfRange;
    const TSceneValue values[1] = { { kSceneGPIOut, kGPIOut, gpi, 0 } };
    int32_t read = 0;
    const MemResult result = BufferSceneAccess(image, values, &read, 1, 0, false);
    *value = uint8_t(read);
    return result;
}

// Both limits are tested before the view is opened, so an out-of-range argument changes neither
// setting in the image.
MemResult CLibraryBase::SetBufferTransport(uint8_t* image, uint32_t assign, uint32_t transport)
{
    const CElement* remote = m_memory->GetElement(kSceneRemoteTransport);
    if (!(PartFlags() & kLibFlagScene) || !remote)
        return kMemNotAvailable;
    if (int32_t(assign) > remote->GetIndParamMax(kRemoteAssign, 0)
        || int32_t(transport) > remote->GetIndParamMax(kRemoteTransport, 0))
        return kMemOutOfRange;
    const TSceneValue values[2] = { { kSceneRemoteTransport, kRemoteAssign, 0, int32_t(assign) },
        { kSceneRemoteTransport, kRemoteTransport, 0, int32_t(transport) } };
    return BufferSceneAccess(image, values, nullptr, 2, 0, true);
}

MemResult CLibraryBase::GetBufferTransport(uint8_t* image, uint8_t* assign, uint8_t* transport)
{
    const TSceneValue values[2] = { { kSceneRemoteTransport, kRemoteAssign, 0, 0 },
        { kSceneRemoteTransport, kRemoteTransport, 0, 0 } };
    // Zeroed because both cells are copied out whatever the result; a refused image therefore
    // gives 0 and 0.
    int32_t read[2] = {};
    const MemResult result = BufferSceneAccess(image, values, read, 2, 0, false);
    *assign = uint8_t(read[0]);
    *transport = uint8_t(read[1]);
    return result;
}

MemResult CLibraryBase::SetBufferRecallSafe(uint8_t*, uint32_t)
{
    return kMemNotAvailable;
}

MemResult CLibraryBase::GetBufferRecallSafe(uint8_t*, uint8_t* value)
{
    *value = 0;
    return kMemNotAvailable;
}

// Follows GetBufferRecallSafe in result and value, as GetSpareAttribute does for entries.
MemResult CLibraryBase::GetBufferSpareAttribute(uint8_t* image, uint8_t* value)
{
    return GetBufferRecallSafe(image, value);
}

// ---------------------------------------------------------------------------------------------
// Single values inside stored entries

MemResult CLibraryBase::GetImageValue(
    uint32_t element, uint32_t parameter, uint32_t channel, int32_t* value, const uint8_t* image)
{
    if (!image)
        return kMemNotAvailable;
    // The part the image belongs to first, then the others in order.
    const uint32_t own = image[kImageVariantOffset];
    if (own < m_partCount) {
        SelectPart(own);
        const MemResult result
            = CCollectionBase::GetImageValue(element, parameter, channel, value, image);
        // Out of range means that this part does not know the value, so another may. Any other
        // answer, success or error, is final.
        if (result != kMemOutOfRange)
            return result;
    }
    for (uint32_t part = 0; part < m_partCount; ++part) {
        // The image's own part has already been tried above.
        if (part == own)
            continue;
        SelectPart(part);
        const MemResult result
            = CCollectionBase::GetImageValue(element, parameter, channel, value, image);
        if (result != kMemOutOfRange)
            return result;
    }
    return kMemOutOfRange;
}

// Goes through this class's GetImageValue, so the search over the parts applies to stored entries
// too.
MemResult CLibraryBase::GetEntryImageValue(
    uint32_t entry, uint32_t element, uint32_t parameter, uint32_t channel, int32_t* value)
{
    uint8_t* address;
    const MemResult located = StoredImage(entry, &address);
    if (located != kMemOK)
        return located;
    return GetImageValue(element, parameter, channel, value, address);
}

// Unlike reading, writing tries a single part, the one named by the image's variant byte. The last
// argument is not used.
MemResult CLibraryBase::SetEntryImageValue(
    uint32_t entry, uint32_t element, uint32_t parameter, uint32_t channel, int32_t value, uint32_t)
{
    uint8_t* address;
    MemResult located = StoredImage(entry, &address);
    // Entries up to m_lastReadOnly can be read through StoredImage but must not change. An error
    // from StoredImage takes precedence over this one.
    if (located == kMemOK && entry <= m_lastReadOnly)
        located = kMemReadOnly;
    if (located != kMemOK)
        return located;
    // A variant outside the known parts leaves the current selection in force.
    if (address[kImageVariantOffset] < m_partCount)
        SelectPart(address[kImageVariantOffset]);
    const MemResult result = SetImageValue(element, parameter, channel, value, address);
    // The checksum is renewed after a successful write; otherwise the entry keeps the one it had.
    if (result == kMemOK)
        UpdateEntryChecksum(entry);
    return result;
}

// Range, validity, read-only state and protection are tested in that order, so the first failing
// one decides the answer. Scene elements are then written through a view, others directly in the
// image, and event 54 follows for a real change.
MemResult CLibraryBase::SetEntryValue(uint32_t entry, uint32_t element, uint32_t channel,
    uint32_t parameter, int32_t value, uint32_t mask, bool force, uint32_t mode)
{
    // 1.
    if (entry > m_last)
        return kMemOutOfRange;
    if (!GetValidBit(entry))
        return kMemNotAvailable;
    if (entry <= m_lastReadOnly)
        return kMemReadOnly;
    // The attribute that holds the protection must stay writable on a protected entry, or the
    // protection could not be lifted without force.
    const bool protectFlag = element == kBackupLibraryAttribute && parameter == kAttribute;
    if (!force && !protectFlag && IsEntryProtected(entry))
        return kMemProtected;
    CElement* target = m_memory->GetElement(element);
    if (!target)
        return kMemOutOfRange;
    MemResult result;
    // Carries the requested value into the event unless the scene branch replaces it with what the
    // element really holds.
    int32_t stored = value;
    if ((PartFlags() & kLibFlagScene) && target->IsSceneArea()) {
        // 2.
        CSceneView view(m_memory, entry);
        if (view.result() != kMemOK)
            return view.result();
        // Element events are off while the base points at the entry, since they would speak of
        // live values. The old state is restored rather than switched on, so a caller's own
        // silence is kept.
        const bool notify = m_memory->IsNotifyOn();
        m_memory->SetNotifyOn(false);
        result = target->SetValue(channel, parameter, value, mask, mode);
        UpdateEntryChecksum(entry);
        // Has to be read while the view is open; after it, the same call would return the live
        // value.
        stored = target->GetValue(channel, parameter);
        m_memory->SetNotifyOn(notify);
    } else {
        // 3.
        result = SetEntryImageValue(entry, element, parameter, channel, value, 1);
    }
    // 4.
    if (result == kMemOK)
        SendLibraryEvent(54, mask, entry, uint32_t(stored), element, parameter, channel, 6);
    return result;
}

// Gives value the element's default before the checks, so a refused entry still yields something
// usable, or 0 if the element does not exist. The result must be tested to tell this from a stored
// value.
MemResult CLibraryBase::GetEntryValue(
    uint32_t entry, uint32_t element, uint32_t channel, uint32_t parameter, int32_t* value)
{
    const CElement* target = m_memory->GetElement(element);
    *value = target ? target->GetDefaultValue(channel, parameter) : 0;
    if (entry > m_last)
        return kMemOutOfRange;
    if (!GetValidBit(entry))
        return kMemNotAvailable;
    if (!target)
        return kMemOutOfRange;
    if ((PartFlags() & kLibFlagScene) && target->IsSceneArea()) {
        CSceneView view(m_memory, entry);
        if (view.result() != kMemOK)
            return view.result();
        *value = target->GetValue(channel, parameter);
        return kMemOK;
    }
    return GetEntryImageValue(entry, element, parameter, channel, value);
}

// Writes the parameters first to last, both included, from four bytes each, so source must hold 4
// * (last - first + 1) bytes; the comment's eight parameters need 32.
MemResult CLibraryBase::SetEntryChannelBytes(uint32_t entry, uint32_t element, uint32_t channel,
    uint32_t first, uint32_t last, const uint8_t* source, uint32_t mask, bool force, uint32_t mode)
{
    // 1.
    if (entry > m_last)
        return kMemOutOfRange;
    if (!GetValidBit(entry))
        return kMemNotAvailable;
    if (entry <= m_lastReadOnly)
        return kMemReadOnly;
    // Here the whole kBackupLibraryAttribute element is exempt from protection, where
    // SetEntryValue exempts its kAttribute parameter.
    if (!force && element != kBackupLibraryAttribute && IsEntryProtected(entry))
        return kMemProtected;
    CElement* target = m_memory->GetElement(element);
    if (!target || !source || first > last)
        return kMemOutOfRange;
    if ((PartFlags() & kLibFlagScene) && target->IsSceneArea()) {
        // 2.
        MemResult result;
        {
            CSceneView view(m_memory, entry);
            if (view.result() != kMemOK)
                return view.result();
            // One block write is kept silent here and reported afterwards, parameter by parameter.
            const bool notify = m_memory->IsNotifyOn();
            m_memory->SetNotifyOn(false);
            result = target->SetChannelBytes(channel, first, last, source, mask, mode);
            UpdateEntryChecksum(entry);
            m_memory->SetNotifyOn(notify);
        }
        // Runs after the view above has ended, because GetEntryValue opens a view of its own. The
        // values are read back from the entry, so the events carry what was stored.
        if (result == kMemOK && m_memory->IsNotifyOn()) {
            for (uint32_t p = first; p <= last; ++p) {
                int32_t value;
                if (GetEntryValue(entry, element, channel, p, &value) == kMemOK)
                    SendLibraryEvent(54, mask, entry, uint32_t(value), element, p, channel, 6);
            }
        }
        return result;
    }
    // 3.
    MemResult result = kMemOK;
    for (uint32_t p = first; p <= last; ++p, source += 4) {
        // The first byte is the highest: the bytes 'A', 'B', 0, 0 become 0x41420000.
        // GetEntryChannelBytes splits values in the same order, so text survives the round trip.
        const int32_t value = int32_t((uint32_t(source[0]) << 24) | (uint32_t(source[1]) << 16)
            | (uint32_t(source[2]) << 8) | source[3]);
        result = SetEntryValue(entry, element, channel, p, value, mask, false, 1);
    }
    return result;
}

// For elements outside the scene area the destination needs one byte more than the data, since a
// zero is put behind the last value: eight parameters take 33 bytes.
MemResult CLibraryBase::GetEntryChannelBytes(uint32_t entry, uint32_t element, uint32_t channel,
    uint32_t first, uint32_t last, uint8_t* destination)
{
    if (entry > m_last)
        return kMemOutOfRange;
    if (!GetValidBit(entry))
        return kMemNotAvailable;
    const CElement* target = m_memory->GetElement(element);
    if (!target || !destination || first > last)
        return kMemOutOfRange;
    if ((PartFlags() & kLibFlagScene) && target->IsSceneArea()) {
        CSceneView view(m_memory, entry);
        if (view.result() != kMemOK)
            return view.result();
        return target->GetChannelBytes(channel, first, last, destination);
    }
    // The pointer moves on by four even when a value cannot be read, so later values keep their
    // places and the skipped four bytes stay as the caller left them.
    for (uint32_t p = first; p <= last; ++p, destination += 4) {
        int32_t value;
        if (GetEntryValue(entry, element, channel, p, &value) != kMemOK)
            continue;
        destination[0] = uint8_t(uint32_t(value) >> 24);
        destination[1] = uint8_t(uint32_t(value) >> 16);
        destination[2] = uint8_t(uint32_t(value) >> 8);
        destination[3] = uint8_t(value);
    }
    *destination = 0;
    return kMemOK;
}

// Finds where an element begins in a stored image, asking for parameter 0 of channel 0. The
// address points into the entry itself, not to a copy, so a change made through it would also need
// UpdateEntryChecksum.
MemResult CLibraryBase::FindEntryItem(
    uint32_t entry, uint32_t element, uint32_t, uint8_t** address, uint32_t* count)
{
    *address = nullptr;
    *count = 0;
    uint8_t* image;
    const MemResult located = StoredImage(entry, &image);
    if (located != kMemOK)
        return located;
    // The layout depends on the version the image was stored with, so offsets must come from that
    // version's list; without one the image cannot be interpreted.
    const uint32_t* list = GetContentList(GetImageVersion(image));
    if (!list)
        return kMemVersion;
    uint32_t offset, bit;
    const MemResult found = LocateValue(list, element, 0, 0, &offset, &bit, count);
    // The address is set on success alone and is otherwise null.
    if (found == kMemOK)
        *address = image + offset;
    return found;
}

// Copies one parameter as an array. For scene elements the element does the copying and judges the
// size; for others the bytes are taken from the image as they are stored.
MemResult CLibraryBase::GetEntryParamArray(
    uint32_t entry, uint32_t element, uint32_t parameter, uint32_t size, void* destination)
{
    if (entry > m_last)
        return kMemOutOfRange;
    if (!GetValidBit(entry))
        return kMemNotAvailable;
    const CElement* target = m_memory->GetElement(element);
    if (!target)
        return kMemOutOfRange;
    if ((PartFlags() & kLibFlagScene) && target->IsSceneArea()) {
        CSceneView view(m_memory, entry);
        if (view.result() != kMemOK)
            return view.result();
        return target->GetParamArray(parameter, size, destination);
    }
    uint8_t* image;
    const MemResult located = GetListEntryAddress(entry, &image);
    if (located != kMemOK)
        return located;
    uint32_t offset, bit, count;
    const MemResult found = LocateValue(
        GetContentList(GetImageVersion(image)), element, parameter, 0, &offset, &bit, &count);
    if (found != kMemOK)
        return found;
    // The size follows from the count found in the image's own content list, not from the caller's
    // buffer.
    const uint32_t bytes = target->GetParamBytes(parameter, count);
    // A buffer that is too small gets nothing at all rather than a shortened array.
    if (size < bytes)
        return kMemNotEnoughBuffer;
    std::memcpy(destination, image + offset, bytes);
    return kMemOK;
}

// Accepts scene elements alone; there is no direct image path here as there is in
// GetEntryParamArray.
MemResult CLibraryBase::SetEntryParamArray(uint32_t entry, uint32_t element, uint32_t parameter,
    uint32_t size, const void* source, uint32_t mask, bool force)
{
    if (entry > m_last)
        return kMemOutOfRange;
    if (!GetValidBit(entry))
        return kMemNotAvailable;
    if (entry <= m_lastReadOnly)
        return kMemReadOnly;
    if (!force && IsEntryProtected(entry))
        return kMemProtected;
    CElement* target = m_memory->GetElement(element);
    if (!target || !(PartFlags() & kLibFlagScene) || !target->IsSceneArea())
        return kMemNotAvailable;
    CSceneView view(m_memory, entry);
    if (view.result() != kMemOK)
        return view.result();
    const MemResult result = target->SetParamArray(parameter, size, source, mask);
    // Renewed whatever the element answered, so the checksum matches the bytes that are now in the
    // entry.
    UpdateEntryChecksum(entry);
    return result;
}
