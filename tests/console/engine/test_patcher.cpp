// CPatcher: the port tables of the input and output patchers, port names and addresses, the
// name cache, connections rebuilt from the patch parameters, the sorted destination lists and
// connecting without the heap.
#include "MemoryFixture.h"

#include "mem_desc_names.h"
#include "mem_patch_helper.h"

#include <gtest/gtest.h>

#include <cstring>

using zt4r::test::BuiltMemory;

namespace {

// The assert handler is a plain function with no context argument, so the count has to live
// outside the counter object.
uint32_t g_assertions = 0;
// Returning normally lets the engine carry on after an assertion, so a test can run to its end and
// then ask how many there were.
void CountAssertion(const char*, int, const char*)
{
    ++g_assertions;
}

// Counts engine assertions for the length of a test.
class AssertionCounter {
public:
    // The previous handler is kept for the destructor to restore, and the count starts again from
    // zero. Because the count is shared, a second counter opened inside the first would wipe what
    // the first had gathered.
    AssertionCounter()
        : m_previous(SetMemAssertHandler(CountAssertion))
    {
        g_assertions = 0;
    }
    ~AssertionCounter() { SetMemAssertHandler(m_previous); }
    uint32_t count() const { return g_assertions; }

private:
    TMemAssertHandler m_previous;
};

// Compares the three words one by one, so a null address equals another only if its element,
// parameter and channel words all agree.
bool Same(const PortAddress& a, const PortAddress& b)
{
    return a.element == b.element && a.parameter == b.parameter && a.channel == b.channel;
}

// The patchers here are built straight from the port tables with no memory behind them, so every
// node is still free. The node count equals the number of destinations because a destination has
// at most one source, and so one node each is the most that can be in use.
TEST(PatcherTables, PortCountsNodesAndNameCaches)
{
    const CPatcher input(GetInputPortTables());
    const CPatcher output(GetOutputPortTables());
    EXPECT_EQ(input.GetSources()->GetPortCount(), 120u);
    EXPECT_EQ(input.GetDestinations()->GetPortCount(), 161u);
    EXPECT_EQ(output.GetSources()->GetPortCount(), 182u);
    EXPECT_EQ(output.GetDestinations()->GetPortCount(), 82u);
    EXPECT_EQ(input.GetNodeCount(), 161u) << "one node per destination";
    EXPECT_EQ(output.GetNodeCount(), 82u);
    EXPECT_EQ(input.GetFreeNodes(), 161u);
    EXPECT_EQ(input.GetSources()->GetNameCacheCount(), 12u);
    EXPECT_EQ(input.GetDestinations()->GetNameCacheCount(), 10u);
    EXPECT_EQ(output.GetSources()->GetNameCacheCount(), 13u);
    EXPECT_EQ(output.GetDestinations()->GetNameCacheCount(), 13u);
    // Entry 11 is the last of the 12 name ranges, and its last index, 119, is the last of the 120
    // sources. An error in the size of an earlier range would shift these numbers.
    const auto* rack = input.GetSources()->GetNameCache() + 11;
    EXPECT_STREQ(rack->name, "RACK8 OUT");
    EXPECT_EQ(rack->firstIndex, 118u);
    EXPECT_EQ(rack->lastIndex, 119u);
    // A name with a single port has the same first and last index, here 160, the last of 161
    // destinations.
    const auto* talkback = input.GetDestinations()->GetNameCache() + 9;
    EXPECT_STREQ(talkback->name, "TALKBACK");
    EXPECT_EQ(talkback->firstIndex, 160u);
    EXPECT_EQ(talkback->lastIndex, 160u);
}

// The two addresses say where the port's name and its patch value are kept; kNull stands for a
// port that has none.
struct PortCase {
    bool inputPatcher, source;
    const char* name;
    uint32_t number, index;
    PortAddress nameAddress, patchAddress;
};

class PortNames : public ::testing::TestWithParam<PortCase> { };

TEST_P(PortNames, GiveIndexesAndAddresses)
{
    const PortCase& c = GetParam();
    const CPatcher patcher(c.inputPatcher ? GetInputPortTables() : GetOutputPortTables());
    const CPatcher::CCompositePort* side
        = c.source ? patcher.GetSources() : patcher.GetDestinations();
    // The name and number, the index and the port object must lead to one another, so the lookup
    // by index has to return the very same pointer.
    CPatchPortBase* port = side->Find(c.name, c.number);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->GetIndex(), c.index);
    EXPECT_EQ(side->FindByIndex(c.index), port);
    EXPECT_STREQ(port->GetName(), c.name);
    EXPECT_EQ(port->GetNumber(), c.number);
    EXPECT_TRUE(Same(*port->GetNameAddress(), c.nameAddress));
    EXPECT_TRUE(Same(*port->GetPatchAddress(), c.patchAddress));
    EXPECT_EQ(port->Match(c.name, c.number), port);
    // Match asks this one port and does not search its neighbours, so the next number gives null
    // even where another port carries it.
    EXPECT_EQ(port->Match(c.name, c.number + 1), nullptr);
}

// The expected null address is spelled out in words, so the comparison does not rest on the
// engine's own constant.
constexpr PortAddress kNull = { 0x8000, 0x8000, 0x8000 };

// An address is written as element, parameter, channel. SLOT2 OUT 3 has its patch value in
// parameter 3 of channel 1, the second slot. Indexes add up over the ranges: 56 local inputs and
// two slots of 16 put SLOT3 IN 0 at 56 + 32 = 88. The sources listed have no patch address, since
// a connection is stored with its destination.
INSTANTIATE_TEST_SUITE_P(Patcher, PortNames,
    ::testing::Values(PortCase { true, true, "ADIN", 5, 5, { kSetupPortNameAD, 0, 5 }, kNull },
        PortCase { true, true, "SLOT3 IN", 0, 88, { kSetupPortNameSlotIn, 0, 32 }, kNull },
        PortCase { true, true, "RACK3 OUT", 1, 109, kNull, kNull },
        PortCase {
            true, false, "INPUT", 2, 2, { kNameInputChannel, 0, 2 }, { kPatchInInput, 0, 2 } },
        PortCase { true, false, "INS IN IN", 47, 103, kNull, { kPatchInInsertInput, 0, 47 } },
        PortCase { true, false, "CAS IN CUE", 1, 159, kNull, { kPatchInCascadeCue, 0, 1 } },
        PortCase { true, false, "TALKBACK", 0, 160, kNull, { kSetupTalkback, kTalkbackADCh, 0 } },
        PortCase { false, true, "MTX", 7, 23, { kNameMatrixModule, 0, 7 }, kNull },
        PortCase { false, true, "INS OUT IN", 0, 78, kNull, kNull },
        PortCase { false, true, "CAS OUT CUE", 1, 181, kNull, kNull },
        PortCase { false, false, "SLOT2 OUT", 3, 35, { kSetupPortNameSlotOut, 0, 19 },
            { kPatchOutSlotOutSrc, 3, 1 } },
        PortCase { false, false, "RACK3 IN", 1, 69, kNull, { kPatchOutRackSrc, 1, 2 } },
        PortCase { false, false, "D2TR OUT", 1, 81, { kSetupPortNameD2TrOut, 0, 1 },
            { kPatchOutD2trSrc, 0, 1 } }));

TEST(PatcherTables, UnknownPortsAndRelativeAddresses)
{
    const CPatcher input(GetInputPortTables());
    // The local inputs are numbered 0 to 55, so 56 is the first unknown one. INPUT exists, but as
    // a destination, and the source side must not find it.
    EXPECT_EQ(input.GetSources()->Find("ADIN", 56), nullptr);
    EXPECT_EQ(input.GetSources()->Find("INPUT", 0), nullptr);
    EXPECT_EQ(input.GetSources()->FindByIndex(120), nullptr);
    // Both words carry the relative flag, yet only one is resolved: with base 3 the parameter
    // becomes 2 + 3 = 5, and the channel keeps its flag and its 5.
    const PortAddress both = { 7, kPortRelative | 2, kPortRelative | 5 };
    const PortAddress resolved = ResolvePortAddress(both, 3);
    EXPECT_EQ(resolved.parameter, 5) << "the parameter word is tested first";
    EXPECT_EQ(resolved.channel, kPortRelative | 5);
    // Resolving must leave a null address null, or a port without an address would seem to have
    // one.
    EXPECT_TRUE(Same(ResolvePortAddress(kNullPortAddress, 3), kNullPortAddress));
    EXPECT_FALSE(kNullPortAddress.IsValid());
}

// ------------------------------------------------------------------------------ connections

class PatcherTest : public ::testing::Test {
protected:
    CPatcher& input() { return *m_built.memory().GetInputPatcher(); }
    CPatcher& output() { return *m_built.memory().GetOutputPatcher(); }
    // Find gives null for an unknown port and the tests use the result directly, so a misspelt
    // name ends in a null access and not in a failed check.
    CPatchPortBase* Src(CPatcher& p, const char* name, uint32_t n)
    {
        return p.GetSources()->Find(name, n);
    }
    CPatchPortBase* Dst(CPatcher& p, const char* name, uint32_t n)
    {
        return p.GetDestinations()->Find(name, n);
    }
    // The order is element, channel, parameter, the reverse of the last two words in a
    // PortAddress. Writing the value connects nothing until Rebuild is called.
    void Patch(uint32_t element, uint32_t channel, uint32_t parameter, int32_t value)
    {
        ASSERT_EQ(m_built.element(element)->WriteValueDirect(channel, parameter, value), kMemOK);
    }
    void Rebuild() { m_built.memory().RebuildPatchers(); }
    // Every destination of the patcher connected to its patch value's source, and the source
    // lists sorted by destination index.
    void ExpectConsistent(CPatcher& patcher)
    {
        // The walk goes over the sources and counts their connections, while the free nodes are
        // counted by the repository, so the two totals are independent of each other.
        uint32_t connections = 0;
        const auto* sources = patcher.GetSources();
        for (uint32_t i = 0; i < sources->GetPortCount(); ++i) {
            CPatchPortBase* source = sources->GetPort(i);
            connections += source->GetNumConnections();
            for (uint32_t k = 0; k < source->GetNumConnections(); ++k) {
                CPatchPortBase* destination = source->GetConnection(k);
                // The link must be known from both ends: the destination a source lists has to
                // name that source as its own.
                EXPECT_EQ(destination->GetConnection(0), source);
                if (k > 0) {
                    // The strict comparison also rules out a destination that is listed twice.
                    EXPECT_LT(source->GetConnection(k - 1)->GetIndex(), destination->GetIndex());
                }
            }
        }
        // A node that was lost, or given back twice, would upset this sum even if the lists
        // themselves looked right.
        EXPECT_EQ(patcher.GetFreeNodes() + connections, patcher.GetNodeCount())
            << "every connection holds one node of the repository";
    }

    BuiltMemory m_built;
};

TEST_F(PatcherTest, RebuildConnectsTheSourcesThePatchValuesName)
{
    // A patch value is the source index plus one, and zero means unconnected. The value 6
    // therefore selects index 5, which is ADIN 5.
    Patch(kPatchInInput, 2, kPatchIn, 6);
    Rebuild();
    // The port objects outlive a rebuild, so this pointer is fetched once and used until the end
    // of the test.
    CPatchPortBase* adin5 = Src(input(), "ADIN", 5);
    ASSERT_EQ(adin5->GetNumConnections(), 1u);
    EXPECT_EQ(adin5->GetConnection(0), Dst(input(), "INPUT", 2));
    EXPECT_TRUE(Dst(input(), "INPUT", 2)->IsConnectedTo(adin5));
    EXPECT_EQ(Dst(input(), "INPUT", 2)->GetNumConnections(), 1u);

    // A second destination of the same source goes before it: the list is sorted by index.
    Patch(kPatchInInput, 0, kPatchIn, 6);
    Rebuild();
    ASSERT_EQ(adin5->GetNumConnections(), 2u);
    EXPECT_EQ(adin5->GetConnection(0), Dst(input(), "INPUT", 0));
    EXPECT_EQ(adin5->GetConnection(1), Dst(input(), "INPUT", 2));
    // Asking for a connection past the last one gives null.
    EXPECT_EQ(adin5->GetConnection(2), nullptr);

    // Unpatching leaves the destination unconnected and the source loses it.
    Patch(kPatchInInput, 2, kPatchIn, 0);
    Rebuild();
    EXPECT_EQ(adin5->GetNumConnections(), 1u);
    EXPECT_EQ(Dst(input(), "INPUT", 2)->GetConnection(0), nullptr);
    EXPECT_EQ(Dst(input(), "INPUT", 2)->GetNumConnections(), 0u);
    ExpectConsistent(input());
}

TEST_F(PatcherTest, RebuildingWithUnchangedValuesKeepsEveryList)
{
    // Steps of 7 modulo 120 keep the values between 1 and 120, and 56 inputs get 56 different
    // sources: input 17 takes 1 + 119 = 120, input 18 takes 1 + 6 = 7.
    for (uint32_t c = 0; c < 56; ++c)
        Patch(kPatchInInput, c, kPatchIn, int32_t(1 + (c * 7) % 120));
    // Sixteen outputs share four sources, so each source gets a list of several destinations.
    // Value 1, which is MIX 0, goes to outputs 0, 4, 8 and 12 of the third slot.
    for (uint32_t c = 0; c < 16; ++c)
        Patch(kPatchOutSlotOutSrc, 2, c, int32_t(1 + c % 4));
    Rebuild();
    ExpectConsistent(input());
    ExpectConsistent(output());
    CPatchPortBase* mix1 = Src(output(), "MIX", 0);
    const uint32_t before = mix1->GetNumConnections();
    CPatchPortBase* first = mix1->GetConnection(0);
    // Nothing was written since the last rebuild, so a connection added a second time or put in
    // another order would show in the count or in the first entry.
    Rebuild();
    EXPECT_EQ(mix1->GetNumConnections(), before);
    EXPECT_EQ(mix1->GetConnection(0), first);
    ExpectConsistent(output());
}

// A case writes one patch value and names the destination it belongs to, with the source that must
// appear there after a rebuild.
struct SourceCase {
    const char* name;
    bool inputPatcher;
    uint32_t element, channel, parameter;
    int32_t value;
    const char* destination;
    uint32_t number;
    const char* source; // null: unconnected
    uint32_t sourceNumber;
};

class PatchValues : public PatcherTest, public ::testing::WithParamInterface<SourceCase> { };

TEST_P(PatchValues, SelectTheirSource)
{
    const SourceCase& c = GetParam();
    Patch(c.element, c.channel, c.parameter, c.value);
    Rebuild();
    CPatcher& patcher = c.inputPatcher ? input() : output();
    CPatchPortBase* destination = Dst(patcher, c.destination, c.number);
    ASSERT_NE(destination, nullptr);
    CPatchPortBase* expected = c.source ? Src(patcher, c.source, c.sourceNumber) : nullptr;
    EXPECT_EQ(destination->GetConnection(0), expected);
    ExpectConsistent(patcher);
}

// Read each value as index plus one. Of 120 input sources, 120 reaches the last, RACK8 OUT 1, and
// 121 reaches nothing. On the output side 25 is index 24, ST 0, and 182 is index 181, the last of
// all.
INSTANTIATE_TEST_SUITE_P(Patcher, PatchValues,
    ::testing::Values(SourceCase { "TalkbackOn", true, kSetupTalkback, 0, kTalkbackADCh, 1,
                          "TALKBACK", 0, "ADIN", 0 },
        SourceCase {
            "TalkbackOff", true, kSetupTalkback, 0, kTalkbackADCh, 0, "TALKBACK", 0, nullptr, 0 },
        SourceCase {
            "BeyondTheSources", true, kPatchInInput, 4, kPatchIn, 121, "INPUT", 4, nullptr, 0 },
        // The patcher applies no value range: a stored value within the sources is connected.
        SourceCase { "AboveTheRange", true, kPatchInCascadeMix, 3, kPatchIn, 110, "CAS IN MIX", 3,
            "RACK3 OUT", 1 },
        SourceCase {
            "Rack", true, kPatchInInsertMatrix, 7, kPatchIn, 120, "INS IN MTX", 7, "RACK8 OUT", 1 },
        SourceCase {
            "SlotOut", false, kPatchOutSlotOutSrc, 1, 3, 79, "SLOT2 OUT", 3, "INS OUT IN", 0 },
        SourceCase { "RackIn", false, kPatchOutRackSrc, 2, kRackIn2, 25, "RACK3 IN", 1, "ST", 0 },
        SourceCase {
            "DigitalOut", false, kPatchOutD2trSrc, 1, kD2trOut, 30, "D2TR OUT", 1, "MONI", 2 },
        SourceCase { "CascadeCue", false, kPatchOutOmniOutSrc, 15, kOmniOut, 182, "OMNI OUT", 15,
            "CAS OUT CUE", 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatcherTest, ConnectingAndDisconnectingNeverTouchesTheHeap)
{
    // The counter starts before the first rebuild, since a node taken from outside the repository
    // is reported as an assertion.
    AssertionCounter assertions;
    // Every destination on one source: the repository runs empty and nothing more is needed.
    for (uint32_t c = 0; c < 56; ++c)
        Patch(kPatchInInput, c, kPatchIn, 1);
    for (uint32_t c = 0; c < 48; ++c)
        Patch(kPatchInInsertInput, c, kPatchIn, 1);
    const uint32_t inserts[] = { kPatchInInsertMix, kPatchInInsertMatrix, kPatchInInsertStereo,
        kPatchInCascadeMix, kPatchInCascadeMatrix, kPatchInCascadeStereo, kPatchInCascadeCue };
    for (uint32_t element : inserts) {
        // The channel counts are asked of the elements. Together with 56 inputs, 48 input inserts
        // and the talkback these seven must make up the 161 destinations, which the check on ADIN
        // 0 confirms.
        for (uint32_t c = 0; c < m_built.element(element)->GetChannelCount(); ++c)
            Patch(element, c, kPatchIn, 1);
    }
    Patch(kSetupTalkback, 0, kTalkbackADCh, 1);
    Rebuild();
    CPatchPortBase* adin0 = Src(input(), "ADIN", 0);
    EXPECT_EQ(adin0->GetNumConnections(), 161u);
    EXPECT_EQ(input().GetFreeNodes(), 0u);
    ExpectConsistent(input());

    // Moving them to other sources and back reuses the same nodes.
    for (uint32_t round = 0; round < 3; ++round) {
        // In the first round no node is free, so a move has to give the old node back before it
        // takes a new one. The values run from 2 upwards and so leave ADIN 0, and each round
        // shifts every input to the next source.
        for (uint32_t c = 0; c < 56; ++c)
            Patch(kPatchInInput, c, kPatchIn, int32_t(2 + (c + round) % 100));
        Rebuild();
        ExpectConsistent(input());
        for (uint32_t c = 0; c < 56; ++c)
            Patch(kPatchInInput, c, kPatchIn, 0);
        Rebuild();
        // Only the 56 inputs are unpatched; the other 105 destinations still hold their nodes, and
        // 161 - 105 = 56.
        EXPECT_EQ(input().GetFreeNodes(), 56u);
    }
    EXPECT_EQ(assertions.count(), 0u) << "no node was lent from the heap";
}

TEST_F(PatcherTest, ConnectAndThePortOperations)
{
    CPatchPortBase* destination = Dst(input(), "INS IN MIX", 0);
    CPatchPortBase* a = Src(input(), "SLOT1 IN", 0);
    CPatchPortBase* b = Src(input(), "SLOT1 IN", 1);
    // A connection without a destination is refused, whereas a null source is accepted further
    // down and clears the destination.
    EXPECT_FALSE(input().Connect(a, nullptr));
    EXPECT_TRUE(input().Connect(a, destination));
    EXPECT_TRUE(input().Connect(a, destination)) << "the same source again changes nothing";
    EXPECT_EQ(a->GetNumConnections(), 1u);
    // The new source pushes the old one out, so its node has to leave the first source's list as
    // well.
    EXPECT_TRUE(input().Connect(b, destination));
    EXPECT_EQ(a->GetNumConnections(), 0u);
    EXPECT_EQ(destination->GetConnection(7), b) << "a destination has one source, whatever i";
    // The destination is now held by the other source, so disconnecting this one fails from either
    // end and changes nothing.
    EXPECT_FALSE(destination->Disconnect(a));
    EXPECT_FALSE(a->Disconnect(destination));
    EXPECT_TRUE(input().Connect(nullptr, destination));
    EXPECT_EQ(b->GetNumConnections(), 0u);
    // Priorities: a destination takes a new source of no lower priority.
    EXPECT_TRUE(destination->CanConnect(a));
    input().Connect(b, destination);
    // Raising the connected source to 5 shuts out the first one until its priority is raised to 5
    // too; an equal priority is enough.
    b->SetPriority(5);
    EXPECT_FALSE(destination->CanConnect(a));
    a->SetPriority(5);
    EXPECT_TRUE(destination->CanConnect(a));
    EXPECT_TRUE(a->CanConnect(destination));
}

TEST_F(PatcherTest, InitAndResetRebuildThePatchers)
{
    // The value 12 selects index 11, ADIN 11, but the lists follow only when the patchers are
    // rebuilt.
    m_built.element(kPatchInInput)->SetValue(9, kPatchIn, 12, kMaskAllClasses, 0);
    EXPECT_EQ(Dst(input(), "INPUT", 9)->GetConnection(0), nullptr)
        << "a single write waits for a rebuild";
    Rebuild();
    EXPECT_EQ(Dst(input(), "INPUT", 9)->GetConnection(0), Src(input(), "ADIN", 11));
    ASSERT_EQ(m_built.memory().Reset(true), kMemOK);
    // The start value is read back after the reset and the expected source derived from it, so the
    // test does not depend on what the default patch is. Zero must give no connection.
    const int32_t start = m_built.element(kPatchInInput)->GetValue(9, kPatchIn);
    EXPECT_EQ(Dst(input(), "INPUT", 9)->GetConnection(0),
        start > 0 ? input().GetSources()->FindByIndex(uint32_t(start - 1)) : nullptr);
}

} // namespace
