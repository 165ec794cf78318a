// The console model and the virtual console on the two ends of a virtual port pair: local
// writes leaving as parameter changes, incoming changes, requests, channels, malformed input
// and pacing. Frames are written out by hand.
#include "ConsoleSysEx.h"
#include "ConsoleTestSupport.h"
#include "PluvoIMemAPIQObject.h"
#include "TResponseHandler.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <algorithm>
#include <cctype>
#include <string>

using namespace zt4r::test;

namespace {

struct LocalWrite {
    const char* kind;
    short element, parameter, channel;
    int value;
    Bytes frame;
};

// One row per value kind of the description set (and the fader, the commonest control).
const LocalWrite kLocalWrites[] = {
    { "bit", kScenePluginLink, kLinkOn, 0, 1,
        { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x17, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x01, 0xF7 } },
    { "u8", kScenePluginLink, kLinkNo, 0, 199,
        { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x17, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x01, 0x47, 0xF7 } },
    { "u16 fader", kInputFader, kFader, 5, 1023,
        { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x32, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
            0x07, 0x7F, 0xF7 } },
    { "u16", kBackupEffect, kEffectTempoBasePrm7, 2, 40000,
        { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x02, 0x5E, 0x00, 0x10, 0x00, 0x02, 0x00, 0x00, 0x02,
            0x38, 0x40, 0xF7 } },
    { "u32", kDCAName, kNameShort1, 2, 0x41424344,
        { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x7B, 0x00, 0x00, 0x00, 0x02, 0x04, 0x0A, 0x09,
            0x06, 0x44, 0xF7 } },
    { "s8", kInputSurround, kSurroundX, 3, -63,
        { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x3D, 0x00, 0x06, 0x00, 0x03, 0x0F, 0x7F, 0x7F,
            0x7F, 0x41, 0xF7 } },
    { "s16", kSetupTrackingRecallIn, kTrackingOffset, 10, -150,
        { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x02, 0x10, 0x00, 0x01, 0x00, 0x0A, 0x0F, 0x7F, 0x7F,
            0x7E, 0x6A, 0xF7 } },
};

// The scene starts edited, so that a write changes only what it writes.
class LocalWriteToConsole : public LinkedConsole, public ::testing::WithParamInterface<LocalWrite> {
protected:
    LocalWriteToConsole()
    {
        api()->MAPI_setValue(kBackupLibrary, kLibEditFlag, 0, 1, 2047, 1);
        settle();
        m_console.clearReceived();
    }
};

std::string kindName(const ::testing::TestParamInfo<LocalWrite>& info)
{
    std::string n;
    for (const char* c = info.param.kind; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
}

// A waiter that records the addresses offered to it and is satisfied by one of them.
class AddressWaiter : public TResponseHandler {
public:
    AddressWaiter(IMemAPI& model, short e, short p, short c)
        : TResponseHandler(model)
        , m_e(e)
        , m_p(p)
        , m_c(c)
    {
    }
    void match(short e, short p, short c) override
    {
        if (e == m_e && p == m_p && c == m_c)
            msgReceived(0);
    }

private:
    short m_e, m_p, m_c;
};

} // namespace

TEST_P(LocalWriteToConsole, LeavesAsExactlyOneParameterChange)
{
    const LocalWrite& w = GetParam();
    ASSERT_NE(api()->MAPI_getValue(w.element, w.parameter, w.channel, 0, nullptr), w.value);
    EXPECT_EQ(api()->MAPI_setValue(w.element, w.parameter, w.channel, w.value, 2047, 1), 0);
    settle();
    EXPECT_EQ(consoleReceived(), (std::vector<Bytes> { w.frame }));
    EXPECT_EQ(m_console.value(w.element, w.parameter, w.channel), w.value);

    // The same value again sends nothing.
    m_console.clearReceived();
    EXPECT_EQ(api()->MAPI_setValue(w.element, w.parameter, w.channel, w.value, 2047, 1), 0);
    settle();
    EXPECT_TRUE(consoleReceived().empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryValueKind, LocalWriteToConsole, ::testing::ValuesIn(kLocalWrites), kindName);

TEST_F(LinkedConsole, FirstEditOfTheSceneAlsoMarksItEditedOnTheConsole)
{
    ASSERT_EQ(api()->MAPI_getValue(kBackupLibrary, kLibEditFlag, 0, 0, nullptr), 0);
    api()->MAPI_setValue(kScenePluginLink, kLinkNo, 0, 5, 2047, 1);
    const Bytes change = { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x17, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x05, 0xF7 };
    const Bytes edited = { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x02, 0x4F, 0x00, 0x02, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x01, 0xF7 };
    // The edit flag leaves with the next sweep of all elements.
    EXPECT_TRUE(waitUntil([&] { return consoleReceived().size() >= 2; }, 2000));
    std::vector<Bytes> got = consoleReceived();
    std::sort(got.begin(), got.end());
    std::vector<Bytes> want = { change, edited };
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST_F(LinkedConsole, WriteWithoutTransmitIsNotSent)
{
    api()->MAPI_setValue(kScenePluginLink, kLinkNo, 0, 17, 2047, 0);
    settle();
    EXPECT_TRUE(consoleReceived().empty());
    EXPECT_EQ(api()->MAPI_getValue(kScenePluginLink, kLinkNo, 0, 0, nullptr), 17);
}

TEST_F(LinkedConsole, IncomingChangeIsStoredAlertedAndNotEchoed)
{
    CountingObserver observer(api(), kScenePluginLink, kLinkNo, 0);
    m_console.sendParameterChange(kScenePluginLink, kLinkNo, 0, 42);
    settle();
    EXPECT_EQ(api()->MAPI_getValue(kScenePluginLink, kLinkNo, 0, 0, nullptr), 42);
    EXPECT_GE(observer.alerts.load(), 1);
    // The scene is now edited in the model, and nothing of it goes back either.
    EXPECT_EQ(api()->MAPI_getValue(kBackupLibrary, kLibEditFlag, 0, 0, nullptr), 1);
    processEventsFor(50); // any sweep the change woke has run
    EXPECT_TRUE(consoleReceived().empty());
}

TEST_F(LinkedConsole, BroadcastSetsEveryChannel)
{
    QList<int32_t> values;
    for (int ch = 0; ch < 56; ++ch)
        values.append(ch - 28);
    m_console.sendParameterBroadcast(kInputSurround, kSurroundX, values);
    settle();
    for (int ch = 0; ch < 56; ++ch)
        ASSERT_EQ(api()->MAPI_getValue(kInputSurround, kSurroundX, short(ch), 0, nullptr), ch - 28)
            << ch;

    // The input cue element takes four values more than the channels windows see.
    QList<int32_t> cue(60, 0);
    cue[59] = 1;
    m_console.sendParameterBroadcast(kSetupCueInput, kCueOn, cue);
    settle();
    EXPECT_EQ(api()->MAPI_getValue(kSetupCueInput, kCueOn, 59, 0, nullptr), 1);
    EXPECT_TRUE(consoleReceived().empty());
}

TEST_F(LinkedConsole, WrongMidiChannelIsIgnoredAndTheChannelFollowsPreference0)
{
    const int before = api()->MAPI_getValue(kScenePluginLink, kLinkNo, 0, 0, nullptr);
    m_console.setMidiChannel(1);
    m_console.sendParameterChange(kScenePluginLink, kLinkNo, 0, before + 1);
    settle();
    EXPECT_EQ(api()->MAPI_getValue(kScenePluginLink, kLinkNo, 0, 0, nullptr), before);

    m_prefs.set(0, 1);
    api()->MAPI_associate(api()->MAPI_ioProxy(0), &m_prefs, 0, nullptr);
    m_console.sendParameterChange(kScenePluginLink, kLinkNo, 0, before + 1);
    settle();
    EXPECT_EQ(api()->MAPI_getValue(kScenePluginLink, kLinkNo, 0, 0, nullptr), before + 1);

    m_console.clearReceived();
    api()->MAPI_setValue(kScenePluginLink, kLinkOn, 0, 1, 2047, 1);
    settle();
    EXPECT_EQ(consoleReceived(),
        (std::vector<Bytes> { { 0xF0, 0x43, 0x11, 0x3E, 0x11, 0x01, 0x00, 0x17, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF7 } }));
}

TEST_F(LinkedConsole, RequestsAreAnsweredFromTheConsolesMemory)
{
    m_console.setValue(kBackupModelName, kModelName2, 0, 0x2D343820);
    m_console.setValue(kBackupCurrentFs, kCurrentFs, 0, 3);
    // One request per parameter (first three rows) and per channel (last three).
    const int expected = api()->MAPI_parameterCount(kBackupModelName, nullptr)
        + api()->MAPI_parameterCount(kUK_Password_Admin, nullptr)
        + api()->MAPI_parameterCount(kBackupCurrentFs, nullptr)
        + api()->MAPI_channelCount(kSetupHX530, nullptr)
        + api()->MAPI_channelCount(kSetupHX530Type, nullptr)
        + api()->MAPI_channelCount(kBackupPhantomMaster, nullptr);
    ASSERT_EQ(model()->requestInitialPrologue(), S_OK);
    // The console answers on a thread of its own: wait for every request and the answers of
    // the first and third rows.
    EXPECT_TRUE(waitUntil(
        [&] {
            settle();
            return api()->MAPI_getValue(kBackupModelName, kModelName2, 0, 0, nullptr) == 0x2D343820
                && api()->MAPI_sampleRate(nullptr) == 96000
                && m_console.receivedCount(ConsoleSysEx::Kind::ParameterRequest) >= expected;
        },
        5000));
    settle();
    EXPECT_EQ(api()->MAPI_sampleRate(nullptr), 96000);

    EXPECT_EQ(m_console.receivedCount(ConsoleSysEx::Kind::ParameterRequest), expected);
    EXPECT_EQ(m_console.receivedCount(), expected); // the answers were not echoed
    const QByteArray first = m_console.received().front();
    EXPECT_EQ(Bytes(first.begin(), first.end()),
        (Bytes { 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x01, 0x03, 0x35, 0x00, 0x00, 0x00, 0x00, 0xF7 }));
}

TEST_F(LinkedConsole, KeepAliveTakesTheLinkOnlineAndAsksForThePrologue)
{
    m_console.setValue(kBackupModelName, kModelName2, 0, 0x2D343820);
    m_console.start();
    EXPECT_TRUE(waitUntil([&] { return api()->MAPI_online() == 3u; }, 3000));
    EXPECT_TRUE(waitUntil(
        [&] {
            return api()->MAPI_getValue(kBackupModelName, kModelName2, 0, 0, nullptr) == 0x2D343820;
        },
        5000));
    m_console.stop();
}

TEST_F(LinkedConsole, SelectionParametersFollowPreferences1And2)
{
    CountingObserver observer(api(), kBackupKeySelect, kKeySelectSelCh, 0);
    // Preference 1 off: stored and alerted, not sent.
    api()->MAPI_setValue(kBackupKeySelect, kKeySelectSelCh, 0, 12, 2047, 1);
    settle();
    EXPECT_EQ(api()->MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr), 12);
    EXPECT_GE(observer.alerts.load(), 1);
    EXPECT_TRUE(consoleReceived().empty());
    EXPECT_FALSE(qobject_cast<PluvoIMemAPIQObject*>(api()->MAPI_qself())->DSL_documentDirty());

    m_prefs.set(1, true);
    api()->MAPI_setValue(kBackupKeySelect, kKeySelectSelCh, 0, 13, 2047, 1);
    settle();
    EXPECT_EQ(consoleReceived().size(), 1u);

    // Preference 2 off: the console's selection is ignored; on: taken, not sent back.
    m_console.clearReceived();
    m_console.sendParameterChange(kBackupKeySelect, kKeySelectSelCh, 0, 5);
    settle();
    EXPECT_EQ(api()->MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr), 13);
    m_prefs.set(2, true);
    m_console.sendParameterChange(kBackupKeySelect, kKeySelectSelCh, 0, 5);
    settle();
    EXPECT_EQ(api()->MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr), 5);
    processEventsFor(30);
    EXPECT_TRUE(consoleReceived().empty());
}

TEST_F(LinkedConsole, PreviewIsNeverStoredButSatisfiesAWaiter)
{
    m_prefs.set(2, true);
    const int before = api()->MAPI_getValue(kBackupKeySelect, kKeySelectPreview, 0, 0, nullptr);
    auto* waiter = new AddressWaiter(*api(), kBackupKeySelect, kKeySelectPreview, 0);
    m_console.sendParameterChange(kBackupKeySelect, kKeySelectPreview, 0, !before);
    EXPECT_EQ(waiter->wait(nullptr, 0, 5000), 0);
    EXPECT_EQ(api()->MAPI_getValue(kBackupKeySelect, kKeySelectPreview, 0, 0, nullptr), before);
    processEventsFor(10); // the waiter's deferred deletion
}

TEST_F(LinkedConsole, OfflineNothingTravelsButKeepAlivesCount)
{
    api()->MAPI_setOnline(0);
    EXPECT_EQ(api()->MAPI_writeMIDI(kLocalWrites[0].frame.data(), 18), E_FAIL);
    api()->MAPI_setValue(kScenePluginLink, kLinkNo, 0, 99, 2047, 1);
    m_console.sendParameterChange(kInputFader, kFader, 0, 512);
    settle();
    EXPECT_TRUE(consoleReceived().empty());
    EXPECT_NE(api()->MAPI_getValue(kInputFader, kFader, 0, 0, nullptr), 512);
    // The offline edit is not kept for later: the sweep cleared its mark.
    EXPECT_EQ(api()->MAPI_testChangeMark(kScenePluginLink, kLinkNo, 0, 16, false), S_FALSE);

    m_console.sendKeepAlive();
    EXPECT_TRUE(waitUntil([&] { return api()->MAPI_online() == 2u; }, 2000));
}

TEST_F(LinkedConsole, MalformedInputLeavesTheModelUnchanged)
{
    CountingObserver observer(api(), kScenePluginLink, kLinkNo, 0);
    auto* companion = qobject_cast<PluvoIMemAPIQObject*>(api()->MAPI_qself());
    companion->DSL_setDocumentDirty(false);
    const int before = api()->MAPI_getValue(kScenePluginLink, kLinkNo, 0, 0, nullptr);
    ASSERT_NE(before, 42);

    // A good change of (23, 1, 0) to 42, then every way of spoiling it.
    const Bytes good = { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x17, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x2A, 0xF7 };
    auto with = [&](size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    Bytes cut(good.begin(), good.end() - 3);
    cut.push_back(0xF7);
    Bytes extra = good;
    extra.insert(extra.end() - 1, 0x00);
    Bytes oversize = good;
    oversize.insert(oversize.end() - 1, 4100, 0x00);
    Bytes fewBroadcast = { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x3D, 0x00, 0x06, 0x00, 0x7E,
        0x00, 0x00, 0x00, 0x00, 0x01, 0xF7 };
    Bytes beyond = with(6, 0x7F); // element 16279
    const struct {
        const char* what;
        Bytes bytes;
    } table[] = {
        { "short", { 0xF0, 0x43, 0x10, 0x3E, 0xF7 } },
        { "head only", { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0xF7 } },
        { "unterminated", Bytes(good.begin(), good.end() - 1) },
        { "wrong maker", with(1, 0x41) },
        { "wrong channel", with(2, 0x12) },
        { "wrong family", with(3, 0x3D) },
        { "unknown type", with(2, 0x50) },
        { "request type", with(2, 0x30) },
        { "unknown kind", with(5, 0x02) },
        { "top bit inside", with(14, 0x80) },
        { "status inside", with(9, 0xF0) },
        { "value cut short", cut },
        { "stray byte", extra },
        { "oversize", oversize },
        { "broadcast short of values", fewBroadcast },
        { "element beyond the model", beyond },
    };
    for (const auto& c : table) {
        // As the host hands them over (without F0), and with F0 as well.
        const int n = int(c.bytes.size());
        if (n > 1)
            api()->MAPI_readMIDIFromPort(0, c.bytes.data() + 1, n - 1, true, false);
        api()->MAPI_readMIDI(c.bytes.data(), n, false, false);
        EXPECT_EQ(api()->MAPI_getValue(kScenePluginLink, kLinkNo, 0, 0, nullptr), before) << c.what;
        EXPECT_EQ(api()->MAPI_getValue(kInputSurround, kSurroundX, 0, 0, nullptr), 0) << c.what;
    }
    // And a few of them over the wire, as a console would send them.
    m_console.sendRaw(QByteArray(
        reinterpret_cast<const char*>(fewBroadcast.data()), qsizetype(fewBroadcast.size())));
    m_console.sendRaw(QByteArray(reinterpret_cast<const char*>(cut.data()), qsizetype(cut.size())));
    settle();
    EXPECT_EQ(api()->MAPI_getValue(kScenePluginLink, kLinkNo, 0, 0, nullptr), before);
    EXPECT_EQ(observer.alerts.load(), 0);
    EXPECT_FALSE(companion->DSL_documentDirty());
    EXPECT_TRUE(consoleReceived().empty());

    // The good one still goes in.
    api()->MAPI_readMIDI(good.data(), int(good.size()), false, false);
    EXPECT_EQ(api()->MAPI_getValue(kScenePluginLink, kLinkNo, 0, 0, nullptr), 42);
}

TEST_F(LinkedConsole, BurstOfLocalWritesIsPaced)
{
    // A clock that stands still unless the pacer pauses: every message is close to the last.
    qint64 now = 0;
    int sent = 0;
    std::vector<int> pausedBefore;
    model()->linkPacer().setClock([&] { return now; },
        [&](int ms) {
            pausedBefore.push_back(m_console.receivedCount() + 1);
            now += ms;
        });
    for (int i = 1; i <= 100; ++i) {
        ASSERT_EQ(api()->MAPI_setValue(kBackupEffect, kEffectTempoBasePrm7, 0, i, 2047, 1), 0);
        ++sent;
    }
    settle();
    EXPECT_EQ(m_console.receivedCount(ConsoleSysEx::Kind::ParameterChange), sent);
    EXPECT_EQ(pausedBefore, (std::vector<int> { 50, 99 }));
    EXPECT_EQ(m_console.value(kBackupEffect, kEffectTempoBasePrm7, 0), 100);
}

namespace {

struct Trigger {
    const char* name;
    short element, parameter, channel;
};

// Every one-shot trigger of the console, each on a channel past the first.
const Trigger kTriggers[] = {
    { "InputEqFlat", kInputEQ, kEQFlat, 5 },
    { "MixEqFlat", kMixEQ, kEQFlat, 3 },
    { "MatrixEqFlat", kMatrixEQ, kEQFlat, 2 },
    { "StereoEqFlat", kStereoEQ, kEQFlat, 1 },
    { "GeqFlatLeft", kGEQ, kGEQFlatL, 2 },
    { "GeqFlatRight", kGEQ, kGEQFlatR, 2 },
    { "PeqFlatLeft", kPEQ, kPEQLFlat, 1 },
    { "PeqFlatRight", kPEQ, kPEQRFlat, 1 },
    { "CueClear", kSetupCue, kClearCue, 0 },
    { "MixMinus", kBackupMixMinus, kDoMixMinus, 0 },
    { "OutputTrimInit", kBackupOutTrimParam, kOutPortTrimInit, 0 },
};

void PrintTo(const Trigger& t, std::ostream* os)
{
    *os << t.name;
}

class TriggerToConsole : public LinkedConsole, public ::testing::WithParamInterface<Trigger> {
protected:
    // The values the console received for the trigger's address, in order.
    std::vector<int32_t> valuesReceived(const Trigger& t) const
    {
        std::vector<int32_t> values;
        for (const Change& change : changesWithValuesReceived()) {
            if (change.address == Address { t.element, t.parameter, t.channel })
                values.push_back(change.value);
        }
        return values;
    }
};

} // namespace

// A trigger written in the editor reaches the console as 1, the press that makes the console
// act, and it is sent once.
TEST_P(TriggerToConsole, ReachesTheConsoleAsOne)
{
    const Trigger& t = GetParam();
    api()->MAPI_setValue(t.element, t.parameter, t.channel, 1, 2047, 1);
    EXPECT_TRUE(waitUntil([&] { return !valuesReceived(t).empty(); }, 3000));
    processEventsFor(50);
    settle();
    EXPECT_EQ(valuesReceived(t), (std::vector<int32_t> { 1 }));
}

// A trigger is an action: every press reaches the console, also while the model still reads
// the 1 a console left in it (as a synchronisation, whose rules are off, stores it).
TEST_P(TriggerToConsole, EveryPressReachesTheConsoleWhateverTheModelReads)
{
    const Trigger& t = GetParam();
    storeWithTheRulesOff({ t.element, t.parameter, t.channel }, 1);
    ASSERT_EQ(api()->MAPI_getValue(t.element, t.parameter, t.channel, 0, nullptr), 1);
    settle();
    m_console.clearReceived();
    for (int press = 1; press <= 2; ++press) {
        api()->MAPI_setValue(t.element, t.parameter, t.channel, 1, 2047, 1);
        EXPECT_TRUE(waitUntil([&] { return int(valuesReceived(t).size()) >= press; }, 3000))
            << "press " << press;
    }
    processEventsFor(50);
    settle();
    EXPECT_EQ(valuesReceived(t), (std::vector<int32_t> { 1, 1 }));
}

INSTANTIATE_TEST_SUITE_P(Table, TriggerToConsole, ::testing::ValuesIn(kTriggers),
    [](const auto& info) { return std::string(info.param.name); });
