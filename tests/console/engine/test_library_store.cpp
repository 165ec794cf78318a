// The library store: geometry of the eleven libraries, factory entries, titles, protection,
// validity and the whole-entry transfer with its refusals.
#include "LibraryFixture.h"

#include <cstring>

using namespace zt4r::test;

namespace {

// The shape a library must have once built. Both ends are inclusive, and readOnly is the last
// factory entry, so presets equals readOnly - first + 1: library 5 gives 40 - 1 + 1 = 40, and
// library 0 gives 0 - 0 + 1 = 1. Where first is 1, entry 0 lies outside the reported range and is
// not counted as a preset.
struct Geometry {
    uint32_t id;
    uint16_t first, last, readOnly, presets, parts;
};

class LibraryGeometry : public LibraryTest, public ::testing::WithParamInterface<Geometry> { };

TEST_P(LibraryGeometry, FollowsTheDescription)
{
    const Geometry& g = GetParam();
    CLibraryBase* library = L(g.id);
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(library->IsInitialised());
    EXPECT_EQ(library->GetLibraryId(), g.id);
    EXPECT_EQ(library->GetFirstEntry(), g.first);
    EXPECT_EQ(library->GetLastEntry(), g.last);
    EXPECT_EQ(library->GetLastPresetEntry(), g.readOnly);
    EXPECT_EQ(library->GetPresetCount(), g.presets);
    // Both ends count: 0 to 300 makes 301 entries, 1 to 199 makes 199.
    EXPECT_EQ(library->GetEntryCount(), g.last - g.first + 1);
    EXPECT_EQ(library->GetPartCount(), g.parts);
    // The slot size is the largest part's image, which is part 0's.
    uint32_t largest = 0;
    for (uint32_t p = 0; p < g.parts; ++p)
        largest = std::max(largest, library->GetPartSize(p));
    EXPECT_EQ(library->GetImageSize(), largest);
    EXPECT_EQ(library->GetPartSize(0), largest);
    // The part count itself is one past the last part, and such an index has to give size 0.
    EXPECT_EQ(library->GetPartSize(g.parts), 0u);
    // Entry 0 is the factory image; the presets behind it are sound images of the part.
    EXPECT_EQ(Title(library, 0), "Initial Data    ");
    // The loop starts at 0 even for libraries whose first entry is 1, because entry 0 must be
    // readable and read-only there too.
    for (uint32_t e = 0; e <= g.readOnly; ++e) {
        EXPECT_TRUE(library->IsValid(e, true)) << e;
        EXPECT_TRUE(library->IsReadOnly(e));
    }
    // With false, IsValid looks at the valid bit without testing the image, so this shows that the
    // bit itself is clear behind the factory entries.
    EXPECT_FALSE(library->IsValid(g.readOnly + 1u, false)) << "a reset library holds no data";
    EXPECT_EQ(library->FindFirstFreeEntry(), g.readOnly + 1u);
}

// Libraries 1, 2 and 10 end at entry 1 and have entry 0 read-only, which leaves them a single
// writable entry. The part counts here must agree with the table in EveryPart.
INSTANTIATE_TEST_SUITE_P(Libraries, LibraryGeometry,
    ::testing::Values(Geometry { 0, 0, 300, 0, 1, 1 }, Geometry { 1, 0, 1, 0, 1, 1 },
        Geometry { 2, 0, 1, 0, 1, 1 }, Geometry { 3, 0, 199, 0, 1, 1 },
        Geometry { 4, 0, 199, 0, 1, 3 }, Geometry { 5, 1, 199, 40, 40, 1 },
        Geometry { 6, 1, 199, 3, 3, 3 }, Geometry { 7, 1, 199, 41, 41, 5 },
        Geometry { 8, 0, 199, 0, 1, 2 }, Geometry { 9, 1, 199, 57, 57, 1 },
        Geometry { 10, 0, 1, 0, 1, 1 }));

TEST_F(LibraryTest, StorageFitsItsPoolsWithoutTheHeap)
{
    EXPECT_EQ(memory().GetPoolUsage(1), 0u) << "no block came from the general heap";
    EXPECT_EQ(memory().GetLibraryCount(), 11u);
    // Counts the 300 writable scene entries, 1 to 300. The check below is a lower bound, so other
    // blocks in the same category do not disturb it.
    const uint32_t sceneSlots = 300 * L(0)->GetImageSize();
    EXPECT_GE(memory().GetPoolUsage(kCategorySceneLibrary), sceneSlots);
}

TEST_F(LibraryTest, FactoryEntriesRefuseEveryChange)
{
    for (uint32_t id = 0; id < 11; ++id) {
        CLibraryBase* library = L(id);
        // The image is taken before the refused calls and compared after them, so a call that
        // returns the right code but still alters the entry is caught.
        const std::vector<uint8_t> image = Image(library, 0);
        EXPECT_EQ(library->Store(0, 0, 0, kMaskAllClasses, 0), kMemReadOnly) << id;
        EXPECT_EQ(library->SetTitle(0, "Mine", kMaskAllClasses, 0), kMemReadOnly) << id;
        EXPECT_EQ(library->SetProtect(0, true, kMaskAllClasses, 0), kMemReadOnly) << id;
        // The fifth argument forces the write past protection, but it does not get past read-only.
        // The two refusals are separate rules.
        EXPECT_EQ(
            library->WriteEntry(0, image.data(), uint32_t(image.size()), 0, true, 0), kMemReadOnly)
            << id;
        // The scene library clears through its list editing, which starts after entry 0.
        EXPECT_EQ(library->Clear(0, kMaskAllClasses, 0), id == 0 ? kMemNotAvailable : kMemReadOnly)
            << id;
        EXPECT_EQ(Image(library, 0), image) << id;
    }
    // For the scene list's own editing call, entry 0 is outside the range, hence a range error
    // here and not kMemReadOnly.
    EXPECT_EQ(L(0)->EditClear(0, true, kMaskAllClasses, 0), kMemOutOfRange);
}

TEST_F(LibraryTest, ReservedEffectEntriesAndTitles)
{
    CLibraryBase* effects = L(9);
    // The reserved entries are the tail of the 57 presets. Checking 48 as well pins the lower edge
    // of the block.
    for (uint32_t e = 49; e <= 57; ++e)
        EXPECT_EQ(Title(effects, e), "Reserved        ") << e;
    EXPECT_NE(Title(effects, 48), "Reserved        ");

    CLibraryBase* channels = L(3);
    // The extra byte is for the terminator, which the std::string built from this buffer relies
    // on.
    char title[kLibTitleBytes + 1];
    EXPECT_EQ(channels->GetTitle(7, title), kMemOK);
    EXPECT_EQ(std::string(title), std::string(16, ' ')) << "no data: blanks";
    // An entry without data cannot be titled. Its title is part of its image, and there is no
    // image yet.
    EXPECT_EQ(channels->SetTitle(7, "Vocal", kMaskAllClasses, 0), kMemNotAvailable);
    EXPECT_EQ(channels->GetTitle(200, title), kMemOutOfRange);

    // 65535 is the current title, element 323 of the library's channel.
    m_recorder.clear();
    EXPECT_EQ(channels->SetTitle(kLibCurrentMemory, "Lead Vocal", kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(Title(channels, kLibCurrentMemory), "Lead Vocal      ");
    // A title parameter packs four characters with the first in the highest byte: L, e, a, d are
    // 0x4C, 0x65, 0x61, 0x64. The channel, 3, is the library's number.
    EXPECT_EQ(uint32_t(E(kBackupLibraryTitle)->GetValue(3, kTitle1)), 0x4C656164u);
    EXPECT_TRUE(m_recorder.ofEvent(5).empty()) << "no entry was titled";

    ASSERT_EQ(StoreEntry(3, 7), kMemOK);
    EXPECT_EQ(Title(channels, 7), "Lead Vocal      ") << "the store takes the current title";
    m_recorder.clear();
    EXPECT_EQ(channels->SetTitle(7, "Backing", 0x20, 0), kMemOK);
    EXPECT_EQ(Title(channels, 7), "Backing         ");
    EXPECT_TRUE(channels->IsValid(7, true)) << "the checksum follows the title";
    // Titling a stored entry sends event 5 once, with the entry in data[1] and the caller's class
    // mask passed through unchanged.
    ASSERT_EQ(m_recorder.ofEvent(5).size(), 1u);
    EXPECT_EQ(m_recorder.ofEvent(5)[0].data[1], 7u);
    EXPECT_EQ(m_recorder.ofEvent(5)[0].mask, 0x20u);
}

TEST_F(LibraryTest, ProtectionTravelsInTheImage)
{
    CLibraryBase* channels = L(3);
    // An entry number past the end reads as protected, so a caller that tests protection first
    // will not go on to write there.
    EXPECT_TRUE(channels->GetProtect(200)) << "beyond the last entry";
    EXPECT_FALSE(channels->GetProtect(5));
    EXPECT_EQ(channels->SetProtect(5, true, kMaskAllClasses, 0), kMemNotAvailable) << "no data";
    ASSERT_EQ(StoreEntry(3, 5), kMemOK);
    m_recorder.clear();
    EXPECT_EQ(channels->SetProtect(5, true, kMaskAllClasses, 0), kMemOK);
    EXPECT_TRUE(channels->GetProtect(5));
    EXPECT_TRUE(channels->IsValid(5, true));
    // Event 7 reports the change of protection, and data[2] holds the new state.
    ASSERT_EQ(m_recorder.ofEvent(7).size(), 1u);
    EXPECT_EQ(m_recorder.ofEvent(7)[0].data[2], 1u);
    // Protection blocks the title as well as a new store, so it has to be lifted before either can
    // succeed.
    EXPECT_EQ(channels->SetTitle(5, "x", kMaskAllClasses, 0), kMemProtected);
    EXPECT_EQ(StoreEntry(3, 5), kMemProtected);
    // The flag is read back from a plain copy of the bytes, which shows that it is kept in the
    // image and not in a table beside it.
    std::vector<uint8_t> image = Image(channels, 5);
    EXPECT_TRUE(channels->GetBufferProtect(image.data()));
}

TEST_F(LibraryTest, ACorruptImageKeepsItsValidBitButFailsTheDeepTest)
{
    CLibraryBase* channels = L(3);
    ASSERT_EQ(StoreEntry(3, 9), kMemOK);
    // Flips one bit directly in the stored image. The checksum is not renewed and the library is
    // not told, so the valid bit stays set.
    channels->GetEntryImagePointer(9)[40] ^= 0x10;
    EXPECT_TRUE(channels->IsValid(9, false));
    EXPECT_FALSE(channels->IsValid(9, true));
    // Recall must test the checksum before it writes any value. The snapshot would show a recall
    // that fails halfway through.
    const std::vector<uint8_t> values = MemoryValues(memory());
    EXPECT_EQ(channels->Recall(0, 0, 9, kMaskAllClasses, 0, 0), kMemChecksum);
    EXPECT_EQ(MemoryValues(memory()), values);
    // Rebuilding takes the bits from the images themselves, so the damaged entry now loses its bit
    // and the quick test agrees with the deep one.
    channels->RebuildValidBits();
    EXPECT_FALSE(channels->IsValid(9, false));
}

TEST_F(LibraryTest, FindFirstFreeEntryOfAFullLibrary)
{
    // Library 1 has entry 0 read-only and entry 1 writable, so one store fills it. A full library
    // is not reported as an error: callers must compare the result with GetLastEntry before using
    // it.
    CLibraryBase* patches = L(1);
    EXPECT_EQ(patches->FindFirstFreeEntry(), 1u);
    ASSERT_EQ(StoreEntry(1, 1), kMemOK);
    EXPECT_EQ(patches->FindFirstFreeEntry(), 2u) << "last + 1";
}

// Every part of every library: its memory as an image, written into an entry and read back.
struct PartCase {
    uint32_t id, part;
};

class EntryRoundTrip : public LibraryTest, public ::testing::WithParamInterface<PartCase> { };

TEST_P(EntryRoundTrip, WriteEntryAndReadEntryAgree)
{
    const PartCase& c = GetParam();
    CLibraryBase* library = L(c.id);
    const uint32_t slot = library->GetImageSize();
    // Whatever the version element holds, the image names the layout it is written in.
    CElement* version = E(kBackupLibraryVersion);
    ASSERT_EQ(version->WriteValueDirect(library->GetDataType(), 0, version->GetStaticParamMax(0)),
        kMemOK);
    // The filler is neither zero nor image data, so any byte that the save leaves untouched shows
    // up in the check of the tail below.
    std::vector<uint8_t> image(slot, 0xEE);
    ASSERT_EQ(library->SaveMemoryToBuffer(c.part, 0, image.data(), slot), kMemOK);
    EXPECT_EQ(library->GetBufferVariant(image.data()), c.part);
    EXPECT_TRUE(library->VerifyBufferChecksum(image.data()));
    // Validation gets a copy, which keeps the saved bytes as they were for the comparison with
    // what is read back.
    std::vector<uint8_t> checked = image;
    EXPECT_EQ(library->ValidateImage(checked.data(), slot), kMemOK);
    for (uint32_t i = library->GetPartSize(c.part); i < slot; ++i)
        ASSERT_EQ(image[i], 0) << "beyond the part's image the slot is zero";

    // The last entry is writable in all eleven libraries, since readOnly is below last in each row
    // of the geometry table.
    const uint32_t entry = library->GetLastEntry();
    m_recorder.clear();
    ASSERT_EQ(library->WriteEntry(entry, image.data(), slot, 0x40, false, 0), kMemOK);
    EXPECT_TRUE(library->IsValid(entry, true));
    // No library has a part 99, so a call that returns kMemOK without filling in the variable is
    // noticed.
    uint16_t variant = 99;
    EXPECT_EQ(library->GetEntryVariant(entry, &variant), kMemOK);
    EXPECT_EQ(variant, c.part);
    // A write sends event 2 exactly once, naming the library and the entry and carrying the mask
    // given to WriteEntry.
    const auto written = m_recorder.ofEvent(2);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].data[0], c.id);
    EXPECT_EQ(written[0].data[1], entry);
    EXPECT_EQ(written[0].data[2], 0xFFFFu);
    EXPECT_EQ(written[0].mask, 0x40u);

    std::vector<uint8_t> back(slot, 0xEE);
    // The size goes in as the room in the buffer and must come back as the whole slot, even when
    // the part's own image is shorter.
    uint32_t size = slot;
    ASSERT_EQ(library->ReadEntryPart(c.part, entry, back.data(), &size, true), kMemOK);
    EXPECT_EQ(size, slot);
    EXPECT_EQ(back, image);
}

// Builds one case per part, 20 in all. The counts are written out because the test parameters are
// made without a fixture, so there is no built library to ask.
std::vector<PartCase> EveryPart()
{
    const uint32_t parts[11] = { 1, 1, 1, 1, 3, 1, 3, 5, 2, 1, 1 };
    std::vector<PartCase> cases;
    for (uint32_t id = 0; id < 11; ++id) {
        for (uint32_t p = 0; p < parts[id]; ++p)
            cases.push_back({ id, p });
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    EveryPart, EntryRoundTrip, ::testing::ValuesIn(EveryPart()), [](const auto& info) {
        // Test names may hold letters, digits and underscores and must be unique, so library and
        // part numbers are joined without separators.
        return "Library" + std::to_string(info.param.id) + "Part" + std::to_string(info.param.part);
    });

// Images that WriteEntry refuses: the entry keeps what it had.
struct DamageCase {
    const char* name;
    // Receives the library too, since some kinds of damage need its part sizes or must renew the
    // checksum.
    void (*damage)(std::vector<uint8_t>& image, CLibraryBase* library);
    // Added to the slot size passed to WriteEntry. The buffer itself does not change.
    int32_t sizeChange;
    MemResult expected;
};

class DamagedEntries : public LibraryTest, public ::testing::WithParamInterface<DamageCase> { };

TEST_P(DamagedEntries, AreRefusedAndLeaveTheEntry)
{
    const DamageCase& c = GetParam();
    CLibraryBase* library = L(4);
    const uint32_t slot = library->GetImageSize();
    // The entry is filled first, with data from another channel than the image below, so that an
    // unwanted overwrite could be seen in the comparison.
    ASSERT_EQ(StoreEntry(4, 20, 1, 2), kMemOK);
    const std::vector<uint8_t> entries = LibraryEntries(library);
    // Eight spare bytes keep the announced size inside the buffer in the case that is one byte too
    // long.
    std::vector<uint8_t> image(slot + 8);
    ASSERT_EQ(library->SaveMemoryToBuffer(1, 3, image.data(), slot), kMemOK);
    c.damage(image, library);
    m_recorder.clear();
    EXPECT_EQ(library->WriteEntry(
                  20, image.data(), uint32_t(slot + c.sizeChange), kMaskAllClasses, false, 0),
        c.expected);
    EXPECT_EQ(LibraryEntries(library), entries);
    EXPECT_TRUE(m_recorder.ofEvent(2).empty());
}

// Each case breaks one thing. The flipped checksum byte is the last of part 1's own image, not of
// the slot. Part number 7 is beyond the three parts of library 4, and it is reported as a
// different kind although the checksum was not renewed after the change.
INSTANTIATE_TEST_SUITE_P(Library, DamagedEntries,
    ::testing::Values(
        DamageCase { "FlippedByte", [](auto& image, auto*) { image[30] ^= 1; }, 0, kMemChecksum },
        DamageCase { "FlippedChecksum",
            [](auto& image, auto* library) { image[library->GetPartSize(1) - 1] ^= 1; }, 0,
            kMemChecksum },
        DamageCase { "OneByteShort", [](auto&, auto*) {}, -1, kMemDataSize },
        DamageCase { "OneByteLong", [](auto&, auto*) {}, 1, kMemDataSize },
        DamageCase { "UnknownVersion",
            [](auto& image, auto* library) {
                library->SetImageVersion(image.data(), 3);
                // Renewing the checksum leaves the version as the one fault. Otherwise the changed
                // byte could be refused as a checksum error and the version test would not be
                // reached.
                library->SetBufferChecksum(image.data());
            },
            0, kMemVersion },
        DamageCase { "ForeignPart", [](auto& image, auto*) { image[kImageVariantOffset] = 7; }, 0,
            kMemDifferentKind }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryTest, WriteEntryRespectsProtectionAndPermission)
{
    CLibraryBase* library = L(3);
    const uint32_t slot = library->GetImageSize();
    std::vector<uint8_t> image(slot);
    ASSERT_EQ(library->SaveMemoryToBuffer(0, 4, image.data(), slot), kMemOK);
    ASSERT_EQ(StoreEntry(3, 12), kMemOK);
    ASSERT_EQ(library->SetProtect(12, true, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(
        library->WriteEntry(12, image.data(), slot, kMaskAllClasses, false, 0), kMemProtected);
    EXPECT_EQ(library->WriteEntry(12, image.data(), slot, kMaskAllClasses, true, 0), kMemOK)
        << "force passes";

    LockAtGuestLevel(kUK_LibraryList_Load);
    m_recorder.clear();
    const std::vector<uint8_t> entries = LibraryEntries(library);
    // The last argument is the key of the caller. A key other than 0 is subject to the user level
    // locked above, and force is off.
    EXPECT_EQ(library->WriteEntry(13, image.data(), slot, kMaskAllClasses, false, 1),
        kMemUserLevelRefused);
    // A refusal for lack of permission is announced by event 55 with the mask of the refused call,
    // while the entries stay untouched.
    const auto refused = m_recorder.ofEvent(55);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].data[0], 10u) << "the whole-entry key of a library";
    EXPECT_EQ(refused[0].mask, kMaskAllClasses);
    EXPECT_EQ(LibraryEntries(library), entries);
    EXPECT_EQ(library->WriteEntry(13, image.data(), slot, kMaskAllClasses, false, 0), kMemOK)
        << "key 0 is the engine's own";
}

TEST_F(LibraryTest, ReadEntryOneByteShortCopiesNothing)
{
    CLibraryBase* library = L(5);
    const uint32_t slot = library->GetImageSize();
    std::vector<uint8_t> out(slot, 0xA5);
    // The size is tested before anything is copied, so a buffer one byte short keeps its filler
    // completely instead of receiving a partial image.
    EXPECT_EQ(library->ReadEntry(3, out.data(), slot - 1, 0), kMemNotEnoughBuffer);
    EXPECT_EQ(out, std::vector<uint8_t>(slot, 0xA5));
    EXPECT_EQ(library->ReadEntry(200, out.data(), slot, 0), kMemOutOfRange);
    ASSERT_EQ(library->ReadEntry(3, out.data(), slot, 0), kMemOK);
    // Entry 3 is one of the 40 factory presets of library 5, so it can be read without storing
    // first. The title takes up the first 16 bytes of the image.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), 16), "Input EQ 03     ");
}

TEST(LibraryBuild, ForeignDescriptionSetLeavesLibrariesUninitialised)
{
    // The set is passed by address, so it is declared before the memory and outlives it.
    const TMemDescSet set = TwoElementDescSet();
    BuiltMemory built(&set);
    ASSERT_EQ(built.initResult(), kMemOK);
    // Initialisation succeeds and the library objects exist, but they stay unusable. Their calls
    // must still return cleanly.
    for (uint32_t id = 0; id < built.memory().GetLibraryCount(); ++id) {
        CLibraryBase* library = built.memory().GetLibraries()[id];
        EXPECT_FALSE(library->IsInitialised());
        EXPECT_EQ(library->Store(0, 0, 5, kMaskAllClasses, 0), kMemNotAvailable);
        EXPECT_FALSE(library->IsValid(0, false));
        // Unlike an entry past the end of a working library, which reads as protected, an
        // uninitialised library answers false.
        EXPECT_FALSE(library->GetProtect(0));
    }
}

} // namespace
