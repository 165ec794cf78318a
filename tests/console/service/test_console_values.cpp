// Values, ranges and change marks through IMemAPI: readers, the local and the incoming write,
// the rules around them and the mark slots.
#include "ConsoleTestSupport.h"
#include "PluvoIMemAPIQObject.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

using namespace zt4r::test;

namespace {

// A model without the virtual console: what is written here shows in values, change marks, alerts
// and the dirty flag. Local writes go through MAPI_setValue, and incoming() plays the console's
// side.
class ConsoleValues : public ::testing::Test {
protected:
    ConsoleValues()
    {
        api()->MAPI_associate(nullptr, &m_prefs, 0, nullptr);
        api()->MAPI_memAPITask(nullptr); // local writes sweep at once
        // Setting up may already have touched the document. From here on dirty() tells only of the
        // writes of the test.
        companion()->DSL_setDocumentDirty(false);
    }

    IMemAPI* api() const { return m_holder.api(); }
    IMemAPIxtnd* xtnd() const { return m_holder.xtnd(); }
    PluvoIMemAPIQObject* companion() const
    {
        return qobject_cast<PluvoIMemAPIQObject*>(api()->MAPI_qself());
    }
    bool dirty() const { return companion()->DSL_documentDirty(); }
    int value(short e, short p, short ch) const
    {
        return api()->MAPI_getValue(e, p, ch, 0, nullptr);
    }
    // The write of a value that came from the console.
    LONG incoming(short e, short p, short ch, int v)
    {
        // A negative channel carries the real one as -1 - channel, so channel 0 goes in as -1 and
        // channel 7 as -8. The mask 2031 is 2047 - 16, which leaves out the console's mark: the
        // value must not be sent back to where it came from.
        return xtnd()->MAPI_setValueAndAlert(e, p, short(-1 - ch), v, 2031);
    }

    // Declared before the holder, hence destroyed after it: the model was given a pointer to these
    // preferences.
    MapPrefs m_prefs;
    ModelHolder m_holder;
};

} // namespace

TEST_F(ConsoleValues, CountsAndConstants)
{
    LONG err = S_OK;
    EXPECT_EQ(api()->MAPI_elementCount(&err), 530);
    EXPECT_EQ(api()->MAPI_channelCount(kSetupCueInput, &err), 56);
    EXPECT_EQ(api()->MAPI_channelCount(kInputFader, &err), 56);
    EXPECT_EQ(err, S_OK);
    // Element 0 is no valid element. The count is then 0 and the error E_FAIL, so a caller can
    // tell it from an element that is merely empty.
    EXPECT_EQ(api()->MAPI_parameterCount(0, &err), 0);
    EXPECT_EQ(err, E_FAIL);
    EXPECT_EQ(api()->MAPI_channelCount(0, &err), 0);
    EXPECT_EQ(err, E_FAIL);
    // 2047 is the bits 0 to 10 together, and the observer's mark 2 and the console's mark 16 are
    // two of them.
    EXPECT_EQ(api()->MAPI_allChangeMarks(nullptr), 2047u);
    EXPECT_EQ(api()->MAPI_observerChangeMark(nullptr), 2u);
    EXPECT_EQ(api()->MAPI_consoleChangeMark(nullptr), 16u);
    EXPECT_EQ(api()->MAPI_fixedCount(nullptr), 84);
}

TEST_F(ConsoleValues, InvalidAddressesAreRefused)
{
    LONG err = S_OK;
    EXPECT_EQ(api()->MAPI_getValue(0, 0, 0, 0, &err), 0);
    EXPECT_EQ(err, E_FAIL);
    EXPECT_EQ(api()->MAPI_getValue(kInputFader, -1, 0, 0, nullptr), 0);
    EXPECT_EQ(api()->MAPI_setValue(0, 0, 0, 1, 2047, 1), E_FAIL);
    EXPECT_EQ(api()->MAPI_setValue(kInputFader, 0, -1, 1, 2047, 1), E_FAIL);
    EXPECT_EQ(api()->MAPI_testChangeMark(0, 0, 0, 16, false), E_FAIL);
    EXPECT_EQ(api()->MAPI_elementChanged(0, 16), E_FAIL);
    EXPECT_EQ(xtnd()->MAPI_setValueAndAlert(0, 0, -1, 1, 2031), E_FAIL);
    // MAPI_readValue differs from MAPI_getValue on a bad address: it answers S_OK and leaves the
    // target alone. The 77 is there to show that nothing was written.
    int untouched = 77;
    EXPECT_EQ(api()->MAPI_readValue(&untouched, 0, 0, 0), S_OK);
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(api()->MAPI_getDefaultValue(0, 0, 0, false, &err), 0);
    EXPECT_EQ(err, E_FAIL);
    // Beyond an element's counts the engine refuses the write.
    EXPECT_NE(api()->MAPI_setValue(kInputFader, 0, 56, 1, 2047, 1), 0);
    EXPECT_NE(api()->MAPI_setValue(kInputFader, 999, 0, 1, 2047, 1), 0);
}

TEST_F(ConsoleValues, LocalWriteStoresMarksDirtyAndAlerts)
{
    CountingObserver observer(api(), kInputFader, kFader, 4);
    // The write must be a real change. If the fader already stood at 600, nothing would be marked
    // or alerted and the checks below would fail for the wrong reason.
    ASSERT_NE(value(kInputFader, kFader, 4), 600);
    EXPECT_EQ(api()->MAPI_setValue(kInputFader, kFader, 4, 600, 2047, 1), 0);
    EXPECT_EQ(value(kInputFader, kFader, 4), 600);
    EXPECT_TRUE(dirty());
    // Synchronously, on this thread (by the sweep and by the write itself).
    EXPECT_GE(observer.alerts.load(), 1);
    // The sweep has sent (refused offline here) and cleared the console mark.
    EXPECT_EQ(api()->MAPI_testChangeMark(kInputFader, kFader, 4, 16, false), S_FALSE);

    // Above the maximum: clamped by the engine.
    api()->MAPI_setValue(kInputFader, kFader, 4, 5000, 2047, 1);
    EXPECT_EQ(
        value(kInputFader, kFader, 4), api()->MAPI_getMaxValue(kInputFader, kFader, 4, nullptr));
}

TEST_F(ConsoleValues, WritingTheStoredValueDoesNothing)
{
    CountingObserver observer(api(), kScenePluginLink, kLinkNo, 0);
    const int v = value(kScenePluginLink, kLinkNo, 0);
    // The result is 0 as for a real change, so it does not tell a caller whether anything was
    // stored.
    EXPECT_EQ(api()->MAPI_setValue(kScenePluginLink, kLinkNo, 0, v, 2047, 1), 0);
    EXPECT_FALSE(dirty());
    EXPECT_EQ(observer.alerts.load(), 0);
    EXPECT_EQ(api()->MAPI_testChangeMark(kScenePluginLink, kLinkNo, 0, 16, false), S_FALSE);
    EXPECT_EQ(api()->MAPI_testChangeMark(kScenePluginLink, kLinkNo, 0, 2, false), S_FALSE);
}

TEST_F(ConsoleValues, EffectPlayAndRecordFlagsAreNeverStored)
{
    const int v = value(kBackupEffect, kEffectPlayFlag, 1);
    // !v differs from v for 0 and 1, so this is not the case of writing the stored value. The call
    // reports success and the document becomes dirty, though the value stays and neither the
    // console nor the observers are marked.
    EXPECT_EQ(api()->MAPI_setValue(kBackupEffect, kEffectPlayFlag, 1, !v, 2047, 1), 0);
    EXPECT_EQ(value(kBackupEffect, kEffectPlayFlag, 1), v);
    EXPECT_EQ(api()->MAPI_testChangeMark(kBackupEffect, kEffectPlayFlag, 1, 16, false), S_FALSE);
    EXPECT_EQ(api()->MAPI_testChangeMark(kBackupEffect, kEffectPlayFlag, 1, 2, false), S_FALSE);
    EXPECT_TRUE(dirty());
}

TEST_F(ConsoleValues, SelectedChannelOfThe32ChannelModel)
{
    ASSERT_FALSE(xtnd()->MAPI_is48ChannelModel(nullptr));
    // Channels 32 to 39 are stored as 48 and channels 40 to 47 as 31. The cases take both edges
    // and one value inside each band, and 20 and 48 as values that pass unchanged.
    struct Case {
        int written;
        int stored;
    } cases[] = { { 35, 48 }, { 32, 48 }, { 39, 48 }, { 44, 31 }, { 40, 31 }, { 47, 31 },
        { 20, 20 }, { 48, 48 } };
    for (const Case& c : cases) {
        api()->MAPI_setValue(kBackupKeySelect, kKeySelectSelCh, 0, c.written, 2047, 1);
        EXPECT_EQ(value(kBackupKeySelect, kKeySelectSelCh, 0), c.stored) << c.written;
    }
    // On the 48-channel model every value passes.
    api()->MAPI_setValue(kBackupModelName, kModelName2, 0, 0x2D343820, 2047, 0);
    // The rule depends on the model name just written. The assertion makes sure that the switch
    // happened before 35 is expected to survive.
    ASSERT_TRUE(xtnd()->MAPI_is48ChannelModel(nullptr));
    api()->MAPI_setValue(kBackupKeySelect, kKeySelectSelCh, 0, 35, 2047, 1);
    EXPECT_EQ(value(kBackupKeySelect, kKeySelectSelCh, 0), 35);
}

TEST_F(ConsoleValues, RangesAndDefaults)
{
    // The knee of a dynamics processor of type 0 or 1 stops at 5.
    const short ch = 3;
    // The maximum of the knee depends on the type stored for the same channel, so the type is
    // written before the range is asked.
    api()->MAPI_setValue(kInputDynamics1, kDynaType, ch, 0, 2047, 1);
    EXPECT_EQ(api()->MAPI_getMaxValue(kInputDynamics1, kDynaKnee, ch, nullptr), 5);
    // The engine's own range stops it at 5 for types 2, 3 and 6 as well; type 4 opens it.
    api()->MAPI_setValue(kInputDynamics2, kDynaType, ch, 4, 2047, 1);
    // Confirms that the engine accepted type 4, since the wider range below would mean nothing
    // with another type.
    ASSERT_EQ(value(kInputDynamics2, kDynaType, ch), 4);
    EXPECT_GT(api()->MAPI_getMaxValue(kInputDynamics2, kDynaKnee, ch, nullptr), 5);
    // Negative channels name channel -1 - channel.
    EXPECT_EQ(api()->MAPI_getMaxValue(kInputFader, kFader, -1, nullptr),
        api()->MAPI_getMaxValue(kInputFader, kFader, 0, nullptr));
    EXPECT_EQ(api()->MAPI_getMaxValue(kBackupEffect, kEffectVUAdjust, 0, nullptr), 20);
    EXPECT_EQ(api()->MAPI_getMaxValue(kInputFader, kFader, 0, nullptr), 1023);
    EXPECT_EQ(api()->MAPI_getMinValue(kSetupTrackingRecallIn, kTrackingOffset, 0, nullptr), -150);

    LONG err = E_FAIL;
    // The flag chooses between two defaults of the same fader, 0 without it and 823 with it.
    EXPECT_EQ(api()->MAPI_getDefaultValue(kMixFader, kFader, 2, false, &err), 0);
    EXPECT_EQ(err, S_OK);
    EXPECT_EQ(api()->MAPI_getDefaultValue(kMixFader, kFader, 2, true, &err), 823);
    EXPECT_EQ(err, S_OK);
    EXPECT_EQ(api()->MAPI_getDefaultValue(kInputToMix, 50, 0, true, &err), 823); // kMix16Level
    // Parameter 50 has a default of 823 and its neighbour 51 none. The value is 0 then, so only
    // the error separates a missing default from a default of 0.
    EXPECT_EQ(api()->MAPI_getDefaultValue(kInputToMix, 51, 0, true, &err), 0);
    EXPECT_EQ(err, E_FAIL);
    EXPECT_EQ(api()->MAPI_getDefaultValue(kStereoToMatrix, 26, 0, true, &err), 823);
    EXPECT_EQ(api()->MAPI_getDefaultValue(kStereoToMatrix, 29, 0, true, &err), 0);
}

TEST_F(ConsoleValues, PasteCompatibility)
{
    // The graphic equaliser has two groups of 31 parameters, 9 to 39 and 40 to 70. Two parameters
    // fit within one group, but not across 39 and 40, nor from 8 into the first group. In element
    // 60 the neighbours 3 and 4 do not fit, while 4 fits itself.
    struct Case {
        unsigned short element;
        short a, b;
        bool compatible;
    } cases[] = {
        { kGEQ, 9, 39, true },
        { kGEQ, 39, 40, false },
        { kGEQ, 40, 70, true },
        { kGEQ, 8, 9, false },
        { 60, 3, 4, false },
        { 60, 4, 4, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(api()->MAPI_isPasteCompatible(c.element, c.a, c.b, nullptr), c.compatible)
            << c.element << " " << c.a << " " << c.b;
}

TEST_F(ConsoleValues, SampleRateFromTheConsolesClock)
{
    api()->MAPI_setValue(kBackupCurrentFs, kCurrentFs, 0, 2, 2047, 0);
    EXPECT_EQ(api()->MAPI_sampleRate(nullptr), 88200);
    api()->MAPI_setValue(kBackupCurrentFs, kCurrentFs, 0, 0, 2047, 0);
    EXPECT_EQ(api()->MAPI_sampleRate(nullptr), 44100);
}

TEST_F(ConsoleValues, IncomingWriteIsStoredAlertedAndNotMarkedForTheConsole)
{
    CountingObserver observer(api(), kInputFader, kFader, 7);
    EXPECT_EQ(incoming(kInputFader, kFader, 7, 300), 0);
    EXPECT_EQ(value(kInputFader, kFader, 7), 300);
    // Kept for the second write, where the number of alerts must rise above it.
    const int alerts = observer.alerts.load();
    EXPECT_GE(alerts, 1);
    EXPECT_EQ(api()->MAPI_testChangeMark(kInputFader, kFader, 7, 16, false), S_FALSE);
    EXPECT_TRUE(dirty());

    // The same value again is still announced, and answers "same parameter"; it changes
    // nothing, so the document stays as it was.
    companion()->DSL_setDocumentDirty(false);
    // The code -4 says that the value was already there. Unlike a local write of the stored value,
    // which stays silent, this one still alerts the observers.
    EXPECT_EQ(incoming(kInputFader, kFader, 7, 300), -4);
    EXPECT_GT(observer.alerts.load(), alerts);
    EXPECT_FALSE(dirty());
}

TEST_F(ConsoleValues, WhichWritesMarkTheDocument)
{
    // The exclusive or with 1 flips the lowest bit, so each write here is a real change. The same
    // codec parameter marks the document when written locally but not when it comes from the
    // console, and kConsoleInfo does not mark it even locally.
    incoming(kCodec, kCodecActive, 0, value(kCodec, kCodecActive, 0) ^ 1);
    EXPECT_FALSE(dirty());
    api()->MAPI_setValue(kCodec, kCodecActive, 0, value(kCodec, kCodecActive, 0) ^ 1, 2047, 1);
    EXPECT_TRUE(dirty());
    companion()->DSL_setDocumentDirty(false);
    api()->MAPI_setValue(kConsoleInfo, 2, 0, value(kConsoleInfo, 2, 0) ^ 1, 2047, 1);
    EXPECT_FALSE(dirty());
}

TEST_F(ConsoleValues, IncomingTriggerLeavesNoConsoleMark)
{
    incoming(kGEQ, kGEQFlatL, 2, 1);
    EXPECT_EQ(api()->MAPI_testChangeMark(kGEQ, kGEQFlatL, 2, 16, false), S_FALSE);
    // E_FAIL is the answer for an element without the mark, so no other channel or parameter of
    // the equaliser holds it either.
    EXPECT_EQ(api()->MAPI_elementChanged(kGEQ, 16), E_FAIL);
}

TEST_F(ConsoleValues, SuspendedNotificationsAlertLaterOnTheGuiThread)
{
    CountingObserver observer(api(), kScenePluginLink, kLinkNo, 0);
    api()->MAPI_suspendNotifications(true);
    // One more than the stored value, because an unchanged value would raise no alert even without
    // the suspension.
    api()->MAPI_setValue(
        kScenePluginLink, kLinkNo, 0, value(kScenePluginLink, kLinkNo, 0) + 1, 2047, 1);
    EXPECT_EQ(observer.alerts.load(), 0);
    api()->MAPI_suspendNotifications(false);
    // The alert held back comes through the event loop, so it is waited for and not expected right
    // after the call that lifts the suspension.
    EXPECT_TRUE(waitUntil([&] { return observer.alerts.load() >= 1; }, 2000));
}

// The head amp of an input channel follows its input patch: a local input has its own head amp
// (whichever channel it is patched into), a slot input the gain and phantom power of its
// external unit, any other source none.
TEST_F(ConsoleValues, HeadAmpFollowsTheInputPatch)
{
    // The unit is given a port and then declared valid, which lets a slot input lead to it. The
    // gains 33 and 20 differ so that the value read shows which head amp was found.
    api()->MAPI_setValue(kSetupHX530, kHX530Port, 2, 1, 2047, 1); // unit 2 on slot 1
    api()->MAPI_setValue(kSetupHX530, kHX530PortValidity, 2, 1, 2047, 1);
    api()->MAPI_setValue(kHX530, kHX530Gain2, 2, 33, 2047, 1);
    api()->MAPI_setValue(kInputHA, kHAGain, 1, 20, 2047, 1);
    // Source 2 is the local IN 2 and leads to head amp channel 1, counted from 0. Source 58 is the
    // second input of slot 1, so asking for gain 1 is answered from gain 2 of the unit. Parameter
    // 7 on a local input finds a head amp but has no address in it, hence -1 throughout and the
    // value 0.
    const struct {
        int source;
        short parameter;
        bool found;
        IMemAPI::TSingleBaseAddress address;
        int value;
    } cases[] = {
        { 2, kHX530Gain1, true, { kInputHA, 1, kHAGain }, 20 }, // IN 2
        { 2, kHX530Phantom1, true, { kInputHA, 1, kHAPhantom }, 0 },
        { 2, 7, true, { -1, -1, -1 }, 0 },
        { 58, kHX530Gain1, true, { kHX530, 2, kHX530Gain2 }, 33 }, // SLOT1-2 on unit 2
        { 66, kHX530Gain1, false, { -1, -1, -1 }, 0 }, // a slot with no unit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " parameter " << c.parameter);
        ASSERT_EQ(api()->MAPI_setValue(kPatchInInput, kPatchIn, 3, c.source, 2047, 1), S_OK);
        // Preset to the opposite of what is expected, so the check fails if the call leaves it
        // untouched.
        bool noHeadAmp = c.found;
        IMemAPI::TSingleBaseAddress address;
        LONG err = E_FAIL;
        EXPECT_EQ(
            api()->MAPI_getHX530FromInpatch(kHX530, c.parameter, 3, &noHeadAmp, &address, &err),
            c.value);
        // A source without a head amp is no error of the read. It is told by the flag alone.
        EXPECT_EQ(err, S_OK);
        EXPECT_EQ(noHeadAmp, !c.found);
        EXPECT_EQ(address.element, c.address.element);
        EXPECT_EQ(address.channel, c.address.channel);
        EXPECT_EQ(address.parameter, c.address.parameter);
    }

    // The write goes where the read points, and nowhere without a head amp.
    ASSERT_EQ(api()->MAPI_setValue(kPatchInInput, kPatchIn, 3, 58, 2047, 1), S_OK);
    // The caller names gain 1, yet the value lands in gain 2 of unit 2, by the same route as the
    // read.
    EXPECT_EQ(api()->MAPI_setHX530FromInpatch(kHX530, kHX530Gain1, 3, 40), S_OK);
    EXPECT_EQ(value(kHX530, kHX530Gain2, 2), 40);
    ASSERT_EQ(api()->MAPI_setValue(kPatchInInput, kPatchIn, 3, 66, 2047, 1), S_OK);
    // Here the write differs from the read: with no head amp to write to it fails instead of
    // answering S_OK.
    EXPECT_EQ(api()->MAPI_setHX530FromInpatch(kHX530, kHX530Gain1, 3, 41), E_FAIL);
}
