// The scene list's editing: copy, paste, clear, cut, insert and their undo over the index map,
// and index maps that come from outside.
#include "LibraryFixture.h"

#include <algorithm>
#include <random>

using namespace zt4r::test;

namespace {

// Fixture for library 0, whose list spans the positions 0 to 300. The tests name scenes by
// position, while the index map gives the slot that holds each one. An edit may therefore move
// positions without moving images, and the helpers check both sides: titles through the map, and
// the map itself.
class SceneList : public LibraryTest {
protected:
    CLibraryBase* Scenes() { return L(0); }
    // Stores a scene whose title names it.
    void StoreScene(uint32_t entry, const char* title)
    {
        // The title has to be current before the store, because the stored entry takes it from
        // there. In the other order the scene would carry the title of the store before it.
        Scenes()->SetCurrentTitle(title, kMaskAllClasses, 0);
        ASSERT_EQ(StoreEntry(0, entry), kMemOK);
    }
    // Two characters are enough to tell the test scenes apart. A position that holds no scene
    // reads as two blanks.
    std::string At(uint32_t position) { return Title(Scenes(), position).substr(0, 2); }
    // Reads 301 positions and fails on a slot above 300 or one met twice. With as many slots as
    // positions, that also proves no slot is lost. Position 0 must in addition still map to slot
    // 0, which a plain permutation would not guarantee.
    bool MapIsPermutation()
    {
        std::vector<bool> seen(301);
        for (uint32_t p = 0; p <= 300; ++p) {
            const uint32_t slot = Scenes()->MapListPosition(p);
            // The range test comes first, so that a slot above 300 is not used as an index into
            // the flags.
            if (slot > 300 || seen[slot])
                return false;
            seen[slot] = true;
        }
        return Scenes()->MapListPosition(0) == 0;
    }
};

TEST_F(SceneList, CutAndInsertMoveTheScenesAfterIt)
{
    StoreScene(10, "S1");
    StoreScene(11, "S2");
    StoreScene(12, "S3");
    StoreScene(300, "SL");
    m_recorder.clear();
    // The mask 0x40 differs from the one used elsewhere, so the check on event 8 shows that the
    // caller's mask is passed on. S2 and S3 move up by one, and SL goes from 300 to 299.
    ASSERT_EQ(Scenes()->EditCut(10, false, 0x40, 0), kMemOK);
    EXPECT_EQ(At(10), "S2");
    EXPECT_EQ(At(11), "S3");
    EXPECT_FALSE(Scenes()->IsValid(300, false)) << "the emptied slot is the last position";
    EXPECT_EQ(At(299), "SL");
    EXPECT_EQ(Status(0, kLibEditCopyStatus), kClipboardData);
    EXPECT_EQ(Status(0, kLibEditUndoStatus), kEditCut);
    ASSERT_EQ(m_recorder.ofEvent(31).size(), 1u);
    ASSERT_EQ(m_recorder.ofEvent(8).size(), 1u);
    EXPECT_EQ(m_recorder.ofEvent(8)[0].mask, 0x40u);

    // The insert runs the cut backwards: S1 comes from the clipboard, positions from 10 on move
    // down by one, and SL returns from 299 to 300. What falls off the end is the slot the cut had
    // emptied.
    ASSERT_EQ(Scenes()->EditInsert(10, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(At(10), "S1");
    EXPECT_EQ(At(11), "S2");
    EXPECT_EQ(At(12), "S3");
    EXPECT_EQ(At(300), "SL");
    EXPECT_EQ(Status(0, kLibEditUndoStatus), kEditInsert);
    // The edit undo buffer holds what the insert overwrote: the emptied last slot.
    std::vector<uint8_t> undo(Scenes()->GetImageSize());
    ASSERT_EQ(Scenes()->ReadUndoBuffer(kUndoListEdit, undo.data(), uint32_t(undo.size())), kMemOK);
    EXPECT_EQ(undo, std::vector<uint8_t>(undo.size(), 0));
    EXPECT_TRUE(MapIsPermutation());
}

TEST_F(SceneList, InsertPushesTheLastSceneIntoTheEditUndoBuffer)
{
    StoreScene(5, "S5");
    StoreScene(300, "SL");
    ASSERT_EQ(Scenes()->EditCopy(5, kMaskAllClasses, 0), kMemOK);
    // The image is taken before the insert, since afterwards position 300 no longer shows SL and
    // there would be nothing to compare the undo buffer with.
    const std::vector<uint8_t> last = Image(Scenes(), 300);
    ASSERT_EQ(Scenes()->EditInsert(20, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(At(20), "S5");
    EXPECT_EQ(At(300), "  ") << "the last scene left the list";
    std::vector<uint8_t> undo(Scenes()->GetImageSize());
    ASSERT_EQ(Scenes()->ReadUndoBuffer(kUndoListEdit, undo.data(), uint32_t(undo.size())), kMemOK);
    EXPECT_EQ(undo, last);
    // Undo needs both halves: SL comes back from the edit undo buffer to position 300, and
    // position 20, which was empty before the insert, is empty again.
    ASSERT_EQ(Scenes()->EditUndo(kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(At(300), "SL");
    EXPECT_TRUE(Scenes()->IsValid(300, true));
    EXPECT_FALSE(Scenes()->IsValid(20, false));
}

TEST_F(SceneList, AnEmptyCutInsertsAnEmptyPosition)
{
    StoreScene(31, "S1");
    // Position 30 is empty, so the cut only closes the gap and S1 moves from 31 to 30. The
    // clipboard now holds an entry without data, which is not the same as an unused clipboard:
    // insert and paste accept it, where Refusals shows them returning kMemNotAvailable.
    ASSERT_EQ(Scenes()->EditCut(30, false, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(Status(0, kLibEditCopyStatus), kClipboardNoData);
    EXPECT_EQ(At(30), "S1");
    ASSERT_EQ(Scenes()->EditInsert(30, kMaskAllClasses, 0), kMemOK);
    EXPECT_FALSE(Scenes()->IsValid(30, false));
    EXPECT_EQ(At(31), "S1");
    ASSERT_EQ(Scenes()->EditPaste(40, kMaskAllClasses, 0), kMemOK);
    EXPECT_FALSE(Scenes()->IsValid(40, false)) << "an empty clipboard entry pastes no data";
}

TEST_F(SceneList, Refusals)
{
    // These two calls must come before the first copy, while the clipboard has not been used.
    EXPECT_EQ(Scenes()->EditPaste(10, kMaskAllClasses, 0), kMemNotAvailable) << "empty clipboard";
    EXPECT_EQ(Scenes()->EditInsert(10, kMaskAllClasses, 0), kMemNotAvailable);
    StoreScene(10, "S1");
    ASSERT_EQ(Scenes()->EditCopy(10, kMaskAllClasses, 0), kMemOK);
    // 0 and 301 are the nearest positions outside the editable range of 1 to 300. The clipboard is
    // filled by now, so the range alone causes the refusal.
    EXPECT_EQ(Scenes()->EditPaste(0, kMaskAllClasses, 0), kMemOutOfRange);
    EXPECT_EQ(Scenes()->EditPaste(301, kMaskAllClasses, 0), kMemOutOfRange);
    EXPECT_EQ(Scenes()->EditCopy(11, kMaskAllClasses, 0), kMemChecksum) << "no data";
    // The copy above succeeded but changes no list position, so it leaves nothing to undo.
    EXPECT_EQ(Scenes()->EditUndo(kMaskAllClasses, 0), kMemNotAvailable) << "nothing to undo";
    // One edit gives one undo: the first call takes the paste back and uses up the record, and the
    // second finds none.
    ASSERT_EQ(Scenes()->EditPaste(12, kMaskAllClasses, 0), kMemOK);
    ASSERT_EQ(Scenes()->EditUndo(kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(Scenes()->EditUndo(kMaskAllClasses, 0), kMemNotAvailable) << "a second undo";
    EXPECT_EQ(L(3)->EditCut(5, false, kMaskAllClasses, 0), kMemNotAvailable)
        << "only the scene library edits its list";

    ASSERT_EQ(Scenes()->SetProtect(10, true, kMaskAllClasses, 0), kMemOK);
    // Taken after the protection is set, so the later comparison shows that the refused edits
    // changed no entry.
    const std::vector<uint8_t> entries = LibraryEntries(Scenes());
    EXPECT_EQ(Scenes()->EditCut(10, false, kMaskAllClasses, 0), kMemProtected);
    EXPECT_EQ(Scenes()->EditClear(10, false, kMaskAllClasses, 0), kMemProtected);
    EXPECT_EQ(Scenes()->EditPaste(10, kMaskAllClasses, 0), kMemProtected);
    LockAtGuestLevel(kUK_SceneList_Store_Sort);
    // The last argument is 1 here, which brings in the user-level check that calls with 0 pass by.
    // Position 11 is not protected, so the refusal can only come from the level.
    EXPECT_EQ(Scenes()->EditCut(11, false, kMaskAllClasses, 1), kMemUserLevelRefused);
    EXPECT_EQ(LibraryEntries(Scenes()), entries);
    // The force flag overrides the protection of position 10. The guest lock is still in place but
    // does not matter with a last argument of 0.
    EXPECT_EQ(Scenes()->EditClear(10, true, kMaskAllClasses, 0), kMemOK) << "forced";
}

TEST_F(SceneList, APastedProtectedSceneComesOutUnprotected)
{
    StoreScene(10, "S1");
    ASSERT_EQ(Scenes()->SetProtect(10, true, kMaskAllClasses, 0), kMemOK);
    ASSERT_EQ(Scenes()->EditCopy(10, kMaskAllClasses, 0), kMemOK);
    ASSERT_EQ(Scenes()->EditPaste(20, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(At(20), "S1");
    EXPECT_FALSE(Scenes()->GetProtect(20));
    EXPECT_TRUE(Scenes()->IsValid(20, true));
    EXPECT_TRUE(Scenes()->GetProtect(10));
}

TEST_F(SceneList, UndoOfACutBringsBackWhatTheCutTook)
{
    StoreScene(10, "S1");
    StoreScene(11, "S2");
    StoreScene(50, "S9");
    ASSERT_EQ(Scenes()->EditCut(10, false, kMaskAllClasses, 0), kMemOK);
    // S9 was at 50 and the cut moved it to 49. This copy overwrites the clipboard without using up
    // the pending undo, so an undo that took S1 from the clipboard would put S9 at position 10.
    ASSERT_EQ(Scenes()->EditCopy(49, kMaskAllClasses, 0), kMemOK) << "S9, moved up by the cut";
    ASSERT_EQ(Scenes()->EditUndo(kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(At(10), "S1") << "not what the clipboard holds now";
    EXPECT_EQ(At(11), "S2");
    EXPECT_EQ(At(50), "S9");
    EXPECT_TRUE(Scenes()->IsValid(10, true));
}

// Each edit undone restores the exact images and valid bits of the list.
class EditUndo : public SceneList, public ::testing::WithParamInterface<int> { };

TEST_P(EditUndo, RestoresTheListExactly)
{
    StoreScene(10, "S1");
    StoreScene(11, "S2");
    StoreScene(300, "SL");
    // The clipboard gets S2, while the edits work on position 10, which holds S1. Insert and paste
    // thus change the list visibly, as cut and clear do.
    ASSERT_EQ(Scenes()->EditCopy(11, kMaskAllClasses, 0), kMemOK);
    const std::vector<uint8_t> entries = LibraryEntries(Scenes());
    switch (GetParam()) {
    case kEditCut:
        ASSERT_EQ(Scenes()->EditCut(10, false, kMaskAllClasses, 0), kMemOK);
        break;
    case kEditClear:
        ASSERT_EQ(Scenes()->EditClear(10, false, kMaskAllClasses, 0), kMemOK);
        break;
    case kEditInsert:
        ASSERT_EQ(Scenes()->EditInsert(10, kMaskAllClasses, 0), kMemOK);
        break;
    case kEditPaste:
        ASSERT_EQ(Scenes()->EditPaste(10, kMaskAllClasses, 0), kMemOK);
        break;
    }
    // Without this check an edit that did nothing would pass the comparison after the undo.
    EXPECT_NE(LibraryEntries(Scenes()), entries);
    m_recorder.clear();
    ASSERT_EQ(Scenes()->EditUndo(0x80, 0), kMemOK);
    EXPECT_EQ(LibraryEntries(Scenes()), entries);
    // The undo reports itself in one event 13, with the position in data[1], the kind of edit
    // undone in data[3] and the mask given to the undo, not the one given to the edit.
    const auto undone = m_recorder.ofEvent(13);
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_EQ(undone[0].data[1], 10u);
    EXPECT_EQ(undone[0].data[3], uint32_t(GetParam()));
    EXPECT_EQ(undone[0].mask, 0x80u);
    EXPECT_EQ(Status(0, kLibEditUndoStatus), kEditNone);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EditUndo,
    ::testing::Values(int(kEditCut), int(kEditClear), int(kEditInsert), int(kEditPaste)));

TEST_F(SceneList, RandomEditsKeepTheMapAPermutation)
{
    // Fills 43 positions, 1, 8, 15 and so on up to 295, so that the edits meet both scenes and
    // gaps.
    for (uint32_t e = 1; e <= 300; e += 7)
        StoreScene(e, "Sx");
    // The fixed seed makes a failing step repeatable with the same standard library. Another
    // library may draw different numbers from the distribution.
    std::mt19937 random(1234);
    std::uniform_int_distribution<uint32_t> position(1, 300), operation(0, 5);
    for (int step = 0; step < 400; ++step) {
        const uint32_t p = position(random);
        // Results are ignored on purpose: a copy of an empty position or a second undo may be
        // refused, and the map must stay a permutation after refusals too.
        switch (operation(random)) {
        case 0:
            Scenes()->EditCut(p, true, kMaskAllClasses, 0);
            break;
        case 1:
            Scenes()->EditInsert(p, kMaskAllClasses, 0);
            break;
        case 2:
            Scenes()->EditCopy(p, kMaskAllClasses, 0);
            break;
        case 3:
            Scenes()->EditPaste(p, kMaskAllClasses, 0);
            break;
        case 4:
            Scenes()->EditClear(p, true, kMaskAllClasses, 0);
            break;
        default:
            Scenes()->EditUndo(kMaskAllClasses, 0);
            break;
        }
        ASSERT_TRUE(MapIsPermutation()) << "step " << step;
    }
    // Every image still holds data exactly where its valid bit says so.
    for (uint32_t p = 1; p <= 300; ++p)
        EXPECT_EQ(Scenes()->IsValid(p, false), Scenes()->IsValid(p, true)) << p;
}

TEST_F(SceneList, IndexMapsFromOutsideMustPermuteTheUserSlots)
{
    const uint32_t bytes = Scenes()->GetEditMapSize();
    // Two bytes for each of the 301 positions, position 0 included.
    ASSERT_EQ(bytes, 602u);
    std::vector<uint8_t> map(bytes);
    ASSERT_EQ(Scenes()->ReadEditMap(map.data(), bytes), kMemOK);
    EXPECT_EQ(Scenes()->ReadEditMap(map.data(), bytes - 1), kMemNotEnoughBuffer);
    const std::vector<uint8_t> identity = map;
    // Writes an entry with the high byte first: slot 301 becomes 0x01, 0x2D at the bytes 2p and 2p
    // + 1.
    auto put = [](std::vector<uint8_t>& m, uint32_t p, uint16_t slot) {
        m[2 * p] = uint8_t(slot >> 8);
        m[2 * p + 1] = uint8_t(slot);
    };
    struct Bad {
        const char* name;
        std::vector<uint8_t> map;
    };
    std::vector<Bad> bad;
    // Each bad map breaks one rule. Sending position 7 to slot 8 uses slot 8 twice and loses slot
    // 7, and slot 301 is one past the last. Swapping 0 and 5 is still a permutation, yet it is
    // refused because position 0 must keep slot 0.
    bad.push_back({ "Duplicate", identity });
    put(bad.back().map, 7, 8);
    bad.push_back({ "BeyondTheStorage", identity });
    put(bad.back().map, 7, 301);
    bad.push_back({ "ReadOnlyMoved", identity });
    put(bad.back().map, 0, 5);
    put(bad.back().map, 5, 0);
    for (const Bad& b : bad) {
        m_recorder.clear();
        EXPECT_EQ(Scenes()->WriteEditMap(b.map.data(), bytes), kMemDataSize) << b.name;
        EXPECT_TRUE(m_recorder.ofEvent(50).empty()) << b.name;
    }
    EXPECT_EQ(Scenes()->WriteEditMap(identity.data(), bytes - 1), kMemDataSize);
    std::vector<uint8_t> current(bytes);
    Scenes()->ReadEditMap(current.data(), bytes);
    EXPECT_EQ(current, identity) << "refused maps leave the map";

    std::vector<uint8_t> swapped = identity;
    put(swapped, 7, 8);
    put(swapped, 8, 7);
    // Stored under the identity map, the scene lies in slot 7. The swapped map then shows slot 7
    // at position 8, so S7 appears there without its image being written again.
    StoreScene(7, "S7");
    m_recorder.clear();
    ASSERT_EQ(Scenes()->WriteEditMap(swapped.data(), bytes), kMemOK);
    EXPECT_EQ(At(8), "S7");
    ASSERT_EQ(m_recorder.ofEvent(50).size(), 1u);
    EXPECT_EQ(m_recorder.ofEvent(50)[0].mask, kMaskAllClasses);
}

} // namespace
