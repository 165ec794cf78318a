// The user-level permission map: its rows, locked writes at every level, the keys of sends,
// groups, effect racks and output patches, library operations and when the lock applies.
#include "MemoryFixture.h"

#include "mem_col_base.h"
#include "mem_desc_names.h"
#include "mem_user_level.h"

#include <gtest/gtest.h>

using zt4r::test::BuiltMemory;
using zt4r::test::EventRecorder;

namespace {

// The helpers and checks below treat the key elements as one unbroken range of element numbers
// from the first to the last.
constexpr uint32_t kFirstKey = kUK_Admin_Power_Users;
constexpr uint32_t kLastKey = kUK_UDEF_Keys;

TEST(UserLevelMap, HoldsEveryGuardedParameterSortedForTheSearch)
{
    uint32_t count = 0;
    const TUserLevelParamEntry* map = GetUserLevelParamMap(&count);
    // The totals pin the table down: 336 rows, of which 164 cover a whole element and 172 a single
    // parameter. 248 rows have no second key, which leaves 88 that need two. Adding or removing a
    // guarded parameter means updating these numbers.
    ASSERT_EQ(count, 336u);
    uint32_t allParameters = 0, withoutSecond = 0;
    for (uint32_t i = 0; i < count; ++i) {
        allParameters += map[i].parameter == -1;
        withoutSecond += map[i].secondKey == 0;
        EXPECT_GE(map[i].key, kFirstKey);
        EXPECT_LE(map[i].key, kLastKey);
        // A second key of 0 means that the first key alone decides. Otherwise it must be one of
        // the two send keys or the output patch key.
        if (map[i].secondKey) {
            EXPECT_TRUE(map[i].secondKey == kUK_With_Mix_Send
                || map[i].secondKey == kUK_With_Matrix_Send
                || map[i].secondKey == kUK_Output_Module_Patch)
                << map[i].secondKey;
        }
        // The search relies on rows ordered by element, then by parameter. The comparison is
        // strict, so a repeated pair fails as well as a wrong order.
        if (i > 0) {
            const bool ordered = map[i - 1].element < map[i].element
                || (map[i - 1].element == map[i].element
                    && map[i - 1].parameter < map[i].parameter);
            EXPECT_TRUE(ordered) << "row " << i;
        }
    }
    EXPECT_EQ(allParameters, 164u);
    EXPECT_EQ(withoutSecond, 248u);
    // The lookups cover a row with one key, a send with two, a row for one parameter and a row
    // with -1, which answers for parameter 2 as well. Null is the answer both for a parameter
    // missing from an element that has rows and for an element with none.
    EXPECT_EQ(CUserLevelKeyMap::Find(kInputPair, 0)->key, kUK_Input_Processing);
    EXPECT_EQ(CUserLevelKeyMap::Find(kInputToMix, kMix5Level)->secondKey, kUK_With_Mix_Send);
    EXPECT_EQ(CUserLevelKeyMap::Find(kInputToMix, kFollowPan)->key, kUK_Mix_Processing);
    EXPECT_EQ(CUserLevelKeyMap::Find(kInputDirectOut, 2)->key, kUK_Input_Processing) << "-1: all";
    EXPECT_EQ(CUserLevelKeyMap::Find(kInputPan, kPanMode), nullptr) << "only the pan is guarded";
    EXPECT_EQ(CUserLevelKeyMap::Find(kSetupCue, 0), nullptr);
}

// Fixture that builds a full memory and records its events. Keys, level and start values are set
// with WriteValueDirect, which goes past the lock; SetValue would be subject to the very check
// under test once a level is set.
class UserLevelTest : public ::testing::Test {
protected:
    UserLevelTest() { memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback); }
    CMixerMemory& memory() { return m_built.memory(); }
    CElement* E(uint32_t index) { return m_built.element(index); }
    void SetLevel(int32_t level) { E(kUK_UserLevel)->WriteValueDirect(0, kUserLevel, level); }
    // Every key of one key parameter (guest or current) on or off.
    void SetKeys(uint32_t parameter, int32_t on)
    {
        for (uint32_t e = kFirstKey; e <= kLastKey; ++e) {
            for (uint32_t c = 0; c < E(e)->GetChannelCount(); ++c)
                E(e)->WriteValueDirect(c, parameter, on);
        }
    }
    void SetKey(uint32_t element, uint32_t channel, uint32_t parameter, int32_t on)
    {
        E(element)->WriteValueDirect(channel, parameter, on);
    }

    BuiltMemory m_built;
    EventRecorder m_recorder;
};

struct LevelCase {
    int32_t level;
    uint32_t keyParameter; // the key parameter switched off
    bool locked;
};

class LockedWrites : public UserLevelTest, public ::testing::WithParamInterface<LevelCase> { };

TEST_P(LockedWrites, AreRefusedAndLeaveTheValue)
{
    const LevelCase& c = GetParam();
    // Both kinds of key are switched on first and then one kind off, so that the outcome depends
    // on that kind and the level alone.
    SetKeys(kGuestKey, 1);
    SetKeys(kCurrentKey, 1);
    SetKeys(c.keyParameter, 0);
    SetLevel(c.level);
    E(kInputFader)->WriteValueDirect(5, kFader, 400);
    // Drops the events of the set-up, so the counts below belong to the one SetValue call.
    m_recorder.clear();
    const MemResult result = E(kInputFader)->SetValue(5, kFader, 600, kMaskAllClasses, 2);
    EXPECT_EQ(result, c.locked ? kMemParameterLocked : kMemOK);
    EXPECT_EQ(E(kInputFader)->GetValue(5, kFader), c.locked ? 400 : 600);
    // A refused write sends a single event 55 naming the kind of operation, and no event 28. An
    // allowed write sends no event 55.
    const auto refused = m_recorder.ofEvent(55);
    ASSERT_EQ(refused.size(), c.locked ? 1u : 0u);
    if (c.locked) {
        EXPECT_EQ(refused[0].data[0], kUserOpParameter);
        EXPECT_EQ(refused[0].mask, kMaskAllClasses);
        EXPECT_TRUE(m_recorder.ofEvent(28).empty());
    }
    // Mode 0 writes are never locked.
    EXPECT_EQ(E(kInputFader)->SetValue(5, kFader, 601, kMaskAllClasses, 0), kMemOK);
}

// Levels 0 and 4 are open whichever kind of key is off. Level 1 follows the guest keys, and levels
// 2 and 3 follow the current keys.
INSTANTIATE_TEST_SUITE_P(EveryLevel, LockedWrites,
    ::testing::Values(LevelCase { 0, kGuestKey, false }, LevelCase { 0, kCurrentKey, false },
        LevelCase { 1, kGuestKey, true }, LevelCase { 1, kCurrentKey, false },
        LevelCase { 2, kCurrentKey, true }, LevelCase { 2, kGuestKey, false },
        LevelCase { 3, kCurrentKey, true }, LevelCase { 4, kCurrentKey, false },
        LevelCase { 4, kGuestKey, false }));

// With every key of a level off, exactly the parameters of the map are locked: the map's rows
// counted over the parameters they cover.
TEST_F(UserLevelTest, EveryLevelLocksExactlyTheMappedParameters)
{
    uint32_t count = 0;
    const TUserLevelParamEntry* map = GetUserLevelParamMap(&count);
    uint32_t mapped = 0;
    // A row with -1 counts as many times as its element has parameters. This gives the total of
    // locked parameters only while no such row overlaps a row for a single parameter of the same
    // element.
    for (uint32_t i = 0; i < count; ++i)
        mapped += map[i].parameter == -1 ? E(map[i].element)->GetParamCount() : 1;
    CUserLevelKeyMap* keys = memory().GetUserLevelKeyMap();
    for (uint32_t level = 1; level <= 3; ++level) {
        const uint32_t off = level == 1 ? kGuestKey : kCurrentKey;
        SetKeys(kGuestKey, 1);
        SetKeys(kCurrentKey, 1);
        SetKeys(off, 0);
        uint32_t locked = 0;
        // Asks about each parameter of each element, guarded or not. A row naming a parameter that
        // does not exist would raise the expected total but not this count, so the two would
        // differ.
        for (uint32_t e = 0; e < memory().GetElementCount(); ++e) {
            for (uint32_t p = 0; p < E(e)->GetParamCount(); ++p) {
                const TUserLevelRecord record { uint16_t(e), uint16_t(p), {} };
                locked += !keys->IsAllowed(level, kUserOpParameter, record, 0, 1);
            }
        }
        // Equal totals mean that no unguarded parameter is locked in exchange for a guarded one
        // being open, as long as the rows do not overlap.
        EXPECT_EQ(locked, mapped) << "level " << level;
        // The other key parameter decides nothing at this level.
        SetKeys(off, 1);
        SetKeys(off == kGuestKey ? kCurrentKey : kGuestKey, 0);
        const TUserLevelRecord fader { kInputFader, kFader, {} };
        EXPECT_TRUE(keys->IsAllowed(level, kUserOpParameter, fader, 0, 1)) << "level " << level;
    }
}

// One question to the key map: may this value be written to this parameter and channel while a
// single channel of a single key is off?
struct KeyCase {
    const char* name;
    uint32_t element, parameter, channel;
    int32_t value;
    uint32_t key, keyChannel; // the key switched off
    bool locked;
};

class KeyChannels : public UserLevelTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(KeyChannels, PickTheChannelOfTheKey)
{
    const KeyCase& c = GetParam();
    // With every other guest key on, a refusal proves that the check read exactly the key channel
    // switched off here.
    SetKeys(kGuestKey, 1);
    SetKey(c.key, c.keyChannel, kGuestKey, 0);
    const TUserLevelRecord record { uint16_t(c.element), uint16_t(c.parameter), {} };
    EXPECT_EQ(
        !memory().GetUserLevelKeyMap()->IsAllowed(1, kUserOpParameter, record, c.channel, c.value),
        c.locked);
}

// Key channels count from 0. A send to mix 3 reads the input's own key at channel 5 and the bus
// key at channel 2, and either one locks it. The pan of the pair 3 and 4 reads channel 2 too. In
// the rack key, effect channel 1 is found at 5, but GEQ channel 1 at 1. For output patches the
// source matters: 40 asks for the input module key, 3 for the output module key, and going from
// nothing to 0 asks for neither.
INSTANTIATE_TEST_SUITE_P(UserLevel, KeyChannels,
    ::testing::Values(
        KeyCase { "FaderOfItsChannel", kInputFader, kFader, 5, 1, kUK_Input_On_Fad, 5, true },
        KeyCase { "FaderOfAnother", kInputFader, kFader, 6, 1, kUK_Input_On_Fad, 5, false },
        KeyCase { "SendNeedsTheInput", kInputToMix, kMix3Level, 5, 1, kUK_Input_On_Fad, 5, true },
        KeyCase { "SendNeedsItsBus", kInputToMix, kMix3Level, 5, 1, kUK_With_Mix_Send, 2, true },
        KeyCase { "SendOfAnotherBus", kInputToMix, kMix3Level, 5, 1, kUK_With_Mix_Send, 3, false },
        KeyCase {
            "PairPanNeedsItsBus", kInputToMixPan, kMix0304Pan, 9, 1, kUK_With_Mix_Send, 2, true },
        KeyCase { "MatrixSendBus", kMixToMatrix, kMatrix8On, 0, 1, kUK_With_Matrix_Send, 7, true },
        KeyCase { "EffectRack", kEffect, kEffectMix, 1, 1, kUK_Rack1_8, 5, true },
        KeyCase { "GeqRack", kGEQ, kGEQOnL, 1, 1, kUK_Rack1_8, 1, true },
        KeyCase { "DcaOfTheGroup", kDCAFader, kFader, 3, 1, kUK_DCA1_8, 3, true },
        KeyCase { "UnguardedCue", kSetupCue, 0, 0, 1, kUK_Input_On_Fad, 0, false },
        // Output patches: the current and the new source decide which module's key counts.
        KeyCase { "PatchToDirectOut", kPatchOutOmniOutSrc, kOmniOut, 2, 40, kUK_Input_Module_Patch,
            0, true },
        KeyCase {
            "PatchToBus", kPatchOutOmniOutSrc, kOmniOut, 2, 3, kUK_Input_Module_Patch, 0, false },
        KeyCase { "PatchToBusOutputKey", kPatchOutOmniOutSrc, kOmniOut, 2, 3,
            kUK_Output_Module_Patch, 0, true },
        KeyCase { "UnpatchFromNothing", kPatchOutOmniOutSrc, kOmniOut, 2, 0,
            kUK_Output_Module_Patch, 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserLevelTest, OutputPatchFromAnInputModuleNeedsTheInputKey)
{
    SetKeys(kGuestKey, 1);
    // The slot already has a source when the question is asked. The new source is 0, so only this
    // current one can call for a key.
    E(kPatchOutSlotOutSrc)->WriteValueDirect(1, 4, 90); // an input's insert output
    const TUserLevelRecord record { kPatchOutSlotOutSrc, 4, {} };
    CUserLevelKeyMap* keys = memory().GetUserLevelKeyMap();
    // Input key off, output key on: removing the patch is refused. With the two exchanged it is
    // allowed, so the output key plays no part for this source.
    SetKey(kUK_Input_Module_Patch, 0, kGuestKey, 0);
    EXPECT_FALSE(keys->IsAllowed(1, kUserOpParameter, record, 1, 0)) << "unpatching it";
    SetKey(kUK_Input_Module_Patch, 0, kGuestKey, 1);
    SetKey(kUK_Output_Module_Patch, 0, kGuestKey, 0);
    EXPECT_TRUE(keys->IsAllowed(1, kUserOpParameter, record, 1, 0));
}

// A group assignment is guarded by the key of its group: the key element has one channel per
// group, read at the group number.
struct GroupKeyCase {
    const char* name;
    uint32_t element, key;
};

// The test framework finds this by its name and argument types and prints the case name in its
// messages. Without it the struct would appear as raw bytes.
void PrintTo(const GroupKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class GroupKeys : public UserLevelTest, public ::testing::WithParamInterface<GroupKeyCase> { };

TEST_P(GroupKeys, ALockedGroupRefusesItsChangeAndTheOtherGroupsTakeIt)
{
    const GroupKeyCase& c = GetParam();
    SetKeys(kGuestKey, 1);
    SetLevel(1);
    // In these elements the parameter number is the group and the channel is the input, mix or
    // stereo channel. Writing parameter 3 of channel 2 therefore reads key channel 3, not 2.
    SetKey(c.key, 3, kGuestKey, 0); // the fourth group
    constexpr uint32_t kLocked = 3, kOther = 4;
    EXPECT_EQ(E(c.element)->SetValue(2, kLocked, 1, kMaskAllClasses, 1), kMemParameterLocked);
    EXPECT_EQ(E(c.element)->GetValue(2, kLocked), 0);
    EXPECT_EQ(E(c.element)->SetValue(2, kOther, 1, kMaskAllClasses, 1), kMemOK);
    EXPECT_EQ(E(c.element)->GetValue(2, kOther), 1);
    // The two bytes cover the groups 3 and 4, as the last parameter is included. Group 4 is open,
    // but one locked group is enough to refuse the range. Groups 5 and 6 are both open and pass.
    const uint8_t bytes[2] = { 1, 1 };
    EXPECT_EQ(E(c.element)->SetChannelBytes(2, kLocked, kLocked + 1, bytes, kMaskAllClasses, 1),
        kMemParameterLocked);
    EXPECT_EQ(E(c.element)->SetChannelBytes(2, 5, 6, bytes, kMaskAllClasses, 1), kMemOK);
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupKeys,
    ::testing::Values(GroupKeyCase { "input mute groups", kInputMute, kUK_Mute_Assign },
        GroupKeyCase { "input DCA groups", kInputDCA, kUK_DCA_Assign },
        GroupKeyCase { "mix DCA groups", kMixDCA, kUK_DCA_Assign },
        GroupKeyCase { "stereo DCA groups", kStereoDCA, kUK_DCA_Assign }));

// Input and expected outcome of one lock check on a collection. The caller passes both a scene and
// a library operation number, and the collection decides which applies; reported is the number
// that the refusal event must carry.
struct OperationCase {
    const char* name;
    uint32_t collection, mode, sceneOperation, libraryOperation;
    uint32_t keyOff; // key element switched off (0 none)
    bool locked;
    uint32_t reported;
};

class LibraryOperations : public UserLevelTest,
                          public ::testing::WithParamInterface<OperationCase> { };

TEST_P(LibraryOperations, AreLockedByTheirKey)
{
    const OperationCase& c = GetParam();
    SetKeys(kGuestKey, 1);
    if (c.keyOff)
        SetKey(c.keyOff, 0, kGuestKey, 0);
    SetLevel(1);
    m_recorder.clear();
    CCollectionBase* collection = memory().GetCollections()[c.collection];
    // The check sends the refusal event itself, so a caller that only asks whether it is locked
    // also causes the notification.
    EXPECT_EQ(
        collection->IsOperationLocked(c.mode, c.sceneOperation, c.libraryOperation), c.locked);
    const auto refused = m_recorder.ofEvent(55);
    ASSERT_EQ(refused.size(), c.locked ? 1u : 0u);
    if (c.locked) {
        EXPECT_EQ(refused[0].data[0], c.reported);
    }
}

// Mode 1 takes the scene number for collection 0, reporting 9, and the library number for
// collection 5, reporting 12. A scene key that is off does not stop a library recall. Mode 4 falls
// back to the scene store key and reports 9, although the caller passed 8 and 11. Mode 0 skips the
// check even with the key off.
INSTANTIATE_TEST_SUITE_P(UserLevel, LibraryOperations,
    ::testing::Values(
        OperationCase { "SceneStore", 0, 1, 9, 12, kUK_SceneList_Store_Sort, true, 9 },
        OperationCase { "LibraryClear", 5, 1, 9, 12, kUK_LibraryList_Store_Clear, true, 12 },
        OperationCase { "LibraryRecallAllowed", 5, 1, 8, 11, kUK_SceneList_Recall, false, 0 },
        OperationCase { "NamedKey", 5, 11, 8, 11, kUK_LibraryList_Recall, true, 11 },
        OperationCase { "UnnamedKeyCountsAsStore", 5, 4, 8, 11, kUK_SceneList_Store_Sort, true, 9 },
        OperationCase { "NoCheck", 5, 0, 8, 11, kUK_LibraryList_Recall, false, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserLevelTest, TheLockAppliesToRecallsButNotToTheEnginesOwnWritesOrAReset)
{
    SetKeys(kGuestKey, 1);
    SetKey(kUK_Preference, 0, kGuestKey, 0);
    CCollectionBase* prefs = memory().GetCollections()[26];
    // The image is stored while the value is 2, and the live value is then set to 3. A recall that
    // got past the lock would show as 2.
    E(kSetupPreferenceByte)->WriteValueDirect(2, 0, 2);
    std::vector<uint8_t> image(prefs->GetImageSize());
    ASSERT_EQ(prefs->StoreTo(0, 0, image.data(), uint32_t(image.size())), kMemOK);
    E(kSetupPreferenceByte)->WriteValueDirect(2, 0, 3);

    SetLevel(1);

    // A recall suppresses notifications but sets the recall flag: the lock applies.
    ASSERT_EQ(
        prefs->Recall(1, 0, kMaskAllClasses, image.data(), uint32_t(image.size()), 1, 1), kMemOK);
    // The recall as a whole still returns kMemOK: the locked value is left as it was and is not
    // reported as an error of the call.
    EXPECT_EQ(E(kSetupPreferenceByte)->GetValue(2, 0), 3);
    // The engine's own writes (notifications suppressed, no recall) are never locked.
    E(0)->SuppressNotify(true);
    EXPECT_EQ(E(kSetupPreferenceByte)->SetValue(2, 0, 4, kMaskAllClasses, 2), kMemOK);
    E(0)->SuppressNotify(false);
    // Same element, channel and mode as the write before, now with notifications on: it is refused
    // and the value stays at 4. The 5 read after the reset is therefore a real change, made with
    // the key still off and level 1 set when the reset began.
    EXPECT_EQ(E(kSetupPreferenceByte)->SetValue(2, 0, 6, kMaskAllClasses, 2), kMemParameterLocked);
    // A reset gives every value its start value whatever the level (preference byte 2 starts
    // at 5).
    ASSERT_EQ(memory().Reset(true), kMemOK);
    EXPECT_EQ(E(kSetupPreferenceByte)->GetValue(2, 0), 5);
}

} // namespace
