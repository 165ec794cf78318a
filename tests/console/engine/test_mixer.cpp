// CMixerMemory: building and resetting the memory, the pools and their allocator, clients,
// and the memory-event callback lists.
#include "MemoryFixture.h"

#include "mem_desc_names.h"

#include <gtest/gtest.h>

using zt4r::test::BuiltMemory;
using zt4r::test::EventRecorder;
using zt4r::test::MemoryPools;

namespace {

TEST(MixerMemory, PoolSizesFollowTheSubPoolTable)
{
    EXPECT_EQ(CMixerMemory::GetPoolSize(0), 257956u);
    EXPECT_EQ(CMixerMemory::GetPoolSize(1), 4484004u);
    // The base size of pool 2 allows 4 bytes for an address. Wider addresses add the difference
    // for each of the 3400 address slots: with 8 bytes that is 4 * 3400 = 13600, making 208896.
    const uint32_t addressExtra = sizeof(void*) > 4 ? uint32_t(sizeof(void*)) - 4 : 0;
    EXPECT_EQ(CMixerMemory::GetPoolSize(2), 195296u + addressExtra * (2560 + 768 + 32 + 40));
    // There are three pools, 0 to 2, and an index past them has size 0.
    EXPECT_EQ(CMixerMemory::GetPoolSize(3), 0u);
    EXPECT_EQ(CMixerMemory::GetPoolCapacity(kCategoryScene), 16640u);
    EXPECT_EQ(CMixerMemory::GetPoolCapacity(kCategorySceneLibrary), 4484000u);
    // An unknown category has no capacity, in line with Allocate, which returns null for one.
    EXPECT_EQ(CMixerMemory::GetPoolCapacity(0x12345678u), 0u);
}

TEST(MixerMemory, BuildsTheWholeConsoleMemory)
{
    BuiltMemory built(nullptr, false);
    CMixerMemory& memory = built.memory();
    ASSERT_EQ(built.initResult(), kMemOK);
    EXPECT_EQ(memory.GetElementCount(), 530u);
    EXPECT_EQ(memory.GetLibraryCount(), 11u);
    EXPECT_EQ(memory.GetCollectionCount(), 36u);
    EXPECT_EQ(memory.GetDescSet().word[kDescElements], GetBuiltInDescSet().word[kDescElements])
        << "a first word of null selects the built-in set";
    EXPECT_TRUE(memory.IsNotifyOn());
    EXPECT_FALSE(memory.IsResetting());
    // Callers use element numbers as positions, so the element at place i must report i as its own
    // index.
    for (uint32_t i = 0; i < 530; ++i) {
        ASSERT_NE(memory.GetElement(i), nullptr);
        EXPECT_EQ(memory.GetElement(i)->GetIndex(), i);
    }
    CElement* fader = memory.GetElement(kInputFader);
    EXPECT_TRUE(fader->IsRuleProcessingOn());
    EXPECT_FALSE(fader->IsEditMarkSuppressed());
    EXPECT_TRUE(fader->IsMainClient());
    EXPECT_EQ(fader->GetMainBase(), memory.GetPoolBase(kCategoryScene));
    EXPECT_EQ(fader->GetRelatedMask(), kMaskNotConsole);
    // The scene area's values lie together from the scene sub-pool's start.
    uint32_t offset, size, bit;
    // The location is an offset from the start of the scene sub-pool. Offset 0 makes kNumModules
    // the first value in it.
    ASSERT_EQ(memory.GetElement(kNumModules)->GetValueLocation(0, 0, &offset, &size, &bit), kMemOK);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(memory.GetElement(kNumModules)->GetValue(0, kInputModuleNum), 56) << "start fill";
    // Pair-group spans cover the elements of each group.
    const TPairSpan& mix = fader->GetPairSpan(2);
    EXPECT_LE(mix.lowest, uint32_t(kMixFader));
    EXPECT_GE(mix.highest, uint32_t(kUK_With_Mix_Send));
    // A group without members keeps the largest uint32_t as its lowest bound, so no real element
    // number falls inside the span.
    EXPECT_EQ(fader->GetPairSpan(1).lowest, 0xFFFFFFFFu) << "no parameter carries the input group";
}

TEST(MixerMemory, ResetGivesStartValuesAndSendsNoEvents)
{
    BuiltMemory built(nullptr, false);
    CMixerMemory& memory = built.memory();
    EventRecorder recorder;
    memory.RegisterCallback(kMaskAllClasses, EventRecorder::Callback);
    ASSERT_EQ(memory.GetElement(kInputFader)->SetValue(0, kFader, 700, kMaskAllClasses, 0), kMemOK);
    ASSERT_EQ(memory.GetElement(kSetupTCEvent)->SetValue(1999, 1, 200, kMaskAllClasses, 0), kMemOK);
    // Drops the events of the two changes above, so that whatever is recorded next comes from the
    // reset.
    recorder.clear();

    ASSERT_EQ(memory.Reset(true), kMemOK);
    EXPECT_TRUE(recorder.events().empty());
    EXPECT_EQ(memory.GetElement(kInputFader)->GetValue(0, kFader), 0);
    EXPECT_EQ(memory.GetElement(kSetupTCEvent)->GetValue(1999, 1), 0);
    // Start values are not all zero: these channels start switched on, and the effect's tempo
    // starts at 120. Clearing the memory to zero would therefore not be enough.
    EXPECT_EQ(memory.GetElement(kInputOn)->GetValue(55, kChannelOn), 1);
    EXPECT_EQ(memory.GetElement(kEffect)->GetValue(3, kEffectBPM), 120);
    EXPECT_EQ(uint32_t(memory.GetElement(kEffect)->GetValue(0, kTitle1)), 0x52657665u);
    EXPECT_EQ(memory.GetElement(kBackupLibrary)->GetValue(10, kLibUndoStatus), 0);
    EXPECT_EQ(memory.GetElement(kBackupLibraryExtra)->GetValue(5, kCompressStartOffset), 28);
    // Reset has to restore these switches. With notifications left off, the SetValue below would
    // change the fader without telling anyone.
    EXPECT_TRUE(memory.IsNotifyOn());
    EXPECT_FALSE(memory.IsResetting());
    EXPECT_TRUE(memory.GetElement(0)->IsRuleProcessingOn());
    // The memory works as before.
    EXPECT_EQ(memory.GetElement(kInputFader)->SetValue(0, kFader, 700, kMaskAllClasses, 0), kMemOK);
    // The callback was registered before the reset and still hears events, so Reset keeps the
    // callback lists. One fader change stores three values, and the order matters: the backup copy
    // and the edit flag are announced before the fader itself.
    const auto stored = recorder.ofEvent(28);
    ASSERT_EQ(stored.size(), 3u) << "the backup fader, the scene's edit flag, the fader";
    EXPECT_EQ(stored[0].data[1], uint32_t(kBackupInputFader));
    EXPECT_EQ(stored[1].data[1], uint32_t(kBackupLibrary));
    EXPECT_EQ(stored[1].data[2], uint32_t(kLibEditFlag));
    EXPECT_EQ(stored[2].data[1], uint32_t(kInputFader));
}

TEST(MixerMemory, InitRefusesMissingPoolsAndASecondBuild)
{
    MemoryPools pools, other; // the owner's pools outlive the memory
    CMixerMemory memory;
    void* none[3] = { nullptr, nullptr, nullptr };
    // A table of null pools and a null table are both refused, and the refusal leaves the object
    // unbuilt, so the valid Init further down can still succeed.
    EXPECT_EQ(memory.Init(TMemDescSet {}, none, 1, nullptr, nullptr), kMemNotAvailable);
    EXPECT_EQ(memory.Init(TMemDescSet {}, nullptr, 1, nullptr, nullptr), kMemNotAvailable);
    EXPECT_EQ(memory.Reset(true), kMemNotAvailable) << "nothing built, nothing to reset";
    EXPECT_EQ(memory.Init(TMemDescSet {}, pools.get(), 0, nullptr, nullptr), kMemOK);
    EXPECT_EQ(memory.GetClientCount(), 1u) << "a client count of 0 means 1";
    // Fresh pools make no difference: a memory can be built once, and the refused call leaves the
    // existing build in place.
    EXPECT_EQ(memory.Init(TMemDescSet {}, other.get(), 1, nullptr, nullptr), kMemNotAvailable);
    EXPECT_EQ(memory.GetElementCount(), 530u);
}

// ------------------------------------------------------------------------------ allocation

class Allocation : public ::testing::Test {
protected:
    // Each test builds a memory of its own, so the spare category starts empty and blocks can be
    // checked as exact offsets from its base.
    Allocation()
        : m_built(nullptr, false)
    {
    }
    CMixerMemory& memory() { return m_built.memory(); }
    BuiltMemory m_built;
    static constexpr uint32_t kSpare = 0x10000000u; // a 32-byte category no element uses
};

TEST_F(Allocation, UnitsAlignFromTheDataStart)
{
    uint8_t* base = memory().GetPoolBase(kSpare);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(memory().GetPoolUsage(kSpare), 0u);
    // The first argument counts units, not bytes. The usage includes the gaps left for alignment,
    // as the steps below show.
    EXPECT_EQ(memory().Allocate(1, kUnitByte, kSpare), base);
    EXPECT_EQ(memory().GetPoolUsage(kSpare), 1u);
    EXPECT_EQ(memory().Allocate(1, kUnitByte, kSpare), base + 1);
    // Two bytes are in use, so the start is rounded up to 4, and the 4-byte unit brings the usage
    // to 8.
    EXPECT_EQ(memory().Allocate(1, kUnit32, kSpare), base + 4) << "a gap of two bytes";
    EXPECT_EQ(memory().GetPoolUsage(kSpare), 8u);
    EXPECT_EQ(memory().Allocate(1, kUnitByte, kSpare), base + 8);
    // The usage is 9 here. It is rounded up to 10 for 16-bit units, and two of them end at 14.
    EXPECT_EQ(memory().Allocate(2, kUnit16, kSpare), base + 10);
    EXPECT_EQ(memory().GetPoolUsage(kSpare), 14u);
}

TEST_F(Allocation, AFullSubPoolFallsBackToTheHeap)
{
    uint8_t* base = memory().GetPoolBase(kSpare);
    // Takes half of the 32 bytes, so exactly 16 remain for the request below.
    ASSERT_EQ(memory().Allocate(16, kUnitByte, kSpare), base);
    // Pool 1 counts the bytes handed out from the heap. The value is noted first because the test
    // checks the increase, not the total.
    const uint32_t overflow = memory().GetPoolUsage(1);
    // Exactly the remaining capacity counts as too large.
    auto* block = static_cast<uint8_t*>(memory().Allocate(16, kUnitByte, kSpare));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block < base || block >= base + 32);
    std::memset(block, 0x5A, 16);
    EXPECT_EQ(memory().GetPoolUsage(kSpare), 16u);
    EXPECT_EQ(memory().GetPoolUsage(1), overflow + 16);
    // 15 is below the 16 bytes left, so it fits, and it starts where the first block ended: the
    // request that went to the heap moved nothing here. A request must be smaller than the
    // remaining room, so a sub-pool is never filled to its last byte.
    EXPECT_EQ(memory().Allocate(15, kUnitByte, kSpare), base + 16);
    EXPECT_EQ(memory().Free(block), kMemOK);
}

TEST_F(Allocation, UnknownCategoriesAndUnits)
{
    // An unknown category gives null and does not fall back to the heap, unlike a known one that
    // is full.
    EXPECT_EQ(memory().Allocate(4, kUnitByte, 0x12345678u), nullptr);
    EXPECT_EQ(memory().Allocate(4, 3, kSpare), nullptr);
    // AllocateFrom takes a sub-pool's number instead of a category, and the count is one past the
    // last valid number.
    EXPECT_EQ(memory().AllocateFrom(4, kUnitByte, CMixerMemory::kSubPoolCount), nullptr);
    EXPECT_EQ(memory().GetPoolUsage(0x12345678u), 0u);
    EXPECT_EQ(memory().GetPoolBase(0x12345678u), nullptr);
}

TEST_F(Allocation, AddressArraysAreAlignedForAddresses)
{
    // Moves the fill mark by one byte, so that the alignment checked below is not simply inherited
    // from the block before.
    ASSERT_NE(memory().Allocate(1, kUnitByte, kCategoryExtraBuffers), nullptr);
    void** addresses = memory().AllocateAddresses(3, kCategoryExtraBuffers);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(addresses) % alignof(void*), 0u);
    // Uses the last of the three slots, to show that the count is taken in addresses and not in
    // bytes.
    addresses[2] = &addresses;
    EXPECT_EQ(addresses[2], &addresses);
}

// ------------------------------------------------------------------------------ clients

uint32_t g_currentClient = 0;
uint32_t CurrentClient(const CMixerMemory*)
{
    return g_currentClient;
}

TEST(MixerMemoryClients, EachClientKeepsItsOwnFlags)
{
    MemoryPools pools;
    CMixerMemory memory;
    ASSERT_EQ(memory.Init(TMemDescSet {}, pools.get(), 2, CurrentClient, nullptr), kMemOK);
    CElement* e = memory.GetElement(kInputFader);
    // The flags are set as client 1 and must not show when client 0 asks.
    g_currentClient = 1;
    e->SuppressNotify(true);
    e->SetRecallFlag(true);
    EXPECT_TRUE(e->IsNotifySuppressed());
    g_currentClient = 0;
    EXPECT_FALSE(e->IsNotifySuppressed());
    EXPECT_FALSE(e->IsRecallFlag());
    g_currentClient = 7; // beyond the clients: client 0
    EXPECT_EQ(memory.GetCurrentClient(), 0u);
    g_currentClient = 1;
    // With the second argument true, the mark set by client 1 is also seen by client 0, unlike the
    // two flags above.
    e->SetChangeMarkOff(true, true);
    g_currentClient = 0;
    EXPECT_TRUE(e->IsChangeMarkOff());
}

// ------------------------------------------------------------------------------ callbacks

TEST(MixerMemoryCallbacks, RegistrationTakesOneNodePerList)
{
    BuiltMemory built(nullptr, false);
    CMixerMemory& memory = built.memory();
    EXPECT_EQ(memory.GetFreeCallbackNodes(), CMixerMemory::GetMaxNumCallback());
    EXPECT_TRUE(memory.RegisterCallback(kMaskAllClasses, EventRecorder::Callback));
    // Registering for all events takes one node from the shared 2048 for each event's list.
    EXPECT_EQ(memory.GetFreeCallbackNodes(), 2048u - kMemEventCount);
    EXPECT_FALSE(memory.RegisterCallback(0, EventRecorder::Callback)) << "mask 0 is refused";
    // An empty mask and an event number past the last are refused, and the check below shows that
    // a refused call uses up no node.
    EXPECT_FALSE(memory.AddCallback(37, 0, EventRecorder::SecondCallback));
    EXPECT_FALSE(memory.AddCallback(kMemEventCount, 2, EventRecorder::SecondCallback));
    EXPECT_EQ(memory.GetFreeCallbackNodes(), 2048u - kMemEventCount);

    // The same function may be in a list twice. The masks 2 and 4 both share a bit with the mask 6
    // sent below, so one event calls it twice.
    EXPECT_TRUE(memory.AddCallback(1, 2, EventRecorder::SecondCallback));
    EXPECT_TRUE(memory.AddCallback(1, 4, EventRecorder::SecondCallback));
    EventRecorder recorder;
    const uint32_t data[4] = { 9, 0, 0, 0 };
    memory.SendEvent(1, 6, data, 4);
    EXPECT_EQ(recorder.secondCalls(), 2u);
    ASSERT_EQ(recorder.ofEvent(1).size(), 1u);
    EXPECT_EQ(recorder.ofEvent(1)[0].data[0], 9u);
    EXPECT_EQ(recorder.ofEvent(1)[0].mask, 6u);

    // Removing a function added twice removes the first only.
    EXPECT_TRUE(memory.RemoveCallback(1, 0, EventRecorder::SecondCallback));
    // One of the two entries is left, so this event adds one call to the two before and makes 3.
    memory.SendEvent(1, 6, data, 4);
    EXPECT_EQ(recorder.secondCalls(), 3u);
    EXPECT_TRUE(memory.RemoveCallback(1, 0, EventRecorder::SecondCallback));
    EXPECT_FALSE(memory.RemoveCallback(1, 0, EventRecorder::SecondCallback));
    // Both nodes are back in the free store, so removal does not use up the fixed supply.
    EXPECT_EQ(memory.GetFreeCallbackNodes(), 2048u - kMemEventCount);

    // A notification mask sharing no bit with any class mask reaches nobody.
    recorder.clear();
    // Mask 4 shares no bit with 0x400, so this callback stays silent. Mask 0 and the unknown event
    // 999 reach nobody at all.
    memory.AddCallback(5, 4, EventRecorder::SecondCallback);
    memory.SendEvent(5, 0x400, data, 1);
    memory.SendEvent(5, 0, data, 1);
    memory.SendEvent(999, kMaskAllClasses, data, 1);
    EXPECT_EQ(recorder.events().size(), 1u) << "only the all-class callback heard mask 0x400";
    // Events are sent only while notifications are on.
    memory.SetNotifyOn(false);
    memory.SendEvent(5, kMaskAllClasses, data, 1);
    EXPECT_EQ(recorder.events().size(), 1u);
}

} // namespace
