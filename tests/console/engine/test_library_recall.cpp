// Store, recall and clear of library entries with their status, events and procedures, images
// from outside, and the store and recall undo.
#include "LibraryFixture.h"

#include <cstring>

using namespace zt4r::test;

namespace {

// Stores channel 4 of the current memory into entry 17 of library 3, then reads the result back
// four ways: status cells, validity, stored image and recorded events. The class mask 0x24 has to
// turn up unchanged in both the event and the change flags.
TEST_F(LibraryTest, StoreSetsTheStatusAndSendsItsEvent)
{
    E(kInputFader)->SetValue(4, kFader, 600, kMaskAllClasses, 2);
    // Drops whatever the SetValue above sent, so the count of one further down covers Store alone.
    m_recorder.clear();
    ASSERT_EQ(L(3)->Store(0, 4, 17, 0x24, 0), kMemOK);
    EXPECT_EQ(Status(3, kLibNow), 17);
    EXPECT_EQ(Status(3, kLibLast), 17);
    EXPECT_EQ(Status(3, kLibEditFlag), 0);
    EXPECT_TRUE(L(3)->IsValid(17, true));
    int32_t fader = 0;
    // The entry holds a single channel, so its value is read at channel index 0 although it was
    // taken from channel 4.
    EXPECT_EQ(L(3)->GetEntryImageValue(17, kInputFader, kFader, 0, &fader), kMemOK);
    EXPECT_EQ(fader, 600) << "channel 4's fader, at the part's own channel place";
    // Event 0 reports a finished store: data[0] is the library, data[1] the entry, data[3] the
    // source channel.
    const auto stored = m_recorder.ofEvent(0);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].data[0], 3u);
    EXPECT_EQ(stored[0].data[1], 17u);
    EXPECT_EQ(stored[0].data[3], 4u);
    EXPECT_EQ(stored[0].mask, 0x24u);
    // 0x20 is one of the two bits of 0x24, so it must be marked once the store has written the
    // status.
    EXPECT_TRUE(E(kBackupLibrary)->TestChanged(3, kLibNow, 0x20, false))
        << "kLibNow is marked in the caller's classes";
}

// One refused Store call. entryWord is the whole word passed in, marker bits included, and name
// becomes the suffix of the generated test's name.
struct StoreRefusal {
    const char* name;
    uint32_t library, entryWord;
    MemResult expected;
};

class StoreRefusals : public LibraryTest, public ::testing::WithParamInterface<StoreRefusal> { };

// Takes copies of memory and entries before the call and compares them afterwards, so a refusal
// that had already written something would show up even with the right result code. No event may
// be sent either.
TEST_P(StoreRefusals, LeaveMemoryEntriesAndStatus)
{
    const StoreRefusal& c = GetParam();
    const std::vector<uint8_t> values = MemoryValues(memory());
    const std::vector<uint8_t> entries = LibraryEntries(L(c.library));
    m_recorder.clear();
    EXPECT_EQ(L(c.library)->Store(0, 0, c.entryWord, kMaskAllClasses, 0), c.expected);
    EXPECT_EQ(MemoryValues(memory()), values);
    EXPECT_EQ(LibraryEntries(L(c.library)), entries);
    EXPECT_TRUE(m_recorder.events().empty());
}

// Entry 0 and the presets count as read-only, while a number past the end or a marker the library
// does not take counts as out of range. Library 3 accepts entry 199 elsewhere in these tests, so
// 200 is the first number beyond it.
INSTANTIATE_TEST_SUITE_P(Store, StoreRefusals,
    ::testing::Values(StoreRefusal { "EntryZero", 3, 0, kMemReadOnly },
        StoreRefusal { "Preset", 7, 41, kMemReadOnly },
        StoreRefusal { "BeyondTheLast", 3, 200, kMemOutOfRange },
        StoreRefusal { "MarkerOnTheScenes", 0, 0x8000 | 5, kMemOutOfRange },
        StoreRefusal { "MarkerOnChannels", 3, 0x8000 | 5, kMemOutOfRange }),
    [](const auto& info) { return std::string(info.param.name); });

// Library 1 accepts the 0x8000 bit that libraries 0 and 3 refuse. The event keeps the full word
// 0x8001, but the status is given the bare entry number 1.
TEST_F(LibraryTest, TheMarkerTravelsIntoTheStoreEventOfThePatchLibraries)
{
    m_recorder.clear();
    ASSERT_EQ(L(1)->Store(0, 0, 0x8001, kMaskAllClasses, 0), kMemOK);
    ASSERT_EQ(m_recorder.ofEvent(0).size(), 1u);
    EXPECT_EQ(m_recorder.ofEvent(0)[0].data[1], 0x8001u);
    EXPECT_EQ(Status(1, kLibNow), 1);
}

// Stores channel 2 with fader 500 and title "Kick", overwrites the target channel and the title,
// then recalls into channel 6. Both must return, which shows that the title travels with the entry
// and that the target channel comes from the call and not from the image.
TEST_F(LibraryTest, RecallBringsTheEntryBackWithItsTitle)
{
    E(kInputFader)->SetValue(2, kFader, 500, kMaskAllClasses, 2);
    L(3)->SetCurrentTitle("Kick", kMaskAllClasses, 0);
    ASSERT_EQ(StoreEntry(3, 30, 0, 2), kMemOK);
    E(kInputFader)->SetValue(6, kFader, 10, kMaskAllClasses, 2);
    // The SetValue above marked this fader as changed for the classes it was given. Without this
    // reset the last check could see that old mark and blame the recall.
    E(kInputFader)->ClearChanged(6, kFader, kMaskAllClasses);
    L(3)->SetCurrentTitle("Other", kMaskAllClasses, 0);
    m_recorder.clear();
    ASSERT_EQ(L(3)->Recall(0, 6, 30, 0x22, 0, 0), kMemOK);
    EXPECT_EQ(E(kInputFader)->GetValue(6, kFader), 500) << "into the channel the caller names";
    // Titles are padded with spaces to 16 characters, so "Kick" comes back with 12 of them.
    EXPECT_EQ(Title(L(3), kLibCurrentMemory), "Kick            ");
    EXPECT_EQ(Status(3, kLibNow), 30);
    EXPECT_EQ(Status(3, kLibLast), 30);
    EXPECT_EQ(Status(3, kLibEditFlag), 0);
    // A recall sends two events, 29 and 1, once each. The entry, the target channel and the
    // caller's mask are checked on event 1.
    const auto started = m_recorder.ofEvent(29);
    const auto done = m_recorder.ofEvent(1);
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].data[1], 30u);
    EXPECT_EQ(done[0].data[3], 6u);
    EXPECT_EQ(done[0].mask, 0x22u);
    EXPECT_FALSE(E(kInputFader)->TestChanged(6, kFader, kMaskConsole, false))
        << "a recall never marks the console's class";
}

// 0x1000 asks for the next entry with data and 0x2000 for the previous one, both counted from
// kLibLast. With data in 3 and 9 and kLibLast at 5, next gives 9 and previous gives 3.
TEST_F(LibraryTest, RecallOfTheNextAndThePreviousSceneWithData)
{
    ASSERT_EQ(StoreEntry(0, 3), kMemOK);
    ASSERT_EQ(StoreEntry(0, 9), kMemOK);
    // Entry 5 is empty here: the starting point of a search need not hold data itself.
    E(kBackupLibrary)->SetValue(0, kLibLast, 5, kMaskAllClasses, 2);
    ASSERT_EQ(L(0)->Recall(0, 0, 0x1000, kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(Status(0, kLibNow), 9);
    // The recall just made moved kLibLast to 9, so it is put back to 5 before searching the other
    // way.
    E(kBackupLibrary)->SetValue(0, kLibLast, 5, kMaskAllClasses, 2);
    ASSERT_EQ(L(0)->Recall(0, 0, 0x2000, kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(Status(0, kLibNow), 3);
    // kLibLast is now 3 from the recall before, so this search runs down to entry 0, which it does
    // not recall.
    ASSERT_EQ(L(0)->Recall(0, 0, 0x2000, kMaskAllClasses, 0, 0), kMemNotAvailable)
        << "nothing before 3 but entry 0";
    // Recalling 9 by number puts kLibLast on the highest stored scene. The two directions fail
    // differently: out of range at the top, not available at the bottom.
    ASSERT_EQ(L(0)->Recall(0, 0, 9, kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(L(0)->Recall(0, 0, 0x1000, kMaskAllClasses, 0, 0), kMemOutOfRange) << "none follows";
    E(kBackupLibrary)->SetValue(0, kLibLast, 0, kMaskAllClasses, 2);
    EXPECT_EQ(L(0)->Recall(0, 0, 0x2000, kMaskAllClasses, 0, 0), kMemNotAvailable);
    ASSERT_EQ(StoreEntry(3, 5), kMemOK);
    EXPECT_EQ(L(3)->Recall(0, 0, 0x1005, kMaskAllClasses, 0, 0), kMemOutOfRange)
        << "only scenes and effects search";
}

// An entry remembers the part it was stored from, and how strictly Recall compares it depends on
// the library. Library 4 refuses a part 1 entry for part 0, while library 6 lets one into part 2.
// The channel is free: the entry stored from channel 0 goes into channel 3.
TEST_F(LibraryTest, RecallChecksThePartOfOutputEntries)
{
    ASSERT_EQ(StoreEntry(4, 10, 1, 0), kMemOK); // a matrix
    EXPECT_EQ(L(4)->Recall(0, 0, 10, kMaskAllClasses, 0, 0), kMemDifferentKind);
    EXPECT_EQ(L(4)->Recall(1, 3, 10, kMaskAllClasses, 0, 0), kMemOK);

    E(kMatrixEQ)->SetValue(1, 1, 1, kMaskAllClasses, 2);
    ASSERT_EQ(StoreEntry(6, 10, 1, 1), kMemOK); // a matrix EQ
    EXPECT_EQ(L(6)->Recall(2, 0, 10, kMaskAllClasses, 0, 0), kMemOK) << "cross-variant";
    // Part 3 does not exist for library 6, so this is a range error and not a mismatch of kind.
    EXPECT_EQ(L(6)->Recall(3, 0, 10, kMaskAllClasses, 0, 0), kMemOutOfRange);
    EXPECT_EQ(L(3)->Recall(0, 0, 50, kMaskAllClasses, 0, 0), kMemChecksum) << "no data";
    // A parametric rack EQ does not fit the graphic EQ part.
    ASSERT_EQ(StoreEntry(8, 10, 1, 0), kMemOK);
    EXPECT_EQ(L(8)->Recall(0, 0, 10, kMaskAllClasses, 0, 0), kMemDifferentKind);
    EXPECT_EQ(L(8)->Recall(1, 0, 10, kMaskAllClasses, 0, 0), kMemOK);
}

// Effect type 18 is stored from rack 0 and refused by rack 3, yet accepted by rack 2. The refusal
// comes after the status has moved: both the library's cells and the last entry kept for rack 3
// read 60, while the rack still runs type 2.
TEST_F(LibraryTest, AnEffectThatDoesNotFitTheRackIsRefusedButMovesTheStatus)
{
    E(kEffect)->WriteValueDirect(0, kEffectType, 18);
    ASSERT_EQ(StoreEntry(9, 60, 0, 0), kMemOK);
    E(kEffect)->WriteValueDirect(3, kEffectType, 2);
    EXPECT_EQ(L(9)->Recall(0, 3, 60, kMaskAllClasses, 0, 0), kMemEffectNotAvailable);
    EXPECT_EQ(E(kBackupEffectLibrary)->GetValue(3, kEffectLibLast), 60);
    EXPECT_EQ(Status(9, kLibNow), 60);
    EXPECT_EQ(Status(9, kLibLast), 60);
    EXPECT_EQ(E(kEffect)->GetValue(3, kEffectType), 2) << "the rack keeps its effect";
    EXPECT_EQ(L(9)->Recall(0, 2, 60, kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(E(kEffect)->GetValue(2, kEffectType), 18);
}

// The checksum is tested before status, title or memory is touched, unlike the effect refusal,
// which does move the status.
TEST_F(LibraryTest, ARecallOfACorruptEntryMovesNothing)
{
    ProcedureCalls().clear();
    ASSERT_EQ(StoreEntry(0, 12), kMemOK);
    // The pointer leads into the stored entry itself, so flipping this one bit makes its checksum
    // wrong.
    L(0)->GetEntryImagePointer(12)[100] ^= 0x40;
    const std::vector<uint8_t> values = MemoryValues(memory());
    m_recorder.clear();
    EXPECT_EQ(L(0)->Recall(0, 0, 12, kMaskAllClasses, 0, 0), kMemChecksum);
    EXPECT_EQ(MemoryValues(memory()), values) << "status, title and memory as they were";
    EXPECT_TRUE(m_recorder.events().empty());
}

// The image passes the soundness check, so Recall moves the status to entry 40 and only then fails
// in the copy. The edit flag is raised because the memory can no longer be taken for entry 40.
TEST_F(LibraryTest, ACopyThatFailsLeavesTheSceneMarkedEdited)
{
    ASSERT_EQ(StoreEntry(3, 40), kMemOK);
    // A sound image of a content version the library has no list for.
    ASSERT_EQ(L(3)->SetEntryVersion(40, 4), kMemOK);
    // Starts the flag at 0, so the 1 read at the end can only come from the failed recall.
    E(kBackupLibrary)->SetValue(3, kLibEditFlag, 0, kMaskAllClasses, 2);
    EXPECT_EQ(L(3)->Recall(0, 0, 40, kMaskAllClasses, 0, 0), kMemVersion);
    EXPECT_EQ(Status(3, kLibNow), 40);
    EXPECT_EQ(Status(3, kLibEditFlag), 1) << "the memory matches no stored entry";
}

// Goes through the refusals in turn, then the one clear that works. Protection is tested on an
// entry with data, since an empty one would already be refused with kMemChecksum.
TEST_F(LibraryTest, ClearEmptiesAnEntry)
{
    EXPECT_EQ(L(0)->Clear(5, kMaskAllClasses, 0), kMemNotAvailable) << "scenes clear by editing";
    EXPECT_EQ(L(3)->Clear(5, kMaskAllClasses, 0), kMemChecksum) << "no data";
    ASSERT_EQ(StoreEntry(3, 5), kMemOK);
    ASSERT_EQ(L(3)->SetProtect(5, true, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(L(3)->Clear(5, kMaskAllClasses, 0), kMemProtected);
    ASSERT_EQ(L(3)->SetProtect(5, false, kMaskAllClasses, 0), kMemOK);
    m_recorder.clear();
    EXPECT_EQ(L(3)->Clear(5, 0x10, 0), kMemOK);
    EXPECT_FALSE(L(3)->IsValid(5, false));
    // A cleared entry is zero over its full image size, not merely flagged as empty.
    EXPECT_EQ(Image(L(3), 5), std::vector<uint8_t>(L(3)->GetImageSize(), 0));
    ASSERT_EQ(m_recorder.ofEvent(3).size(), 1u);
    EXPECT_EQ(m_recorder.ofEvent(3)[0].mask, 0x10u);
}

// Fills the first and last entries of three libraries and disturbs the scene order, so that the
// reset has something to undo at both ends of the range.
TEST_F(LibraryTest, AFullResetEmptiesEveryLibrary)
{
    for (uint32_t id : { 0u, 3u, 8u }) {
        ASSERT_EQ(StoreEntry(id, 1), kMemOK);
        ASSERT_EQ(StoreEntry(id, id == 0 ? 300u : 199u), kMemOK);
    }
    // Cutting scene 1 shifts the list, without which the identity check on the index map would
    // prove nothing.
    ASSERT_EQ(L(0)->EditCut(1, false, kMaskAllClasses, 0), kMemOK);
    ASSERT_EQ(memory().Reset(true), kMemOK);
    for (uint32_t id = 0; id < 11; ++id) {
        // Starts behind the presets, which a reset does not empty.
        for (uint32_t e = L(id)->GetLastPresetEntry() + 1u; e <= L(id)->GetLastEntry(); ++e)
            ASSERT_FALSE(L(id)->IsValid(e, false)) << id << "/" << e;
    }
    for (uint32_t p = 0; p <= 300; ++p)
        ASSERT_EQ(L(0)->MapListPosition(p), p) << "the index map is the identity again";
    EXPECT_EQ(Status(0, kLibNow), 0) << "the reset recalls the initial scene";
    EXPECT_EQ(Title(L(0), kLibCurrentMemory), "Initial Data    ");
}

// ---------------------------------------------------------------------------------------------
// The procedures' places

class ProcedureSlots : public LibraryTest {
protected:
    // Builds the fixture with descriptors whose procedures log each call. The log is reached
    // through a free function and is not a member, so it is emptied here to keep calls from an
    // earlier test out.
    ProcedureSlots()
        : LibraryTest(&SpyDescSet())
    {
        ProcedureCalls().clear();
    }
    // Reduces the log to the table each call came from, in call order, so a test can compare the
    // whole sequence at once.
    std::vector<ProcedureCall::Table> Tables() const
    {
        std::vector<ProcedureCall::Table> tables;
        for (const auto& call : ProcedureCalls())
            tables.push_back(call.table);
        return tables;
    }
};

// Fixes the order inside Store: pre-store procedure, new image and status, post-store procedure.
// The spy compares entry 8 with its old bytes at each call, which shows on which side of the write
// the call happened.
TEST_F(ProcedureSlots, StoreRunsItsProceduresAroundTheCopy)
{
    ASSERT_EQ(StoreEntry(0, 7), kMemOK);
    ASSERT_EQ(StoreEntry(0, 8), kMemOK);
    const std::vector<uint8_t> before = Image(L(0), 8);
    // Changes the memory so that the new image of entry 8 must differ from the old one. Storing 7
    // again also sets kLibNow to 7, the value the pre-store has to see.
    E(kInputFader)->SetValue(0, kFader, 300, kMaskAllClasses, 2);
    ASSERT_EQ(StoreEntry(0, 7), kMemOK);
    WatchEntry(L(0), 8, before);
    ProcedureCalls().clear();
    ASSERT_EQ(L(0)->Store(0, 0, 8, 0x30, 0), kMemOK);
    // Ends the watch before the later store into library 3, which has nothing to do with entry 8.
    WatchEntry(nullptr, 0, {});
    ASSERT_EQ(Tables(),
        (std::vector<ProcedureCall::Table> { ProcedureCall::PreStore, ProcedureCall::PostStore }));
    // The image is built before anything moves: while the pre-store runs the old entry is whole
    // and the status still names the entry stored before.
    const ProcedureCall& pre = ProcedureCalls()[0];
    EXPECT_TRUE(pre.entryIntact);
    EXPECT_EQ(pre.libNow, 7);
    EXPECT_EQ(pre.record.entry, 8u);
    EXPECT_EQ(pre.mask, 0x30u);
    EXPECT_FALSE(ProcedureCalls()[1].entryIntact) << "the post-store sees the new image";
    EXPECT_EQ(ProcedureCalls()[1].libNow, 8);
    // The log is not cleared in between: two calls from the scene store plus one from here make
    // three.
    EXPECT_EQ(L(3)->Store(0, 0, 9, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(Tables().size(), 3u) << "library 3 has a pre-store procedure only";
}

// Both procedures must get the same record, holding the part, channel and entry of the call. A
// plain recall is marked by undo 0 and normal 1.
TEST_F(ProcedureSlots, RecallRunsThemBeforeAndAfterTheCopy)
{
    ASSERT_EQ(StoreEntry(4, 11, 2, 1), kMemOK);
    ProcedureCalls().clear();
    ASSERT_EQ(L(4)->Recall(2, 1, 11, 0x0A, 0, 0), kMemOK);
    ASSERT_EQ(Tables(),
        (std::vector<ProcedureCall::Table> {
            ProcedureCall::PreRecall, ProcedureCall::PostRecall }));
    for (const auto& call : ProcedureCalls()) {
        EXPECT_EQ(call.record.part, 2u);
        EXPECT_EQ(call.record.channel, 1u);
        EXPECT_EQ(call.record.entry, 11u);
        EXPECT_EQ(call.record.variant, 2u);
        EXPECT_EQ(call.undo, 0u);
        EXPECT_EQ(call.normal, 1u);
        EXPECT_EQ(call.mask, 0x0Au);
    }
    // A refused recall runs none of them.
    ProcedureCalls().clear();
    // The entry came from part 2, so part 0 is refused, and that happens before the pre-recall
    // procedure would run.
    EXPECT_EQ(L(4)->Recall(0, 1, 11, kMaskAllClasses, 0, 0), kMemDifferentKind);
    EXPECT_TRUE(ProcedureCalls().empty());
}

// Undoing a recall and loading an image run the same two procedures as a recall, which can tell
// them apart by flags and record: undo is 1 for an undo, and normal is 0 for both.
TEST_F(ProcedureSlots, RecallUndoAndImageLoadsRunThemWithTheirFlags)
{
    ASSERT_EQ(StoreEntry(0, 4), kMemOK);
    // There must be a recall first, or the undo would have no capture to return to.
    ASSERT_EQ(L(0)->Recall(0, 0, 4, kMaskAllClasses, 0, 0), kMemOK);
    ProcedureCalls().clear();
    ASSERT_EQ(L(0)->UndoRecall(kMaskAllClasses, 0, 0), kMemOK);
    ASSERT_EQ(ProcedureCalls().size(), 2u);
    EXPECT_EQ(ProcedureCalls()[0].undo, 1u);
    EXPECT_EQ(ProcedureCalls()[0].normal, 0u);

    std::vector<uint8_t> image(L(3)->GetImageSize());
    ASSERT_EQ(L(3)->SaveMemoryToBuffer(0, 2, image.data(), uint32_t(image.size())), kMemOK);
    ProcedureCalls().clear();
    m_recorder.clear();
    ASSERT_EQ(L(3)->LoadBufferIntoMemory(
                  0, 5, kMaskAllClasses, image.data(), uint32_t(image.size()), 0, 0),
        kMemOK);
    ASSERT_EQ(Tables(),
        (std::vector<ProcedureCall::Table> {
            ProcedureCall::PreRecall, ProcedureCall::PostRecall }));
    // An image from a buffer belongs to no entry, so the record carries 0xFFFF in place of a
    // number.
    EXPECT_EQ(ProcedureCalls()[0].record.entry, 0xFFFFu);
    EXPECT_EQ(ProcedureCalls()[0].normal, 0u) << "the filter flag";
    // A load announces itself with event 38, with the target channel in data[3].
    ASSERT_EQ(m_recorder.ofEvent(38).size(), 1u);
    EXPECT_EQ(m_recorder.ofEvent(38)[0].data[3], 5u);
}

// ---------------------------------------------------------------------------------------------
// Images from outside

TEST_F(LibraryTest, LoadBufferIntoMemoryChecksFirst)
{
    // Each refusal below must leave the memory unchanged. The good image is kept aside and damaged
    // in a fresh copy each time, so each call has exactly one reason to fail.
    CLibraryBase* library = L(3);
    const uint32_t slot = library->GetImageSize();
    E(kInputFader)->SetValue(1, kFader, 777, kMaskAllClasses, 2);
    std::vector<uint8_t> image(slot);
    // One byte short of the image size is enough for the save to be refused.
    EXPECT_EQ(library->SaveMemoryToBuffer(0, 1, image.data(), slot - 1), kMemNotEnoughBuffer);
    ASSERT_EQ(library->SaveMemoryToBuffer(0, 1, image.data(), slot), kMemOK);

    const std::vector<uint8_t> values = MemoryValues(memory());
    std::vector<uint8_t> bad = image;
    bad[50] ^= 2;
    EXPECT_EQ(
        library->LoadBufferIntoMemory(0, 9, kMaskAllClasses, bad.data(), slot, 1, 0), kMemChecksum);
    EXPECT_EQ(library->LoadBufferIntoMemory(0, 9, kMaskAllClasses, image.data(), slot - 4, 1, 0),
        kMemDataSize);
    bad = image;
    // The version goes in first and the checksum is computed over it afterwards. Without the
    // second step the load would stop at kMemChecksum and never reach the version check.
    library->SetImageVersion(bad.data(), 2);
    library->SetBufferChecksum(bad.data());
    EXPECT_EQ(
        library->LoadBufferIntoMemory(0, 9, kMaskAllClasses, bad.data(), slot, 1, 0), kMemVersion);
    EXPECT_EQ(MemoryValues(memory()), values);

    // The loaded channel switches its LCR on: the indicator follows.
    E(kInputLCR)->WriteValueDirect(1, kLCROn, 1);
    ASSERT_EQ(library->SaveMemoryToBuffer(0, 1, image.data(), slot), kMemOK);
    // Channel 1 is switched off again after the save, so the indicator can only come on through
    // the load into channel 9.
    E(kInputLCR)->WriteValueDirect(1, kLCROn, 0);
    ASSERT_EQ(
        library->LoadBufferIntoMemory(0, 9, kMaskAllClasses, image.data(), slot, 1, 0), kMemOK);
    EXPECT_EQ(E(kInputFader)->GetValue(9, kFader), 777);
    EXPECT_EQ(E(kBackupIndicator)->GetValue(0, kIndicator), 1);
    EXPECT_EQ(library->LoadBufferIntoMemory(1, 9, kMaskAllClasses, image.data(), slot, 1, 0),
        kMemOutOfRange)
        << "library 3 has one part";
}

// ---------------------------------------------------------------------------------------------
// Undo

TEST_F(LibraryTest, StoreUndoSwapsTheEntryBackAndForth)
{
    // The first store goes into an empty entry and leaves nothing to undo. Only the second one,
    // over existing data, captures the old image.
    E(kInputFader)->SetValue(0, kFader, 100, kMaskAllClasses, 2);
    ASSERT_EQ(StoreEntry(0, 5), kMemOK);
    const std::vector<uint8_t> first = Image(L(0), 5);
    EXPECT_EQ(L(0)->GetUndoStatus() & kUndoStore, 0) << "stored into an empty entry";
    EXPECT_EQ(L(0)->UndoStore(kMaskAllClasses, 0), kMemNotAvailable);

    E(kInputFader)->SetValue(0, kFader, 900, kMaskAllClasses, 2);
    m_recorder.clear();
    ASSERT_EQ(StoreEntry(0, 5), kMemOK);
    const std::vector<uint8_t> second = Image(L(0), 5);
    EXPECT_EQ(Status(0, kLibStoreUndoNum), 5);
    // Event 4 reports a change of the undo state: data[3] names the kind of undo and data[2] is 0
    // for a capture.
    ASSERT_EQ(m_recorder.ofEvent(4).size(), 1u);
    EXPECT_EQ(m_recorder.ofEvent(4)[0].data[2], 0u) << "captured";
    EXPECT_EQ(m_recorder.ofEvent(4)[0].data[3], kUndoStore);

    // Undo exchanges the entry with the undo buffer. That is why the undo stays available
    // afterwards and a second call acts as a redo.
    ASSERT_EQ(L(0)->UndoStore(kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(Image(L(0), 5), first);
    EXPECT_TRUE(L(0)->GetUndoStatus() & kUndoStore);
    ASSERT_EQ(L(0)->UndoStore(kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(Image(L(0), 5), second) << "twice is the identity";
    EXPECT_EQ(L(3)->UndoStore(kMaskAllClasses, 0), kMemNotAvailable) << "no store undo";
}

TEST_F(LibraryTest, RecallUndoReturnsTheMemoryAndRedoes)
{
    // Three values keep the states apart: entry 3 holds 222, entry 7 holds 444, and the memory
    // holds 555, which is stored nowhere. The undo has to bring back 555 and not the 444 of entry
    // 7.
    E(kInputFader)->SetValue(0, kFader, 222, kMaskAllClasses, 2);
    ASSERT_EQ(StoreEntry(0, 3), kMemOK);
    E(kInputFader)->SetValue(0, kFader, 444, kMaskAllClasses, 2);
    ASSERT_EQ(StoreEntry(0, 7), kMemOK);
    E(kInputFader)->SetValue(0, kFader, 555, kMaskAllClasses, 2);
    const std::vector<uint8_t> scene(memory().GetPoolBase(kCategoryScene),
        memory().GetPoolBase(kCategoryScene) + memory().GetPoolUsage(kCategoryScene));

    ASSERT_EQ(L(0)->Recall(0, 0, 3, kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(E(kInputFader)->GetValue(0, kFader), 222);
    // Keeps the entry that was current before the recall, so the undo can name it again. After the
    // undo it reads 3, the entry a redo returns to.
    EXPECT_EQ(Status(0, kLibRecallUndoNum), 7);
    ASSERT_EQ(L(0)->UndoRecall(kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(E(kInputFader)->GetValue(0, kFader), 555);
    // The comparison leaves out the last 64 bytes of the used area, so a difference there is not
    // noticed.
    EXPECT_EQ(0, std::memcmp(scene.data(), memory().GetPoolBase(kCategoryScene), scene.size() - 64))
        << "the scene area as it was";
    EXPECT_EQ(Status(0, kLibNow), 7);
    EXPECT_EQ(Status(0, kLibLast), 7);
    EXPECT_EQ(Status(0, kLibRecallUndoNum), 3);
    // The flag is set because the restored 555 differs from the 444 in entry 7.
    EXPECT_EQ(Status(0, kLibEditFlag), 1);
    ASSERT_EQ(L(0)->UndoRecall(kMaskAllClasses, 0, 0), kMemOK);
    EXPECT_EQ(E(kInputFader)->GetValue(0, kFader), 222) << "redo";
    EXPECT_EQ(Status(0, kLibNow), 3);
}

// While preview is on, the recall undo is reported as absent and refused, but its buffer stays.
// The capture holds 333 from the recall before preview, and it works again once preview is off.
TEST_F(LibraryTest, PreviewHidesTheRecallUndoAndKeepsTheCapture)
{
    E(kInputFader)->SetValue(0, kFader, 111, kMaskAllClasses, 2);
    ASSERT_EQ(StoreEntry(0, 3), kMemOK);
    E(kInputFader)->SetValue(0, kFader, 333, kMaskAllClasses, 2);
    ASSERT_EQ(L(0)->Recall(0, 0, 3, kMaskAllClasses, 0, 0), kMemOK);
    std::vector<uint8_t> capture(L(0)->GetImageSize());
    ASSERT_EQ(L(0)->ReadUndoBuffer(kUndoRecall, capture.data(), uint32_t(capture.size())), kMemOK);

    // The console sets preview itself: the rules refuse it from a checked write.
    E(kBackupKeySelect)->SetRawValue(kBackupKeySelect, 0, kKeySelectPreview, 1, kMaskAllClasses);
    EXPECT_EQ(L(0)->GetUndoStatus() & kUndoRecall, 0);
    EXPECT_EQ(L(0)->UndoRecall(kMaskAllClasses, 0, 0), kMemNotAvailable);
    ASSERT_EQ(L(0)->Recall(0, 0, 3, kMaskAllClasses, 0, 0), kMemOK);
    std::vector<uint8_t> after(capture.size());
    ASSERT_EQ(L(0)->ReadUndoBuffer(kUndoRecall, after.data(), uint32_t(after.size())), kMemOK);
    EXPECT_EQ(after, capture) << "a recall in preview captures nothing";

    E(kBackupKeySelect)->SetRawValue(kBackupKeySelect, 0, kKeySelectPreview, 0, kMaskAllClasses);
    ASSERT_EQ(L(0)->UndoRecall(kMaskAllClasses, 0, 0), kMemOK);
    // Had the recall in preview made its own capture, the memory at that moment held 111 and the
    // undo would return that instead of 333.
    EXPECT_EQ(E(kInputFader)->GetValue(0, kFader), 333);
}

// Checks reading and writing of undo buffers by kind. A read needs room for a whole image. A write
// is refused on a wrong size, a wrong checksum or a variant that does not fit the library.
TEST_F(LibraryTest, UndoBuffersFromOutsideMustBeSound)
{
    CLibraryBase* scenes = L(0);
    const uint32_t slot = scenes->GetImageSize();
    std::vector<uint8_t> image(slot);
    ASSERT_EQ(scenes->SaveMemoryToBuffer(0, 0, image.data(), slot), kMemOK);
    // 3 is not one of the undo kinds, hence a range error. A valid kind with nothing captured
    // gives kMemNotAvailable, as for the list edit below.
    EXPECT_EQ(scenes->ReadUndoBuffer(3, image.data(), slot), kMemOutOfRange);
    EXPECT_EQ(scenes->ReadUndoBuffer(kUndoRecall, image.data(), slot - 1), kMemNotEnoughBuffer);
    EXPECT_EQ(scenes->ReadUndoBuffer(kUndoListEdit, image.data(), slot), kMemNotAvailable);
    EXPECT_EQ(L(3)->ReadUndoBuffer(kUndoRecall, image.data(), slot), kMemNotAvailable);

    std::vector<uint8_t> bad = image;
    bad[200] ^= 1;
    EXPECT_EQ(scenes->WriteUndoBuffer(kUndoRecall, bad.data(), slot), kMemChecksum);
    EXPECT_EQ(scenes->WriteUndoBuffer(kUndoRecall, image.data(), slot + 4), kMemNotEnoughBuffer);
    bad = image;
    // The checksum is not computed again after this change, yet the expected answer is the kind
    // and not the checksum.
    bad[kImageVariantOffset] = 3;
    EXPECT_EQ(scenes->WriteUndoBuffer(kUndoStore, bad.data(), slot), kMemDifferentKind);
    EXPECT_EQ(scenes->WriteUndoBuffer(kUndoRecall, image.data(), slot), kMemOK);
    // An image of zeros is accepted for the list edit undo, where an empty entry is a legitimate
    // state, but fails the checksum for the store undo.
    const std::vector<uint8_t> empty(slot, 0);
    EXPECT_EQ(scenes->WriteUndoBuffer(kUndoListEdit, empty.data(), slot), kMemOK);
    EXPECT_EQ(scenes->WriteUndoBuffer(kUndoStore, empty.data(), slot), kMemChecksum);
}

// With the recall key locked at guest level, recall and its undo are both refused when the last
// argument is 1, and the memory stays as it was.
TEST_F(LibraryTest, RefusedUndoAndPermissionKeys)
{
    ASSERT_EQ(StoreEntry(0, 3), kMemOK);
    // Made before the lock and with a last argument of 0, so a capture exists and the undo below
    // is refused for the permission and not for want of data.
    ASSERT_EQ(L(0)->Recall(0, 0, 3, kMaskAllClasses, 0, 0), kMemOK);
    LockAtGuestLevel(kUK_SceneList_Recall);
    const std::vector<uint8_t> values = MemoryValues(memory());
    m_recorder.clear();
    EXPECT_EQ(L(0)->UndoRecall(kMaskAllClasses, 0, 1), kMemUserLevelRefused);
    EXPECT_EQ(L(0)->Recall(0, 0, 3, kMaskAllClasses, 0, 1), kMemUserLevelRefused);
    EXPECT_EQ(MemoryValues(memory()), values);
    const auto refused = m_recorder.ofEvent(55);
    // One event 55 for each of the two refused calls.
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].data[0], 8u);
    EXPECT_TRUE(m_recorder.ofEvent(33).empty());
}

} // namespace
