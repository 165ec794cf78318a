// Attributes of stored scenes, of the current memory and of outside images, and single values
// inside stored entries.
#include "LibraryFixture.h"

#include <cstring>

using namespace zt4r::test;

namespace {

class EntryAttributes : public LibraryTest {
protected:
    // Scene 20 gets data for each test, while its neighbour 21 is left without any and serves as
    // the empty entry in several cases. The recorder is emptied afterwards so that event counts
    // cover the test's own calls and not this store. EXPECT is used because the ASSERT macros
    // return from the function, which a constructor does not allow.
    EntryAttributes()
    {
        EXPECT_EQ(StoreEntry(0, 20), kMemOK);
        m_recorder.clear();
    }
    CLibraryBase* Scenes() { return L(0); }
    std::vector<uint8_t> SceneArea()
    {
        // The bytes are copied because the pool base points at live memory; a kept pointer would
        // compare the area with itself and find no difference.
        const uint8_t* base = memory().GetPoolBase(kCategoryScene);
        return std::vector<uint8_t>(base, base + memory().GetPoolUsage(kCategoryScene));
    }
};

// The argument checks of the setters, one table.
struct AttributeCase {
    const char* name;
    uint32_t library, entry;
    // A plain function pointer gives setters with different arguments one signature, so the value
    // under test sits in the wrapper and the table row names just the library and entry.
    MemResult (*set)(CLibraryBase* library, uint32_t entry);
    MemResult expected;
};

class AttributeChecks : public EntryAttributes,
                        public ::testing::WithParamInterface<AttributeCase> { };

TEST_P(AttributeChecks, ComeBeforeAnyWrite)
{
    const AttributeCase& c = GetParam();
    // Both snapshots have to precede the call. A setter that wrote first and refused later could
    // return the expected code and would still fail here, on the memory values, the library's
    // entries or an event.
    const std::vector<uint8_t> values = MemoryValues(memory());
    const std::vector<uint8_t> entries = LibraryEntries(L(c.library));
    EXPECT_EQ(c.set(L(c.library), c.entry), c.expected);
    EXPECT_EQ(MemoryValues(memory()), values);
    EXPECT_EQ(LibraryEntries(L(c.library)), entries);
    EXPECT_TRUE(m_recorder.events().empty());
}

MemResult Comment33(CLibraryBase* l, uint32_t e)
{
    // The text has 34 characters, so all 33 bytes asked for can be read and it is the length that
    // is refused.
    return l->SetComment(e, "0123456789012345678901234567890123", 33, kMaskAllClasses, 2);
}
MemResult InPatch3(CLibraryBase* l, uint32_t e)
{
    // Number 3 is what fails here; number 1 is taken for the same entry further down.
    return l->SetInPatchNum(e, 3, true, kMaskAllClasses);
}
MemResult Gpi12(CLibraryBase* l, uint32_t e)
{
    // Index 12 is the bad argument here. GpiValue5 turns this round, with index 2 and a value
    // above the 4 that is accepted below.
    return l->SetGpi(e, 12, 1, kMaskAllClasses);
}
MemResult GpiValue5(CLibraryBase* l, uint32_t e)
{
    return l->SetGpi(e, 2, 5, kMaskAllClasses);
}
MemResult Transport(CLibraryBase* l, uint32_t e)
{
    return l->SetTransport(e, 3, 1, kMaskAllClasses);
}
MemResult DateTime(CLibraryBase* l, uint32_t e)
{
    // These values are acceptable, which leaves the entry as the ground for refusal: library 7
    // does not offer the attribute, entry 0 is read-only and entry 21 has no data.
    const uint8_t when[6] = { 24, 5, 17, 20, 15, 0 };
    return l->SetDateTime(e, when, kMaskAllClasses);
}

INSTANTIATE_TEST_SUITE_P(Setters, AttributeChecks,
    ::testing::Values(AttributeCase { "CommentOf33", 0, 20, Comment33, kMemOutOfRange },
        AttributeCase { "InPatchBeyondItsLibrary", 0, 20, InPatch3, kMemOutOfRange },
        AttributeCase { "Gpi12", 0, 20, Gpi12, kMemOutOfRange },
        AttributeCase { "GpiValue5", 0, 20, GpiValue5, kMemOutOfRange },
        AttributeCase { "TransportAssign3", 0, 20, Transport, kMemOutOfRange },
        AttributeCase { "DynamicsLibrary", 7, 50, DateTime, kMemNotAvailable },
        AttributeCase { "ReadOnlyDateTime", 0, 0, DateTime, kMemReadOnly },
        AttributeCase { "EntryWithoutData", 0, 21, DateTime, kMemNotAvailable },
        AttributeCase { "BeyondTheLast", 0, 301, InPatch3, kMemOutOfRange }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryAttributes, AStoredSceneChangesAloneAndKeepsItsChecksum)
{
    const std::vector<uint8_t> area = SceneArea();
    const std::vector<uint8_t> other = Image(Scenes(), 0);
    // Change marks left from building the memory could make the HasChanged check below fail, so
    // they are cleared before the setters run.
    E(kSceneInPatchLink)->ClearAllChanged(kMaskAllClasses);
    const uint8_t when[6] = { 24, 5, 17, 20, 15, 30 };
    // Values not listed are zero, so the whole array can be compared with the message read back.
    const uint16_t midi[kSceneMidiValues] = { 0xF0, 0x43, 0x10, 0x3E, 0xF7 };
    // The mask 0x42 goes to all seven setters in place of kMaskAllClasses, so that the event check
    // below can tell whether the caller's mask is handed through.
    ASSERT_EQ(Scenes()->SetInPatchNum(20, 1, true, 0x42), kMemOK);
    ASSERT_EQ(Scenes()->SetHAPatchNum(20, 2, false, 0x42), kMemOK);
    ASSERT_EQ(Scenes()->SetComment(20, "Act 1", 5, 0x42, 2), kMemOK);
    ASSERT_EQ(Scenes()->SetDateTime(20, when, 0x42), kMemOK);
    ASSERT_EQ(Scenes()->SetGpi(20, 3, 4, 0x42), kMemOK);
    ASSERT_EQ(Scenes()->SetTransport(20, 2, 21, 0x42), kMemOK);
    ASSERT_EQ(Scenes()->SetMidiMessage(20, midi, true, 0x42), kMemOK);

    EXPECT_EQ(SceneArea(), area) << "the live memory is untouched";
    EXPECT_FALSE(E(kSceneInPatchLink)->HasChanged(kMaskAllClasses)) << "and marks nothing";
    EXPECT_EQ(Image(Scenes(), 0), other);
    EXPECT_TRUE(Scenes()->IsValid(20, true)) << "only that entry's checksum was rewritten";
    // A setter that reaches the stored entry by moving the client base has to put it back;
    // otherwise later element access would go on in entry 20 instead of the live memory.
    EXPECT_EQ(E(0)->GetClientBase(), E(0)->GetMainBase());

    uint16_t number = 0;
    bool on = false;
    EXPECT_EQ(Scenes()->GetInPatchNum(20, &number, &on), kMemOK);
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(on);
    char comment[kSceneCommentBytes + 1];
    EXPECT_EQ(Scenes()->GetComment(20, comment), kMemOK);
    // The comparison runs over 32 bytes because a string comparison would stop at the first zero
    // and miss leftovers behind the text.
    EXPECT_EQ(
        std::memcmp(comment, "Act 1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 32), 0)
        << "padded with zeros";
    uint8_t read[6];
    EXPECT_EQ(Scenes()->GetDateTime(20, read), kMemOK);
    EXPECT_EQ(std::memcmp(read, when, 6), 0);
    uint8_t gpi = 0, assign = 0, transport = 0;
    EXPECT_EQ(Scenes()->GetGpi(20, 3, &gpi), kMemOK);
    EXPECT_EQ(gpi, 4);
    EXPECT_EQ(Scenes()->GetTransport(20, &assign, &transport), kMemOK);
    EXPECT_EQ(assign, 2);
    EXPECT_EQ(transport, 21);
    uint16_t message[kSceneMidiValues];
    bool transmit = false;
    EXPECT_EQ(Scenes()->GetMidiMessage(20, message, &transmit), kMemOK);
    EXPECT_EQ(std::memcmp(message, midi, sizeof(midi)), 0);
    EXPECT_TRUE(transmit);

    // The events stand in the order of the seven calls above: 15 for the in patch, 17 for the HA
    // patch, 18 for the comment, 20 for date and time, 21 for GPI, 22 for transport and 19 for
    // MIDI. Each must come once, with entry 20 in data[1] and the caller's mask.
    const uint32_t events[] = { 15, 17, 18, 20, 21, 22, 19 };
    for (uint32_t event : events) {
        const auto sent = m_recorder.ofEvent(event);
        ASSERT_EQ(sent.size(), 1u) << event;
        EXPECT_EQ(sent[0].data[1], 20u) << event;
        EXPECT_EQ(sent[0].mask, 0x42u) << event;
    }
    // The first three bytes of the value travel in one word, the first byte highest: 24, 5 and 17
    // give 0x180511.
    EXPECT_EQ(m_recorder.ofEvent(20)[0].data[2], (24u << 16) | (5u << 8) | 17u);
    EXPECT_EQ(m_recorder.ofEvent(19)[0].data[2], 40u);
}

TEST_F(EntryAttributes, TheCurrentMemoryTakesThemAsEdits)
{
    // With kLibCurrentMemory the setter works on the live elements, so the change is announced by
    // element events such as 28 and not by 16, the library event of this attribute.
    ASSERT_EQ(Scenes()->SetOutPatchNum(kLibCurrentMemory, 2, true, kMaskAllClasses), kMemOK);
    EXPECT_EQ(E(kSceneOutPatchLink)->GetValue(0, kLinkNo), 2);
    EXPECT_EQ(E(kSceneOutPatchLink)->GetValue(0, kLinkOn), 1);
    EXPECT_TRUE(m_recorder.ofEvent(16).empty()) << "no library event for the current memory";
    EXPECT_FALSE(m_recorder.ofEvent(28).empty()) << "the element's own events";
}

TEST_F(EntryAttributes, RefusalsOfTheElementLayerAreReportedAndLeaveTheEntryWhole)
{
    const std::vector<uint8_t> entry = Image(Scenes(), 20);
    LockAtGuestLevel(kUK_SceneList_Store_Sort);
    m_recorder.clear();
    const uint16_t midi[kSceneMidiValues] = { 1, 2, 3, 4 };
    // A message consists of several values. The lock must be found before the first one is stored,
    // as a refusal halfway would leave a mixed message in the entry.
    EXPECT_EQ(Scenes()->SetMidiMessage(20, midi, true, kMaskAllClasses), kMemParameterLocked);
    EXPECT_EQ(Image(Scenes(), 20), entry) << "no value of the message went in";
    EXPECT_TRUE(m_recorder.ofEvent(19).empty());
    EXPECT_EQ(Scenes()->SetTransport(kLibCurrentMemory, 1, 1, kMaskAllClasses), kMemParameterLocked)
        << "not success";
    EXPECT_EQ(E(kSceneRemoteTransport)->GetValue(0, kRemoteAssign), 0);
    EXPECT_EQ(E(0)->GetClientBase(), E(0)->GetMainBase());
}

TEST_F(EntryAttributes, SingleValuesOfAProtectedEntry)
{
    ASSERT_EQ(Scenes()->SetProtect(20, true, kMaskAllClasses, 0), kMemOK);
    m_recorder.clear();
    EXPECT_EQ(Scenes()->SetEntryValue(20, kInputFader, 3, kFader, 100, kMaskAllClasses, false, 2),
        kMemProtected);
    // The protect flag is itself a value of the entry and exempt from the protection; without that
    // exception this call could not open the scene again. Once it is 0, the fader write refused
    // above goes through.
    EXPECT_EQ(Scenes()->SetEntryValue(
                  20, kBackupLibraryAttribute, 0, kAttribute, 0, kMaskAllClasses, false, 2),
        kMemOK)
        << "the protect flag itself";
    EXPECT_FALSE(Scenes()->GetProtect(20));
    EXPECT_TRUE(Scenes()->IsValid(20, true));
    ASSERT_EQ(Scenes()->SetEntryValue(20, kInputFader, 3, kFader, 100, 0x12, false, 2), kMemOK);
    int32_t value = 0;
    EXPECT_EQ(Scenes()->GetEntryValue(20, kInputFader, 3, kFader, &value), kMemOK);
    EXPECT_EQ(value, 100);
    EXPECT_NE(E(kInputFader)->GetValue(3, kFader), 100) << "the memory keeps its fader";
    // There are two events and not three, since the refused fader write raised none. The first
    // belongs to the protect flag, the second to the fader, with the value in data[2] and the
    // element in data[3].
    const auto set = m_recorder.ofEvent(54);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[1].data[2], 100u);
    EXPECT_EQ(set[1].data[3], uint32_t(kInputFader));
    EXPECT_EQ(set[1].mask, 0x12u);
    EXPECT_EQ(Scenes()->SetEntryValue(0, kInputFader, 3, kFader, 1, 0, true, 2), kMemReadOnly);
    EXPECT_EQ(Scenes()->GetEntryValue(21, kInputFader, 3, kFader, &value), kMemNotAvailable);
}

TEST_F(EntryAttributes, ImageValuesSearchEveryPart)
{
    CLibraryBase* outputs = L(4);
    E(kMatrixFader)->SetValue(2, kFader, 321, kMaskAllClasses, 2);
    // The third argument picks the mix (0) or matrix (1) kind and the fourth the source channel.
    // Matrix channel 2 is stored here, yet its fader is found at channel 0 of the image.
    ASSERT_EQ(StoreEntry(4, 30, 1, 2), kMemOK);
    int32_t value = 0;
    // GetEntryImageValue takes the parameter before the channel, while GetEntryValue and
    // SetEntryValue take the channel first. All are plain integers, so swapped arguments would
    // still compile.
    EXPECT_EQ(outputs->GetEntryImageValue(30, kMatrixFader, kFader, 0, &value), kMemOK);
    EXPECT_EQ(value, 321);
    EXPECT_EQ(outputs->GetEntryImageValue(30, kInputFader, kFader, 0, &value), kMemOutOfRange)
        << "no part holds it";
    ASSERT_EQ(StoreEntry(4, 31, 0, 2), kMemOK);
    EXPECT_EQ(outputs->GetEntryImageValue(31, kMatrixFader, kFader, 0, &value), kMemOK)
        << "a mix image: the matrix part's list holds the parameter";
    ASSERT_EQ(outputs->SetEntryValue(30, kMatrixFader, 0, kFader, 400, kMaskAllClasses, false, 2),
        kMemOK);
    EXPECT_TRUE(outputs->IsValid(30, true));
    EXPECT_EQ(outputs->GetEntryImageValue(30, kMatrixFader, kFader, 0, &value), kMemOK);
    EXPECT_EQ(value, 400);
}

TEST_F(EntryAttributes, TheSceneBaseOnlyMovesToAnEntryThatExists)
{
    CElement* any = E(0);
    EXPECT_EQ(any->SetClientBaseToSceneEntry(301), kMemOutOfRange);
    EXPECT_EQ(any->GetClientBase(), any->GetMainBase());
    ASSERT_EQ(any->SetClientBaseToSceneEntry(20), kMemOK);
    // The base points past the image header, where the entry's values begin.
    EXPECT_EQ(any->GetClientBase(), Scenes()->GetEntryImagePointer(20) + kImageHeaderBytes);
    EXPECT_FALSE(any->IsMainClient());
    // The base goes back before the live fader is written. A write that still landed in entry 20
    // would read back as 640 in the last check.
    any->SetClientBase(any->GetMainBase(), false);
    int32_t value = 0;
    E(kInputFader)->SetValue(8, kFader, 640, kMaskAllClasses, 2);
    EXPECT_EQ(Scenes()->GetEntryValue(20, kInputFader, 8, kFader, &value), kMemOK);
    EXPECT_NE(value, 640) << "the entry holds the fader it was stored with";
}

TEST_F(EntryAttributes, OutsideImages)
{
    const uint32_t slot = Scenes()->GetImageSize();
    alignas(4) std::vector<uint8_t> image(slot + 4);
    uint8_t* at = image.data();
    ASSERT_EQ(Scenes()->ReadEntry(20, at, slot, 0), kMemOK);
    const std::vector<uint8_t> area = SceneArea();
    // Buffer setters must renew the image's checksum after a change, since GetBufferTitle refuses
    // an image whose checksum does not match, as the flipped bit below shows. The refused patch
    // number 3 leaves the checksum valid too.
    ASSERT_EQ(Scenes()->SetBufferTitle(at, "Finale"), kMemOK);
    ASSERT_EQ(Scenes()->SetBufferGpi(at, 1, 3), kMemOK);
    ASSERT_EQ(Scenes()->SetBufferInPatchNum(at, 1, true), kMemOK);
    EXPECT_EQ(Scenes()->SetBufferInPatchNum(at, 3, true), kMemOutOfRange);
    EXPECT_TRUE(Scenes()->VerifyBufferChecksum(at));
    EXPECT_EQ(SceneArea(), area);
    char title[kLibTitleBytes + 1];
    ASSERT_EQ(Scenes()->GetBufferTitle(at, title), kMemOK);
    // Titles are padded with spaces to their full width, unlike scene comments, which are padded
    // with zeros.
    EXPECT_EQ(std::string(title), "Finale          ");
    uint8_t gpi = 0;
    EXPECT_EQ(Scenes()->GetBufferGpi(at, 1, &gpi), kMemOK);
    EXPECT_EQ(gpi, 3);
    at[40] ^= 1;
    EXPECT_EQ(Scenes()->GetBufferTitle(at, title), kMemChecksum);
    EXPECT_FALSE(Scenes()->GetBufferProtect(at));
    // The image is damaged by now, so kMemNotAvailable instead of kMemChecksum shows that the
    // alignment, and in the next call the kind of library, is judged before the checksum.
    EXPECT_EQ(Scenes()->GetBufferTitle(at + 1, title), kMemNotAvailable) << "unaligned";
    EXPECT_EQ(L(3)->SetBufferGpi(at, 1, 1), kMemNotAvailable) << "scenes only";
    EXPECT_EQ(E(0)->GetClientBase(), E(0)->GetMainBase());
}

} // namespace
