// Tests of the engine's write rules: the order of one checked write, the check procedures, the
// value checks, the start values of a reset, the range procedures, the active-on state, the
// head-amp sources and the password fields.
#include "MemoryFixture.h"
#include "mem_desc_names.h"
#include "mem_range_proc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using zt4r::test::BuiltMemory;
using zt4r::test::EventRecorder;

namespace {

// ------------------------------------------------------------------------ the write order

// Probes that replace the procedures of kInputEQ's gains (check 22) and kInputEQ's and
// kMixEQ's related procedures (37 and 64), recording what they are called with.
struct ProbeLog {
    // Entries stand in call order and are compared as exact text, so a changed wording in a probe
    // breaks the expectations of the tests below.
    std::vector<std::string> calls;
    // The default lets a write pass the check. A test sets another result before its write to see
    // how the engine ends it.
    MemResult checkResult = kMemOK;
    bool redirect = false;
    // Holds the mask of the latest related call only, since each call overwrites it.
    uint32_t relatedMask = 0;
    bool endless = false;
};
// The procedures are plain functions without a context argument, so they reach the log through
// this pointer. They use it unchecked: it must be set before a write runs a probe, and it is set
// only while a WriteOrder fixture lives.
ProbeLog* g_probe = nullptr;

// Stands in for a check procedure. It can send the write elsewhere by changing the element in the
// record, which the engine goes on to use, and its return value decides whether the write
// continues.
MemResult ProbeCheck(CElement**, TProcRecord* record, uint32_t)
{
    g_probe->calls.push_back("check");
    if (g_probe->redirect)
        record->element = kMixEQ;
    return g_probe->checkResult;
}

// Logs the element number from the record, so after a redirect the text names the new target and
// not the element that SetValue was called on.
bool ProbeRelated(CElement** elements, TProcRecord* record, uint32_t mask)
{
    g_probe->calls.push_back("related " + std::to_string(record->element));
    g_probe->relatedMask = mask;
    // The nested write goes to the other channel of the pair, as channel ^ 1 turns 2 into 3 and 3
    // into 2. The value grows by one each time, so a start of 3 on channel 2 gives 4 on channel 3,
    // then 5 on channel 2. A repeated value could end the chain early as a same-value write.
    if (g_probe->endless) {
        // Two channels that keep writing each other.
        elements[record->element]->SetValue(
            record->channel ^ 1, record->parameter, record->value + 1, mask, 2);
    }
    return true;
}

// A descriptor set with probes in place of three procedures. It patches its own copies of the two
// tables, so the built-in set stays as it was for the other tests. The set points into the arrays
// of this same object: a copied ProbeSet would still refer to the tables of the first one, and the
// object must outlive the memory built on it.
class ProbeSet {
public:
    ProbeSet()
    {
        const TMemDescSet& builtIn = GetBuiltInDescSet();
        set = builtIn;
        // The size comes from the destination array, so the built-in table must hold at least
        // kCheckProcCount entries. The same goes for kRelatedProcCount in the next copy.
        std::memcpy(checks.data(), builtIn.word[kDescCheckProcs], sizeof checks);
        std::memcpy(related.data(), builtIn.word[kDescRelatedProcs], sizeof related);
        // Only the check member is replaced. Anything else in the entry stays as the built-in
        // table has it.
        checks[22].check = ProbeCheck;
        related[37] = ProbeRelated;
        related[64] = ProbeRelated;
        // Without these two assignments the copied set would still point at the built-in tables
        // and no probe would run.
        set.word[kDescCheckProcs] = checks.data();
        set.word[kDescRelatedProcs] = related.data();
    }
    TMemDescSet set;
    std::array<TCheckTableEntry, kCheckProcCount> checks;
    std::array<TRelatedProc, kRelatedProcCount> related;
};

// Gives each test a fresh memory on the patched tables, with an empty log and an event recorder
// attached.
class WriteOrder : public ::testing::Test {
protected:
    WriteOrder()
        : m_built(&m_set.set)
    {
        // The body runs after the members are built, so g_probe is still null while m_built is
        // constructed. Building the memory must therefore not run a probe.
        g_probe = &m_log;
        m_built.memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback);
    }
    // Runs before the members are destroyed, so the global never points to a dead log.
    ~WriteOrder() override { g_probe = nullptr; }
    CElement* E(uint32_t index) { return m_built.element(index); }

    // The order of these members matters. m_built takes the address of m_set.set in its
    // initialiser, so m_set must be declared first; destruction goes in reverse, and the tables
    // outlive the memory that uses them.
    ProbeSet m_set;
    ProbeLog m_log;
    BuiltMemory m_built;
    EventRecorder m_recorder;
};

TEST_F(WriteOrder, ASameValueEndsBeforeAnyProcedure)
{
    // The gain already holds 0, so this write changes nothing. The empty log shows that the
    // comparison with the stored value comes before the check procedure.
    EXPECT_EQ(E(kInputEQ)->SetValue(2, kEQ1G, 0, kMaskAllClasses, 2), kMemSameParameter);
    EXPECT_TRUE(m_log.calls.empty());
}

TEST_F(WriteOrder, CheckThenRelatedWithTheRelatedMaskThenStore)
{
    EXPECT_EQ(E(kInputEQ)->SetValue(2, kEQ1G, 20, kMaskAllClasses, 2), kMemOK);
    // 60 is the number of kInputEQ, as logged from the record. One entry for each kind shows that
    // both procedures ran once, the check first.
    EXPECT_EQ(m_log.calls, (std::vector<std::string> { "check", "related 60" }));
    // 2031 is 0x7EF: the bit of value 16 is clear although the caller passed all classes. The
    // redirect test shows the same with a small mask.
    EXPECT_EQ(m_log.relatedMask, 2031u);
    EXPECT_EQ(E(kInputEQ)->GetValue(2, kEQ1G), 20);
}

TEST_F(WriteOrder, ALockedResultRaisesEvent55AndStoresNothing)
{
    // A locked result ends the write at the check: no related procedure is logged, the old value
    // stays, and the caller gets the same result back.
    m_log.checkResult = kMemParameterLocked;
    EXPECT_EQ(E(kInputEQ)->SetValue(2, kEQ1G, 20, kMaskAllClasses, 1), kMemParameterLocked);
    ASSERT_EQ(m_recorder.ofEvent(55).size(), 1u);
    // The last argument of SetValue, 1 here and 2 in the neighbouring tests, travels into the
    // event data.
    EXPECT_EQ(m_recorder.ofEvent(55)[0].data[0], 1u); // the mode
    EXPECT_EQ(m_log.calls, (std::vector<std::string> { "check" }));
    EXPECT_EQ(E(kInputEQ)->GetValue(2, kEQ1G), 0);
}

TEST_F(WriteOrder, ProcessedByExceptionIsSuccessWithNothingStored)
{
    // This result means that the check has dealt with the write itself. The caller sees kMemOK,
    // yet neither the related procedure nor the store follows, so kMemOK alone does not prove that
    // the value was stored.
    m_log.checkResult = kMemProcessedByException;
    EXPECT_EQ(E(kInputEQ)->SetValue(2, kEQ1G, 20, kMaskAllClasses, 2), kMemOK);
    EXPECT_EQ(E(kInputEQ)->GetValue(2, kEQ1G), 0);
    EXPECT_EQ(m_log.calls.size(), 1u);
}

TEST_F(WriteOrder, TheCheckRedirectsTheWriteToAnotherElement)
{
    m_log.redirect = true;
    // The mask 18 is 16 + 2. The related procedure receives only the 2.
    EXPECT_EQ(E(kInputEQ)->SetValue(2, kEQ1G, 20, 18, 2), kMemOK);
    // 83 is the number of kMixEQ. The engine reads the element from the record again after the
    // check, so both the related procedure and the store use the new target.
    EXPECT_EQ(m_log.calls, (std::vector<std::string> { "check", "related 83" }));
    EXPECT_EQ(m_log.relatedMask, 2u); // class 4 never reaches a related procedure
    EXPECT_EQ(E(kMixEQ)->GetValue(2, kEQ1G), 20);
    EXPECT_EQ(E(kInputEQ)->GetValue(2, kEQ1G), 0);
}

TEST_F(WriteOrder, MutualWritersEndAtTheDepthBound)
{
    // Without a bound on nesting, the two channels would call each other until the stack ran out.
    m_log.endless = true;
    // kEQ2F is not one of the gains with the probed check, so the log gets no "check" entries here
    // and its size counts the related calls alone.
    E(kInputEQ)->SetValue(2, kEQ2F, 3, kMaskAllClasses, 2);
    // Each write ran one related procedure; the chain stopped at the bound.
    EXPECT_EQ(m_log.calls.size(), size_t(kMaxRelatedDepth));
    // A later write still succeeds although the first chain reached the bound. The depth is thus
    // released as the nested calls return and is not used up for good.
    EXPECT_EQ(E(kInputEQ)->SetValue(4, kEQ2F, 9, kMaskAllClasses, 2), kMemOK);
}

// ------------------------------------------------------------------------ the check table

class Rules : public ::testing::Test {
public:
    // These members are public because the arrange functions of the tables are lambdas outside the
    // class and work on a Rules reference.
    CMixerMemory& memory() { return m_built.memory(); }
    CElement* E(uint32_t index) { return m_built.element(index); }
    CElement** Elements() { return memory().GetElements(); }
    // Prepares state without going through SetValue, so a test can set the values that a rule
    // depends on directly. A failed ASSERT here leaves only this helper: the test is marked as
    // failed but goes on running.
    void Put(uint32_t element, uint32_t channel, uint32_t parameter, int32_t value)
    {
        ASSERT_EQ(E(element)->WriteValueDirect(channel, parameter, value), kMemOK);
    }
    BuiltMemory m_built;
};

struct CheckCase {
    // Becomes part of the test name, so it must be unique within its table and use only letters
    // and digits, or underscores.
    const char* name;
    // May be empty (nullptr in the tables). The test body then skips it and works on the start
    // values; calling an empty std::function would throw.
    std::function<void(Rules&)> arrange;
    uint32_t element, channel, parameter;
    int32_t value;
    MemResult result;
    int32_t stored; // the value read back afterwards
};

// Each case runs on a newly built fixture, so nothing that one case stores can reach the next.
class CheckTable : public Rules, public ::testing::WithParamInterface<CheckCase> { };

TEST_P(CheckTable, AcceptsRefusesOrRewrites)
{
    const CheckCase& c = GetParam();
    if (c.arrange)
        c.arrange(*this);
    // The read-back below is checked for refused writes too. It shows that a refusal kept the old
    // value, and that an accepted write may have stored something other than what was asked.
    EXPECT_EQ(
        E(c.element)->SetValue(c.channel, c.parameter, c.value, kMaskAllClasses, 2), c.result);
    EXPECT_EQ(E(c.element)->GetValue(c.channel, c.parameter), c.stored);
}

// The arguments are captured by value because the returned function runs later, when they no
// longer exist.
auto Set(uint32_t e, uint32_t ch, uint32_t p, int32_t v)
{
    return [=](Rules& r) { r.Put(e, ch, p, v); };
}
// Runs a before b. Taking std::function lets one Both be an argument of another, which the cue
// cases use to combine three or four writes.
auto Both(std::function<void(Rules&)> a, std::function<void(Rules&)> b)
{
    return [=](Rules& r) {
        a(r);
        b(r);
    };
}
// Fills channels 0 to 7, so that channel 8 asks for a ninth assignment and is refused, while
// switching one of the eight off still works.
auto EightMonitorDefines()
{
    return [](Rules& r) {
        for (uint32_t c = 0; c < 8; ++c)
            r.Put(kSetupMonitorDefineAssign, c, kMonitorDefineAssign, 1);
    };
}

// Some expected values are rewritten requests. Starting from 0, an EQ gain of 7 becomes 10 and -3
// becomes -5, the next step of 5 away from 0; near the limit, 180 ends at 177, and with 177
// already stored nothing changes. In a time code the lowest byte is the frame: at rate 4 the last
// one is 0x18, or 24, so 0x19 and 0x1F both become 0x18. The recall masks drop bits: 0xFE is
// stored as 0x36.
INSTANTIATE_TEST_SUITE_P(EveryFamily, CheckTable,
    ::testing::Values(
        CheckCase { "EQGainStepsOutward", nullptr, kInputEQ, 0, kEQ1G, 7, kMemOK, 10 },
        CheckCase { "EQGainStepsOutwardDown", nullptr, kInputEQ, 0, kEQ1G, -3, kMemOK, -5 },
        CheckCase { "StepStaysInsideTheRange", Set(kInputEQ, 0, kEQ1G, 172), kInputEQ, 0, kEQ1G,
            180, kMemOK, 177 },
        CheckCase { "StepWithNoRoomLeftChangesNothing", Set(kInputEQ, 0, kEQ1G, 177), kInputEQ, 0,
            kEQ1G, 180, kMemSameParameter, 177 },
        CheckCase { "DelayStepTwo", nullptr, kSetupMonitorDelay, 0, kDelayTime, 3, kMemOK, 4 },
        CheckCase { "ThresholdStepTen", Set(kMixDynamics, 0, kDynaThreshold, 0), kMixDynamics, 0,
            kDynaThreshold, -3, kMemOK, -10 },
        CheckCase { "EffectType18OnRack1", nullptr, kEffect, 1, kEffectType, 18,
            kMemEffectNotAvailable, 0 },
        CheckCase { "EffectType18OnRack0", nullptr, kEffect, 0, kEffectType, 18, kMemOK, 18 },
        CheckCase {
            "EffectType45", nullptr, kEffect, 0, kEffectType, 45, kMemEffectNotAvailable, 0 },
        CheckCase { "NinthMonitorDefine", EightMonitorDefines(), kSetupMonitorDefineAssign, 8,
            kMonitorDefineAssign, 1, kMemNotAvailable, 0 },
        CheckCase { "OneOfEightMonitorDefinesOff", EightMonitorDefines(), kSetupMonitorDefineAssign,
            3, kMonitorDefineAssign, 0, kMemOK, 0 },
        CheckCase { "GEQGainOnEmptyMount", nullptr, kGEQ, 0, kGEQGainL5, 3, kMemNotAvailable, 0 },
        CheckCase { "GEQGainZeroOnEmptyMount", Set(kGEQ, 0, kGEQGainL5, 10), kGEQ, 0, kGEQGainL5, 0,
            kMemOK, 0 },
        CheckCase { "GEQGainOnMount1Steps", Set(kRackMount, 0, kRackMountType, 1), kGEQ, 0,
            kGEQGainL5, 3, kMemOK, 5 },
        CheckCase { "GEQGainWithoutFreeBands",
            Both(Set(kRackMount, 0, kRackMountType, 2), Set(kGEQ, 0, kAvailableBandsL, 0)), kGEQ, 0,
            kGEQGainL5, 5, kMemNotAvailable, 0 },
        CheckCase {
            "GEQRightHalfOnlyOnMount2", nullptr, kGEQ, 0, kGEQLRLink, 1, kMemNotAvailable, 0 },
        CheckCase { "GEQLinkToAnotherPair", nullptr, kGEQ, 0, kGEQLink, 3, kMemOutOfRange, 0 },
        CheckCase { "GEQLinkToThePartner", nullptr, kGEQ, 1, kGEQLink, 1, kMemOK, 1 },
        CheckCase { "CurrentKeyAtGuestLevel", Set(kUK_UserLevel, 0, kUserLevel, 1),
            kUK_Admin_Power_Users, 0, kCurrentKey, 0, kMemParameterLocked, 1 },
        CheckCase { "CurrentKeyAtLevel3", Set(kUK_UserLevel, 0, kUserLevel, 3),
            kUK_Admin_Power_Users, 0, kCurrentKey, 0, kMemOK, 0 },
        CheckCase {
            "GuestKeyAsAdministrator", nullptr, kUK_Admin_Power_Users, 0, kGuestKey, 0, kMemOK, 0 },
        CheckCase { "GuestName", nullptr, kUK_UserName_Guest, 0, kUserName1, 0x41414141,
            kMemParameterLocked, 0x20202020 },
        CheckCase { "FrameAboveTheLimit", Set(kSetupTCEventParams, 0, kTCEventFrameRate, 4),
            kSetupTCEventParams, 0, kTCEventStartTime, 0x0102031F, kMemOK, 0x01020318 },
        CheckCase { "FrameEqualToTheLimitCount", Set(kSetupTCEventParams, 0, kTCEventFrameRate, 4),
            kSetupTCEventParams, 0, kTCEventStartTime, 0x01020319, kMemOK, 0x01020318 },
        CheckCase { "LastFrameAccepted", Set(kSetupTCEventParams, 0, kTCEventFrameRate, 4),
            kSetupTCEventParams, 0, kTCEventStartTime, 0x01020318, kMemOK, 0x01020318 },
        CheckCase {
            "BalanceOfAnUnpairedMix", nullptr, kMixBalance, 2, kBalance, 10, kMemOutOfRange, 0 },
        CheckCase { "BalanceOfAPairedMix", Set(kMixPair, 2, kPair, 1), kMixBalance, 2, kBalance, 10,
            kMemOK, 10 },
        CheckCase { "SendToAFixedBus", Set(kMixBusType, 4, kBusType, 2), kInputToMix, 0, kMix5Pos,
            3, kMemOutOfRange, 0 },
        CheckCase { "StereoInputPanMode", nullptr, kInputPan, 50, kPanMode, 1, kMemOutOfRange, 0 },
        CheckCase { "RecallModeMask", nullptr, kSceneFocusRecallMix, 0, kFocusRecallMode, 0xFE,
            kMemOK, 0x36 },
        CheckCase { "MatrixRecallModeMask", nullptr, kSceneFocusRecallMatrix, 0, kFocusRecallMode,
            0xFFE, kMemOK, 0xC36 },
        CheckCase { "StereoInputPairStays", Set(kInputPair, 48, kPair, 1), kInputPair, 48, kPair, 0,
            kMemOutOfRange, 1 },
        CheckCase { "HeadAmpPortTaken", Set(kSetupHX530, 3, kHX530Port, 2), kSetupHX530, 0,
            kHX530Port, 2, kMemNotAvailable, 0 },
        CheckCase {
            "RulesOffOnly", nullptr, kDCAAssignNum, 0, kDCAAssignIn, 3, kMemNotAvailable, 0 },
        CheckCase {
            "InsertOfAStereoInput", nullptr, kInputInsert, 50, kInsertOn, 1, kMemNotAvailable, 0 },
        CheckCase { "SurroundAssignBeyondItsChannels", nullptr, kSetupSurrBusAssign, 5,
            kSurr31BusAssign, 1, kMemOutOfRange, 0 },
        CheckCase { "HeadAmpGainOfAType2Unit", Set(kSetupHX530Type, 0, kHX530Type, 2), kHX530, 0,
            kHX530Gain1, 40, kMemOK, 44 },
        CheckCase { "HostIdIsAlwaysZero", Set(kHX530Host, 0, kHX530HostID, 5), kHX530Host, 0,
            kHX530HostID, 9, kMemOK, 0 },
        CheckCase { "CueOnWithTheFaderUp",
            Both(Set(kSetupCue, 0, kFaderCueRelease, 1), Set(kMixFader, 3, kFader, 100)),
            kSetupCueMix, 3, kCueOn, 1, kMemNotAvailable, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rules, AUserKeyIsStoredDuringAnInternalLoad)
{
    EventRecorder recorder;
    memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback);
    // Level 1 locks the key. The same write is tried twice, and only the suppression of
    // notifications differs between the two.
    Put(kUK_UserLevel, 0, kUserLevel, 1);
    EXPECT_EQ(E(kUK_Admin_Power_Users)->SetValue(0, kCurrentKey, 0, kMaskAllClasses, 0),
        kMemParameterLocked);
    EXPECT_EQ(recorder.ofEvent(55).size(), 1u);
    // Called through element 0 although the next write goes to another element, so the switch is
    // shared by the elements of the memory and must be turned off again afterwards.
    E(0)->SuppressNotify(true);
    EXPECT_EQ(E(kUK_Admin_Power_Users)->SetValue(0, kCurrentKey, 0, kMaskAllClasses, 0), kMemOK);
    E(0)->SuppressNotify(false);
}

TEST_F(Rules, BackupFadersAndPanWriteThroughAndReadTheLiveValues)
{
    // The write to the backup element arrives in kMixFader. To see the live value through the
    // backup, a reader must use GetValidValue.
    EXPECT_EQ(E(kBackupMixFader)->SetValue(3, kFader, 5, kMaskAllClasses, 2), kMemOK);
    EXPECT_EQ(E(kMixFader)->GetValue(3, kFader), 5);
    EXPECT_EQ(E(kBackupMixFader)->GetValidValue(3, kFader), 5);
    E(kMixFader)->WriteValueDirect(3, kFader, 9); // the backup's own buffer is never read
    EXPECT_EQ(E(kBackupMixFader)->GetValidValue(3, kFader), 9);
    // Only the live DCA fader is written here, so 700 can reach the backup's reading only through
    // the live element.
    Put(kDCAFader, 1, kFader, 700);
    EXPECT_EQ(E(kBackupDCAFader)->GetValidValue(1, kFader), 700);
    EXPECT_EQ(E(kBackupInputPan)->SetValue(7, kChannelPan, -20, kMaskAllClasses, 2), kMemOK);
    EXPECT_EQ(E(kInputPan)->GetValue(7, kChannelPan), -20);
    EXPECT_EQ(E(kBackupInputPan)->GetValidValue(7, kChannelPan), -20);
}

TEST_F(Rules, AOneShotTriggerReadsOneWhileItsSendIsPending)
{
    CElement* eq = E(kMatrixEQ);
    // Starts with no send pending, so that the first reading does not depend on flags left from
    // building the memory.
    eq->ClearChanged(2, kEQFlat, kMaskAllClasses);
    EXPECT_EQ(eq->GetValidValue(2, kEQFlat), 0);
    // The 1 comes from the pending flag and not from a stored value. One class still waiting is
    // enough, and clearing that class brings the reading back to 0.
    eq->SetChanged(2, kEQFlat, kMaskConsole);
    EXPECT_EQ(eq->GetValidValue(2, kEQFlat), 1);
    // With the third argument set, the pending flag is ignored even though it is still raised.
    EXPECT_EQ(eq->GetValidValue(2, kEQFlat, true), 0);
    eq->ClearChanged(2, kEQFlat, kMaskConsole);
    EXPECT_EQ(eq->GetValidValue(2, kEQFlat), 0);
}

TEST_F(Rules, TheUndoStatusHidesItsRecallBitInPreview)
{
    // The status 3 is 2 + 1. With the preview on for channel 0, its reading loses the 2 and gives
    // 1, while channel 1 keeps 3.
    Put(kBackupLibrary, 0, kLibUndoStatus, 3);
    Put(kBackupLibrary, 1, kLibUndoStatus, 3);
    Put(kBackupKeySelect, 0, kKeySelectPreview, 1);
    EXPECT_EQ(E(kBackupLibrary)->GetValidValue(0, kLibUndoStatus), 1);
    EXPECT_EQ(E(kBackupLibrary)->GetValidValue(1, kLibUndoStatus), 3);
}

TEST_F(Rules, ABlockWriteRefusedAtOneParameterCopiesNothing)
{
    // kSetupGPICalibration: select X and Y are refused while calibration is on.
    Put(kSetupGPICalibration, 4, kGPICalibOn, 1);
    // One byte for each parameter of the block, first X, then Y.
    const uint8_t bytes[2] = { 3, 4 };
    EXPECT_EQ(E(kSetupGPICalibration)
                  ->SetChannelBytes(4, kGPICalibSelX, kGPICalibSelY, bytes, kMaskAllClasses, 2),
        kMemNotAvailable);
    // Both values must still be 0. A check made parameter by parameter during the copy could leave
    // a block half written.
    EXPECT_EQ(E(kSetupGPICalibration)->GetValue(4, kGPICalibSelX), 0);
    EXPECT_EQ(E(kSetupGPICalibration)->GetValue(4, kGPICalibSelY), 0);
    // The same bytes are accepted once calibration is off, so the refusal came from that switch
    // and not from the values or the block size.
    Put(kSetupGPICalibration, 4, kGPICalibOn, 0);
    EXPECT_EQ(E(kSetupGPICalibration)
                  ->SetChannelBytes(4, kGPICalibSelX, kGPICalibSelY, bytes, kMaskAllClasses, 2),
        kMemOK);
    EXPECT_EQ(E(kSetupGPICalibration)->GetValue(4, kGPICalibSelY), 4);
}

// ------------------------------------------------------------------------ start values

int32_t Text(const char* four)
{
    // Packs four characters into one word with the first in the highest byte: "AD 1" gives
    // 0x41442031. The casts to uint8_t keep a character above 0x7F from being sign-extended over
    // its neighbours. The argument must have at least four characters.
    return int32_t(uint32_t(uint8_t(four[0])) << 24 | uint32_t(uint8_t(four[1])) << 16
        | uint32_t(uint8_t(four[2])) << 8 | uint8_t(four[3]));
}

TEST_F(Rules, AResetWritesTheStartValues)
{
    // Two values are spoiled first, so the test fails if Reset merely leaves alone what building
    // the memory had set.
    Put(kSetupPortNameAD, 0, kNameShort1, 0);
    Put(kSetupPreference, 5, kPreference, 1);
    ASSERT_EQ(memory().Reset(true), kMemOK);
    // The port names are derived from the zero-based channel. Slot names have 16 channels to a
    // slot: channel 9 is slot 1 number 10, "S110", channel 16 is "S2 1" and channel 47 is "S316".
    const struct {
        uint32_t element, channel, parameter;
        int32_t value;
    } kStart[] = {
        { kSetupPortNameAD, 0, kNameShort1, Text("AD 1") },
        { kSetupPortNameAD, 0, kNameShort2, Text("    ") },
        { kSetupPortNameAD, 47, kNameShort1, Text("AD48") },
        { kSetupPortNameAD, 49, kNameShort1, Text("ST1R") },
        { kSetupPortNameSlotIn, 9, kNameShort1, Text("S110") },
        { kSetupPortNameSlotOut, 16, kNameShort1, Text("S2 1") },
        { kSetupPortNameSlotIn, 47, kNameShort1, Text("S316") },
        { kSetupPortNameD2TrOut, 1, kNameShort1, Text("2D1R") },
        { kSetupPreference, 0, kPreference, 1 },
        { kSetupPreference, 5, kPreference, 0 },
        { kSetupPreference, 47, kPreference, 1 },
        { kBackupPreferenceGuest, 9, kPreference, 1 },
        { kSetupPreferenceByte, 2, kPreference, 5 },
        { kBackupPreferenceByteAdmin, 3, kPreference, 2 },
        { kSetupDCAAssign, 0, kDCAAssign1, 25 },
        { kSetupDCAAssign, 3, kDCAAssign8, 72 },
        { kSetupDCAAssign, 5, kDCAAssign8, 88 },
        { kSetupSurrBusAssign, 5, kSurr51BusAssign, 5 },
        { kSetupSurrBusAssign, 6, kSurr61BusAssign, 6 },
        { kSetupSurrBusAssign, 6, kSurr51BusAssign, 0 },
        { kSetupUserDefine, 3, kUdefParam1, 3 },
        { kBackupUserDefineGuest, 8, kUdefFunc, 8 },
        { kBackupUserDefineAdmin, 11, kUdefFunc, 2 },
        { kBackupTouchPanelCalib, 1, kTouchPanelCalibMax, 905 },
        { kSetupBrightness, 0, kLampBrightness, 15 },
        { kSetupBrightness, 1, kLampBrightness, 7 },
        { kSetupDIOCascadeIO, 28, kDIOCascadeInSource, 1 },
        { kSetupDIOCascadeIO, 12, kDIOCascadeInSource, 0 },
        { kSetupPasteFilterOut, 0, kPasteFilter, 1 },
        { kBackupNavigationSel, 10, kNavigationSel, 80 },
        { kBackupNavigation, 7, kNavigationKey, 7 },
        { kBackupNavigation, 7, kNavigationLock, 7 },
        { kBackupLibrary, 5, kLibNow, 1 },
    };
    // All rows share one test, so the message names element, parameter and channel. EXPECT_EQ lets
    // the loop go on after a mismatch and report the others as well.
    for (const auto& s : kStart) {
        EXPECT_EQ(E(s.element)->GetValue(s.channel, s.parameter), s.value)
            << s.element << "/" << s.parameter << " ch " << s.channel;
    }
}

// ------------------------------------------------------------------------ range procedures

struct RangeCase {
    const char* name;
    std::function<void(Rules&)> arrange;
    uint32_t element, channel, parameter;
    // Both limits are inclusive: hours run from 0 to 23.
    int32_t minimum, maximum;
};

class RangeTable : public Rules, public ::testing::WithParamInterface<RangeCase> { };

TEST_P(RangeTable, LimitsFollowTheirParameters)
{
    const RangeCase& c = GetParam();
    if (c.arrange)
        c.arrange(*this);
    // These two calls take the parameter before the channel, the reverse of SetValue and GetValue.
    // Both are unsigned, so swapped arguments would compile without a word.
    EXPECT_EQ(E(c.element)->GetIndParamMin(c.parameter, c.channel), c.minimum);
    EXPECT_EQ(E(c.element)->GetIndParamMax(c.parameter, c.channel), c.maximum);
}

// Channel 0 holds the year counted from 2000 and channel 1 the month counted from 0, so Date(8, 1)
// is February 2008. Channel 2, the day, gets its limit from these two.
auto Date(int32_t year, int32_t month)
{
    return Both(Set(kSceneDateTime, 0, kDateTime, year), Set(kSceneDateTime, 1, kDateTime, month));
}
// Sets the card that a slot reports, from which the limits of that slot's format parameters
// follow.
auto Card(uint32_t slot, int32_t card)
{
    return Set(kBackupDIOSlot, slot, kSlotCardID, card);
}

// Days count from 0, so a maximum of 28 means 29 days. February 2008 and 2000 reach 28, but 2100
// is divisible by 100 and not by 400 and stops at 27. The time code limit 0x173B3A18 holds one
// field in each byte: 23, 59, 58 and frame 24. In the user-define cases the first parameter is set
// as well where the limits of the second depend on it.
INSTANTIATE_TEST_SUITE_P(EveryFamily, RangeTable,
    ::testing::Values(RangeCase { "LeapFebruary2008", Date(8, 1), kSceneDateTime, 2, 0, 0, 28 },
        RangeCase { "February2100", Date(100, 1), kSceneDateTime, 2, 0, 0, 27 },
        RangeCase { "February2000", Date(0, 1), kSceneDateTime, 2, 0, 0, 28 },
        RangeCase { "April", Date(5, 3), kSceneDateTime, 2, 0, 0, 29 },
        RangeCase { "Hours", nullptr, kSetupDateTime, 3, 0, 0, 23 },
        RangeCase { "EffectParam5OfType0", nullptr, kEffect, 2, kEffectParam5, 0, 10 },
        RangeCase { "EffectParam14OfType67", Set(kEffect, 0, kEffectType, 67), kEffect, 0,
            kEffectParam13, 0, 3 },
        RangeCase { "StoreUndoWithoutUndo", nullptr, kBackupLibrary, 5, kLibStoreUndoNum, 1, 1 },
        RangeCase { "LibraryEntries", nullptr, kBackupLibrary, 0, kLibNow, 0, 300 },
        RangeCase { "SlotInputCard4", Card(1, 4), kSetupSlotParam, 1, kSlotHighFsFormIn, 2, 2 },
        RangeCase {
            "SlotInputCard16NotClock", Card(1, 16), kSetupSlotParam, 1, kSlotHighFsFormIn, 1, 2 },
        RangeCase { "SlotInputCard16Clock",
            Both(Card(1, 16), Set(kSetupDIOParam, 0, kDIOWcMaster, 17)), kSetupSlotParam, 1,
            kSlotHighFsFormIn, 0, 2 },
        RangeCase { "SlotOutputCard11", Card(2, 11), kSetupSlotParam, 2, kSlotHighFsFormOut, 0, 0 },
        RangeCase { "UserDefineFunction18", Set(kSetupUserDefine, 0, kUdefFunc, 18),
            kSetupUserDefine, 0, kUdefParam1, 0, 8 },
        RangeCase { "UserDefineFunction18Param2",
            Both(Set(kSetupUserDefine, 0, kUdefFunc, 18), Set(kSetupUserDefine, 0, kUdefParam1, 3)),
            kSetupUserDefine, 0, kUdefParam2, 0, 4 },
        RangeCase { "UserDefineFunction5Param2",
            Both(Set(kSetupUserDefine, 0, kUdefFunc, 5), Set(kSetupUserDefine, 0, kUdefParam1, 2)),
            kSetupUserDefine, 0, kUdefParam2, 1, 8 },
        RangeCase { "TimeCodeAtRate4", Set(kSetupTCEventParams, 0, kTCEventFrameRate, 4),
            kSetupTCEventParams, 0, kTCEventOffsetTime, 0, 0x173B3A18 },
        RangeCase { "DynamicsKneeOfType2", Set(kMixDynamics, 0, kDynaType, 2), kMixDynamics, 0,
            kDynaKnee, 0, 5 },
        RangeCase { "InputDynamicsType", nullptr, kInputDynamics1, 0, kDynaType, 0, 3 },
        RangeCase { "GPIParameterOfFunction3", Set(kSetupGPIInput, 0, kGPIFunc, 3), kSetupGPIInput,
            0, kGPIParam, 0, 97 },
        RangeCase { "PreferenceSwitch22", nullptr, kSetupPreference, 22, kPreference, 0, 0 },
        RangeCase { "CascadeInPortFrom3", Set(kSetupDIOCascade, 0, kDIOCascadeFrom, 3),
            kSetupDIOCascade, 0, kDIOCascadeInPortSel, 2, 4 }),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------ active-on

struct ActiveCase {
    const char* name;
    std::function<void(Rules&)> arrange;
    uint32_t onElement, channel;
    bool active;
};

class ActiveOnTable : public Rules, public ::testing::WithParamInterface<ActiveCase> { };

TEST_P(ActiveOnTable, FollowsMuteSoloAndCue)
{
    const ActiveCase& c = GetParam();
    if (c.arrange)
        c.arrange(*this);
    // The result combines the channel's own switch with mute, solo and cue state kept in other
    // elements, so a channel can be switched on and still not be active.
    EXPECT_EQ(IsChannelActiveOn(Elements(), c.onElement, c.channel), c.active);
}

// Puts input 4 into mute group 2 and switches on the master of that group. Both are needed: the
// case that sets only the master of group 3 leaves the input active.
auto Muted()
{
    return Both(Set(kInputMute, 4, 2, 1), Set(kSceneMuteMaster, 2, kMuteMaster, 1));
}
// The second value chooses which kind of cue decides. In the cases below, 4 silences inputs
// without a cue but leaves mixes active, 6 does the reverse, and 5 goes by the DCA cues.
auto Solo(int32_t cueActive)
{
    return Both(Set(kSetupCue, 0, kSoloOn, 1), Set(kSetupCue, 0, kCueActive, cueActive));
}

// The exceptions are tested against the state they override: mute safe with the group muted, solo
// safe with solo on and no cue. In the DCA cases, group 1 is cued; input 4 stays active as its
// member, while input 9, which was not assigned to it, does not. An element that is not an on
// switch gives false.
INSTANTIATE_TEST_SUITE_P(Steps, ActiveOnTable,
    ::testing::Values(ActiveCase { "OnAndUnmuted", nullptr, kInputOn, 4, true },
        ActiveCase { "SwitchedOff", Set(kInputOn, 4, kChannelOn, 0), kInputOn, 4, false },
        ActiveCase { "MutedByAGroupMaster", Muted(), kInputOn, 4, false },
        ActiveCase { "MuteSafe", Both(Muted(), Set(kMuteSafeInput, 4, 0, 1)), kInputOn, 4, true },
        ActiveCase {
            "MasterOfAnotherGroup", Set(kSceneMuteMaster, 3, kMuteMaster, 1), kInputOn, 4, true },
        ActiveCase { "InputCueKindWithoutCue", Solo(4), kInputOn, 4, false },
        ActiveCase { "InputCueKindWithCue", Both(Solo(4), Set(kSetupCueInput, 4, kCueOn, 1)),
            kInputOn, 4, true },
        ActiveCase { "InputCueKindMix", Solo(4), kMixOn, 1, true },
        ActiveCase { "OutputCueKindInput", Solo(6), kInputOn, 4, true },
        ActiveCase { "OutputCueKindMixWithoutCue", Solo(6), kMixOn, 1, false },
        ActiveCase {
            "SoloSafe", Both(Solo(4), Set(kSetupSoloSafeInput, 4, 0, 1)), kInputOn, 4, true },
        ActiveCase { "DCACueOfItsGroup",
            Both(Both(Solo(5), Set(kSetupCueDCA, 1, kCueOn, 1)), Set(kInputDCA, 4, 1, 1)), kInputOn,
            4, true },
        ActiveCase { "DCACueOfAnInputGroupForAMix",
            Both(Both(Solo(5), Set(kSetupCueDCA, 1, kCueOn, 1)),
                Set(kDCAAssignNum, 1, kDCAAssignIn, 3)),
            kMixOn, 2, true },
        ActiveCase { "DCACueOfAnInputGroupForAnotherInput",
            Both(Both(Solo(5), Set(kSetupCueDCA, 1, kCueOn, 1)),
                Set(kDCAAssignNum, 1, kDCAAssignIn, 3)),
            kInputOn, 9, false },
        ActiveCase { "NotAnOnElement", nullptr, kInputFader, 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------ head amps

TEST_F(Rules, HeadAmpOfALocalInput)
{
    // Sources count from 1 and head-amp channels from 0, so source 5 is read from channel 4.
    Put(kInputHA, 4, kHAGain, 50);
    Put(kInputHA, 4, kHAPhantom, 1);
    THeadAmpRecord record;
    bool found = false;
    GetHeadAmpFromInpatch(Elements(), 5, &record, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(record.unit, 6);
    EXPECT_EQ(record.input, 4);
    EXPECT_EQ(record.gain, 50);
    EXPECT_EQ(record.phantom, 1);
    THeadAmpAddress gain, phantom;
    // This second view returns where the gain and phantom values are stored, not the values
    // themselves. It must point to the same place that the record above was read from.
    ASSERT_TRUE(GetHeadAmpAddresses(Elements(), 5, &gain, &phantom));
    EXPECT_EQ(gain.element, kInputHA);
    EXPECT_EQ(gain.channel, 4);
    EXPECT_EQ(phantom.parameter, kHAPhantom);
}

TEST_F(Rules, HeadAmpOfASlotInput)
{
    // The unit is found by searching for the one assigned to the port. Here unit 2 is on port 1,
    // and the port must also be marked valid.
    Put(kSetupHX530, 2, kHX530Port, 1);
    Put(kSetupHX530, 2, kHX530PortValidity, 1);
    // The names count inputs from 1, the record from 0, so Gain2 and HPF2 belong to record.input
    // 1.
    Put(kHX530, 2, kHX530Gain2, 33);
    Put(kHX530, 2, kHX530Type, 1);
    Put(kHX530, 2, kHX530HPF2, 1);
    THeadAmpRecord record;
    bool found = false;
    GetHeadAmpFromInpatch(Elements(), 58, &record, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(record.unit, 2);
    EXPECT_EQ(record.input, 1);
    EXPECT_EQ(record.gain, 33);
    EXPECT_EQ(record.unitType, 1);
    EXPECT_EQ(record.hpfOn, 1);
    THeadAmpAddress gain, phantom;
    ASSERT_TRUE(GetHeadAmpAddresses(Elements(), 58, &gain, &phantom));
    EXPECT_EQ(gain.element, kHX530);
    EXPECT_EQ(gain.parameter, kHX530Gain2);
    EXPECT_EQ(phantom.parameter, kHX530Phantom2);

    // A cascaded slot input, a port not marked valid and a source without unit find nothing;
    // both views agree.
    for (auto arrange : { std::function<void()>([&] { Put(kBackupSlotCascade, 1, 0, 1); }),
             std::function<void()>([&] { Put(kSetupHX530, 2, kHX530PortValidity, 0); }),
             std::function<void()>([&] { Put(kSetupHX530, 2, kHX530Port, 3); }) }) {
        // All three settings are put back before each arrangement, so that exactly one cause is
        // responsible for finding nothing.
        Put(kBackupSlotCascade, 1, 0, 0);
        Put(kSetupHX530, 2, kHX530Port, 1);
        Put(kSetupHX530, 2, kHX530PortValidity, 1);
        arrange();
        GetHeadAmpFromInpatch(Elements(), 58, &record, &found);
        EXPECT_FALSE(found);
        // The record is filled even when nothing is found. It then holds start values such as this
        // frequency, not the data of the previous lookup, so callers must go by the found flag.
        EXPECT_EQ(record.hpfFrequency, 28);
        EXPECT_FALSE(GetHeadAmpAddresses(Elements(), 58, &gain, &phantom));
    }
    GetHeadAmpFromInpatch(Elements(), 0, &record, &found);
    EXPECT_FALSE(found);
}

TEST_F(Rules, TheBackupHeadAmpsFollowThePatch)
{
    // Patch value 3 leads to head-amp channel 2, again one lower. Input 1 is patched to 90, where
    // no head amp has been set up, and must come out as not connected.
    Put(kPatchInInput, 0, kPatchIn, 3);
    Put(kInputHA, 2, kHAGain, 60);
    Put(kPatchInInput, 1, kPatchIn, 90);
    // The direct writes above only prepare the patch and the live gain. This call carries them
    // over to the backup element, indexed by input channel and not by head amp.
    ASSERT_EQ(RefreshBackupInputHA(Elements(), kMaskAllClasses), kMemOK);
    EXPECT_EQ(E(kBackupInputHA)->GetValue(0, kHAGain), 60);
    EXPECT_EQ(E(kBackupInputHA)->GetValue(0, kHAConnected), 1);
    EXPECT_EQ(E(kBackupInputHA)->GetValue(1, kHAConnected), 0);
}

// ------------------------------------------------------------------------ passwords

TEST_F(Rules, PasswordsRoundTripAndAreNotStoredPlain)
{
    for (uint32_t e : { kUK_Password_Admin, kUK_Password_Current, kUK_Password_Create }) {
        // Eight characters and the terminator. A password always fills the eight, padded with
        // spaces.
        char text[9];
        ASSERT_EQ(GetPasswordField(Elements(), e, text), kMemOK);
        EXPECT_STREQ(text, "        ") << "an unset password is empty";
        ASSERT_EQ(SetPasswordField(Elements(), e, "abcd1234", kMaskAllClasses), kMemOK);
        ASSERT_EQ(GetPasswordField(Elements(), e, text), kMemOK);
        EXPECT_STREQ(text, "abcd1234");
        // Compares the stored words with the plain packing of the same text, which would match if
        // the password were written as it is.
        EXPECT_NE(E(e)->GetValue(0, kPassword1), Text("abcd"));
        EXPECT_NE(E(e)->GetValue(0, kPassword2), Text("1234"));
        // A shorter password must replace all eight places. Without the padding, the "1234" of the
        // previous one would remain.
        ASSERT_EQ(SetPasswordField(Elements(), e, "aaaa", kMaskAllClasses), kMemOK);
        ASSERT_EQ(GetPasswordField(Elements(), e, text), kMemOK);
        EXPECT_STREQ(text, "aaaa    ");
    }
    // Every byte value survives.
    char all[8];
    uint32_t words[2];
    // 32 blocks of eight cover the 256 byte values, each at one position: value 65 is tested at
    // index 1 of the block that starts at 64.
    for (int start = 0; start < 256; start += 8) {
        for (int i = 0; i < 8; ++i)
            all[i] = char(start + i);
        ScramblePassword(all, words);
        char back[8];
        UnscramblePassword(words, back);
        // Compares by length because the blocks have no terminator and the first one contains a
        // zero byte, where a string comparison would stop.
        EXPECT_EQ(std::memcmp(all, back, 8), 0);
    }
}

TEST_F(Rules, APasswordOfAnotherElementIsRefused)
{
    // The old value is read first because the test does not rely on what element 412 starts with,
    // only on its being unchanged.
    const int32_t before = E(412)->GetValue(0, 0);
    EXPECT_EQ(SetPasswordField(Elements(), 412, "secret!!", kMaskAllClasses), kMemNotAvailable);
    EXPECT_EQ(E(412)->GetValue(0, 0), before);
    char text[9];
    EXPECT_EQ(GetPasswordField(Elements(), 412, text), kMemNotAvailable);
    // The text is filled with spaces even when the call is refused, so the buffer is a valid
    // string in both cases.
    EXPECT_STREQ(text, "        ");
}

} // namespace
