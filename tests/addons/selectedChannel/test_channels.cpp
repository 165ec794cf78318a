// The window's channel over the real model and the virtual console: following the console's
// selected channel, the locked view, stepping on both frames, the folding of changes into one
// re-shaping, the sections of each kind, and a patch question overtaken by a channel change.
#include "CFader.h"
#include "CMemProxyWidget.h"
#include "CNameEditor.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "ChannelWindowTest.h"
#include "NSPatchCommon.h"
#include "StateDisplayWidget.h"
#include "libHelper.h"
#include "mem_desc_names.h"
#include "qtoptserver/CAppServer.h"

#include <QApplication>
#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace zt4r::test {
namespace {

// Runs the link both ways: a selection on the console moves the window, then a pick in the window
// moves the console. The test name says it all for the unlocked window; LockedChannelWindowTest
// holds the opposite case.
TEST_F(ChannelWindowTest, FollowsTheConsoleAndMovesIt)
{
    bindAndSettle();
    consoleSelects(72);
    // Two conditions, because the channel value changes first and the re-shaping that follows it
    // is queued. Sections, labels and bindings are only worth checking once pendingChannelChanges
    // is back to 0.
    ASSERT_TRUE(waitUntil([&] { return shown() == 72 && window().pendingChannelChanges == 0; }));
    EXPECT_EQ(window().channelSelectPopup->currentRawSelection(), 72);
    // 72 is the first matrix channel, and state 2 is the label's matrix state; see mixMatrixLabel
    // in kKinds.
    EXPECT_EQ(window().MixMatrixLabel->state(), 2);

    pick(58); // MIX 3
    EXPECT_TRUE(waitUntil([&] { return consoleSelection() == 58; }));
    EXPECT_TRUE(waitUntil([&] { return shown() == 58 && window().pendingChannelChanges == 0; }));
}

// The same fixture with the window built as kAdditionalView, which keeps a channel of its own
// instead of sharing the console's selection.
class LockedChannelWindowTest : public ChannelWindowTest {
protected:
    LockedChannelWindowTest()
        : ChannelWindowTest(selectedChannelAddOn::kAdditionalView)
    {
    }
};

// The locked window reads the console's selection once, when it is bound. After that neither side
// moves the other.
TEST_F(LockedChannelWindowTest, KeepsItsChannelBothWays)
{
    // Selected before the bind, so that starting on 5 can only come from the console and not from
    // a default of 0.
    consoleSelects(5);
    bindAndSettle();
    EXPECT_EQ(shown(), 5); // starts on the console's channel
    EXPECT_FALSE(window().eqLibraryButton->isEnabled());
    EXPECT_TRUE(window().gateCue->isHidden());

    consoleSelects(72);
    // Nothing is expected to happen, so there is no condition to wait for: a waitUntil on shown()
    // == 5 would pass at once. The fixed time gives an unwanted change the chance to arrive.
    processEventsFor(100);
    EXPECT_EQ(shown(), 5);

    m_console.clearReceived();
    pick(58);
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0 && shown() == 58; }));
    EXPECT_EQ(boundIndex(), 58);
    EXPECT_TRUE(window().gateCue->isHidden());
    // Time for a wrongly sent selection to reach the console before it is read below.
    processEventsFor(100);
    settle();
    // The window shows 58 while the console, and the model's own selection, stay on the 72 that
    // the console chose earlier.
    EXPECT_EQ(consoleSelection(), 72);
    EXPECT_EQ(api()->MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr), 72);
}

TEST_F(ChannelWindowTest, ChangesBeforeTheReshapingGiveOneForTheLastValue)
{
    bindAndSettle();
    // The window emits this signal once for each re-shaping, so the spy's count is the number of
    // re-shapings.
    QSignalSpy reshapings(&window(), &selectedChannel::closePatchConfirmDialog);
    for (int channel : { 60, 61, 62 })
        window().channelProxy->setValue(channel);
    // No events are processed between the three calls, so each has been counted and no re-shaping
    // has run yet. The queued work then clears the count from 3 to 0 in a single re-shaping, for
    // 62.
    EXPECT_EQ(window().pendingChannelChanges, 3);
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
    // The counter is already 0 here; the extra time lets a surplus re-shaping show up in the
    // count.
    processEventsFor(50);
    EXPECT_EQ(reshapings.count(), 1);
    EXPECT_EQ(boundIndex(), 62);

    // A change made after the folded ones gets a re-shaping of its own, so the total goes from 1
    // to 2.
    window().channelProxy->setValue(63);
    ASSERT_TRUE(waitUntil([&] { return reshapings.count() == 2; }));
    EXPECT_EQ(boundIndex(), 63);
}

TEST_F(ChannelWindowTest, HeldNextQueuesOneReshapingAtATime)
{
    bindAndSettle();
    QSignalSpy reshapings(&window(), &selectedChannel::closePatchConfirmDialog);
    // Emitting the signal calls the connected slots directly, so the five presses follow each
    // other without a turn of the event loop.
    for (int i = 0; i < 5; ++i)
        emit window().ChannelNext->pressed(); // auto-repeat, faster than the event loop runs
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
    processEventsFor(50);
    EXPECT_EQ(reshapings.count(), 1);
    // Compared with shown() and not with a number: the test fixes how often the window re-shapes,
    // not how far five presses carry it.
    EXPECT_EQ(boundIndex(), shown());
}

TEST_F(ChannelWindowTest, ClosingWithAReshapingPendingIsSafe)
{
    bindAndSettle();
    window().channelProxy->setValue(70);
    // Makes sure the re-shaping is still queued when the window is deleted; otherwise the test
    // would prove nothing.
    ASSERT_EQ(window().pendingChannelChanges, 1);
    delete m_window.data();
    // Runs the event loop after the deletion, which is when a queued re-shaping that outlived its
    // window would touch freed memory.
    processEventsFor(50);
    EXPECT_TRUE(m_window.isNull());
}

// One click: the window starts on channel from, Next or Prev is clicked, and it must end on
// channel to. The locked flag picks the kind of window and is48 the frame.
struct StepRow {
    const char* name;
    bool locked;
    bool is48;
    int from;
    bool next;
    int to;
};

// GoogleTest sets the parameter before it builds the fixture, so GetParam() can already choose the
// view in the constructor.
class ChannelSteps : public ::testing::WithParamInterface<StepRow>, public ChannelWindowTest {
protected:
    ChannelSteps()
        : ChannelWindowTest(GetParam().locked ? selectedChannelAddOn::kAdditionalView
                                              : selectedChannelAddOn::kMainView)
    {
    }
};

TEST_P(ChannelSteps, StepButtonsMoveTheChannel)
{
    const StepRow& row = GetParam();
    setFrame(row.is48);
    bindAndSettle();
    window().channelProxy->setValue(row.from);
    // The click has to start from a settled channel, not from one whose re-shaping is still
    // queued.
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
    QTest::mouseClick(row.next ? window().ChannelNext : window().ChannelPrev, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shown() == row.to; })) << shown();
    // Only the main view carries its step over to the console; a locked window moves alone, so its
    // rows stop at shown().
    if (!row.locked) {
        EXPECT_TRUE(waitUntil([&] { return consoleSelection() == row.to; }));
    }
}

// Channels run from 0 to 82 and wrap at both ends. A 32-channel frame has no 32 to 47, so on it
// Next from 31 gives 48 and Prev from 48 gives 31, where a 48-channel frame gives 32 and 47.
const StepRow kSteps[] = {
    { "MainNextWraps48", false, true, 82, true, 0 },
    { "MainPrevWraps48", false, true, 0, false, 82 },
    { "MainNextWraps32", false, false, 82, true, 0 },
    { "MainPrevWraps32", false, false, 0, false, 82 },
    { "MainNextSteps48", false, true, 31, true, 32 },
    { "LockedNextSkips32", true, false, 31, true, 48 },
    { "LockedPrevSkips32", true, false, 48, false, 31 },
    { "LockedNextWraps32", true, false, 82, true, 0 },
    { "LockedPrevWraps32", true, false, 0, false, 82 },
    { "LockedNextSteps48", true, true, 31, true, 32 },
    { "LockedPrevSteps48", true, true, 48, false, 47 },
};

INSTANTIATE_TEST_SUITE_P(Rows, ChannelSteps, ::testing::ValuesIn(kSteps),
    [](const ::testing::TestParamInfo<StepRow>& info) { return testName(info.param.name); });

// The sections of each kind: shown (1), hidden (0).
struct KindRow {
    // The rows of kKinds fill these members by position. A flag added or moved here needs the same
    // change in each row, since swapped booleans still compile.
    int channel;
    bool inputSide, inputOnly, insert, outputSide, mode, mixSends, matrixSends, stMonoSends;
    // Expected state of MixMatrixLabel: 0 for inputs, 1 for mix, stereo and mono channels, 2 for
    // matrix channels.
    int mixMatrixLabel;
};

// Each row is paired with both frame sizes, the bool being true for 48 channels.
class ChannelKinds : public ::testing::WithParamInterface<std::tuple<KindRow, bool>>,
                     public ChannelWindowTest { };

TEST_P(ChannelKinds, ShowTheSectionsOfTheirKind)
{
    const auto& [row, is48] = GetParam();
    setFrame(is48);
    bindAndSettle();
    window().channelProxy->setValue(row.channel);
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
    selectedChannel& w = window();
    // isHidden() tells whether the widget itself was hidden. isVisible() would also be false for a
    // shown section whose parent or window is not on screen.
    auto shownNow = [](QWidget* widget) { return !widget->isHidden(); };
    EXPECT_EQ(w.phaseOnOff->isEnabled(), row.inputSide);
    for (QWidget* section : std::initializer_list<QWidget*> { w.hpfGroup, w.phaseGroup, w.dcaGroup,
             w.compGroup, w.gateFilterGroup, w.csInPatchPopup, w.DirectPopup })
        EXPECT_EQ(shownNow(section), row.inputSide) << section->objectName().toStdString();
    // Narrower than inputSide: the stereo inputs 48 to 55 have the input-side sections but neither
    // a direct out nor an insert.
    EXPECT_EQ(shownNow(w.directoutGroup), row.inputOnly);
    EXPECT_EQ(shownNow(w.insertOutInPopup), row.inputOnly);
    EXPECT_EQ(shownNow(w.insertGroup), row.insert);
    for (QWidget* section :
        std::initializer_list<QWidget*> { w.insertOutOutPopup, w.csOutPatchPopup, w.eqHPF })
        EXPECT_EQ(shownNow(section), row.outputSide) << section->objectName().toStdString();
    EXPECT_EQ(shownNow(w.ModeGroup), row.mode);
    EXPECT_EQ(shownNow(w.ModePanGroup), row.mode);
    // Checked one way only. On an input channel the test makes no claim about HAGroup.
    if (!row.inputSide) {
        EXPECT_TRUE(w.HAGroup->isHidden());
    }
    // The name's field in the colour of its side; stereo and mono key-in names are longer.
    EXPECT_EQ(w.ch_name->palette().color(QPalette::Base),
        row.inputSide ? QColor(20, 64, 112) : QColor(178, 86, 3));
    EXPECT_EQ(w.gateSourcePopup->labelSize().width(), row.channel >= 80 ? 100 : 76);
    EXPECT_EQ(shownNow(w.mixSendGroup), row.mixSends);
    EXPECT_EQ(shownNow(w.matrixSendGroup), row.matrixSends);
    EXPECT_EQ(shownNow(w.stMonoSendGroup), row.stMonoSends);
    EXPECT_EQ(w.MixMatrixLabel->state(), row.mixMatrixLabel);
    // On a 32-channel frame the model moves a selection of the missing 32-47 to 31 or 48.
    EXPECT_EQ(boundIndex(), shown());
    // The channel list of the frame.
    const bool listed48 = w.channelSelectPopup->positionOfRaw(40) >= 0;
    // Raw value 40 lies in the 32 to 47 that a 32-channel frame lacks, so its presence tells which
    // list is loaded. positionOfRaw() is negative for a value that is not in the list.
    EXPECT_EQ(listed48, is48);
}

// The rows take the edges of each range: inputs 0 to 47, stereo inputs 48 to 55, mixes 56 to 71,
// matrices 72 to 79, then stereo L, R and mono at 80 to 82. Row 47 also runs on a 32-channel
// frame, where its flags fit only if the selection lands on 31, because 48 has no insert.
const KindRow kKinds[] = {
    { 0, true, true, true, false, true, true, true, false, 0 },
    { 47, true, true, true, false, true, true, true, false, 0 },
    { 48, true, false, false, false, true, true, true, false, 0 },
    { 55, true, false, false, false, true, true, true, false, 0 },
    { 56, false, false, true, true, true, false, true, false, 1 },
    { 71, false, false, true, true, true, false, true, false, 1 },
    { 72, false, false, true, true, false, true, false, true, 2 },
    { 79, false, false, true, true, false, true, false, true, 2 },
    { 80, false, false, true, true, false, false, true, false, 1 },
    { 81, false, false, true, true, false, false, true, false, 1 },
    { 82, false, false, true, true, false, false, true, false, 1 },
};

// 11 rows times 2 frames give 22 tests, with names such as Channel47_Frame32.
INSTANTIATE_TEST_SUITE_P(Kinds, ChannelKinds,
    ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<KindRow, bool>>& info) {
        return "Channel" + std::to_string(std::get<0>(info.param).channel)
            + (std::get<1>(info.param) ? "_Frame48" : "_Frame32");
    });

// A patch question is about the channel shown when it was asked: a channel change while it is
// open withdraws it, nothing is patched, and the window then shows the new channel.
TEST_F(ChannelWindowTest, AChannelChangeWithdrawsAnOpenPatchQuestion)
{
    m_prefs.set(5, 1);
    // The output patch pop-up is shown only for output channels, so the window has to start on
    // one.
    consoleSelects(56); // MIX 1
    bindAndSettle();
    ASSERT_EQ(shown(), 56);
    ASSERT_FALSE(window().csOutPatchPopup->isHidden());

    int asked = 0;
    // choose() does not return until the question is closed, so the channel change has to come
    // from inside its event loop. A timer started beforehand does that.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Goes on polling until the active modal widget is a message box, then acts once; later
        // timeouts return here.
        if (!box || asked)
            return;
        ++asked;
        consoleSelects(58); // MIX 3 arrives while the question is open
    });
    poll.start();
    CPopup* ports = window().csOutPatchPopup;
    // choose() takes a position in the list, not a raw port value, hence the conversion.
    ports->choose(ports->positionOfRaw(2)); // OMNI 2
    poll.stop();
    // Without this the port checks below would also pass if no question had ever opened.
    EXPECT_EQ(asked, 1);
    // All 16 OMNI outputs are read, not just the picked one, so a source written to the wrong port
    // is noticed too. A patch of MIX 1 would have left a 1, as in the OutPatchOfMix1ToOmni1 row.
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(api()->MAPI_getValue(kPatchOutOmniOutSrc, kOmniOut, short(n), 0, nullptr), 0)
            << n;
    EXPECT_TRUE(waitUntil([&] { return shown() == 58 && window().pendingChannelChanges == 0; }));
    EXPECT_EQ(boundIndex(), 58);
}

} // namespace
} // namespace zt4r::test

namespace zt4r::test {
namespace {

// The patch pop-ups of the shown channel: what a pick writes into the picked port, and the
// entries that are not the channel's ports.
struct PortPickRow {
    const char* name;
    int channel;
    const char* popup;
    int position; // in the list as shown
    // element, parameter and portChannel together address the output port in the model.
    short element;
    short parameter;
    short portChannel;
    // The source number of the shown channel. Direct outs start at 31, so CH 48 is 31 + 47 = 78.
    // Insert outs start at 79 and MIX 1 is 79 + 48 = 127; after 16 mixes, 8 matrices and stereo L
    // and R, mono is 153.
    int written;
};

class WindowPortPicks : public ::testing::WithParamInterface<PortPickRow>,
                        public ChannelWindowTest { };

TEST_P(WindowPortPicks, APickWritesTheChannelsSourceIntoThePort)
{
    const PortPickRow& row = GetParam();
    // The 48-channel frame is needed for the row that picks on channel 47.
    setFrame(true);
    bindAndSettle();
    window().channelProxy->setValue(row.channel);
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
    auto* popup = control<CPopup>(row.popup);
    ASSERT_FALSE(popup->isHidden());
    popup->choose(row.position);
    EXPECT_EQ(
        api()->MAPI_getValue(row.element, row.parameter, row.portChannel, 0, nullptr), row.written);
    // The model holds the value as soon as choose() returns, while the console gets it through the
    // event loop, so only this check waits.
    EXPECT_TRUE(waitUntil([&] {
        return m_console.value(row.element, row.parameter, row.portChannel) == row.written;
    }));
    EXPECT_EQ(popup->currentSelection(), row.position);
}

// Positions count through the ports in list order. In DirectPopup 16 OMNI outputs come first, so
// 17 is slot 1 output 1. The insert lists begin with the slots, so 48 is slot 3 output 16 and 50
// is the second rack input. For a slot the parameter is the output and portChannel the slot,
// counted from 0.
const PortPickRow kPortPicks[] = {
    { "DirectOfCh1ToOmni3", 0, "DirectPopup", 3, kPatchOutOmniOutSrc, kOmniOut, 2, 31 },
    { "DirectOfCh48ToSlot1Out1", 47, "DirectPopup", 17, kPatchOutSlotOutSrc, kSlotOut1, 0, 78 },
    { "InsertOutOfCh1ToSlot1Out2", 0, "insertOutInPopup", 2, kPatchOutSlotOutSrc, kSlotOut2, 0,
        79 },
    { "InsertOutOfMix1ToRack1B", 56, "insertOutOutPopup", 50, kPatchOutRackSrc, kRackIn2, 0, 127 },
    { "InsertOutOfMonoToSlot3Out16", 82, "insertOutOutPopup", 48, kPatchOutSlotOutSrc, kSlotOut16,
        2, 153 },
    { "OutPatchOfMix1ToOmni1", 56, "csOutPatchPopup", 1, kPatchOutOmniOutSrc, kOmniOut, 0, 1 },
    { "OutPatchOfMonoTo2TrOutR", 82, "csOutPatchPopup", 82, kPatchOutD2trSrc, kD2trOut, 1, 27 },
};

INSTANTIATE_TEST_SUITE_P(Rows, WindowPortPicks, ::testing::ValuesIn(kPortPicks),
    [](const ::testing::TestParamInfo<PortPickRow>& info) { return testName(info.param.name); });

TEST_F(ChannelWindowTest, PatchListsLeaveOutWhatIsNotTheChannelsPort)
{
    bindAndSettle();
    window().channelProxy->setValue(0);
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
    selectedChannel& w = window();
    for (int raw : { 65, 82 })
        EXPECT_LT(w.DirectPopup->positionOfRaw(raw), 0) << raw;
    // 16 OMNI outputs and 3 slots of 16 make 64, the last port a direct out can go to.
    EXPECT_EQ(w.DirectPopup->positionOfRaw(64), 64);
    // The insert lists leave out raw values 1 to 56, so raw 57, the first slot port, moves up to
    // position 1. This is why a position must not be used as a raw value.
    for (CPopup* insert : { w.insertInPopup, w.insertOutInPopup, w.insertOutOutPopup }) {
        EXPECT_LT(insert->positionOfRaw(1), 0);
        EXPECT_LT(insert->positionOfRaw(56), 0);
        EXPECT_EQ(insert->positionOfRaw(57), 1);
    }
    // This pop-up is hidden for channel 0, yet its list is filled.
    EXPECT_EQ(w.csOutPatchPopup->positionOfRaw(82), 82);
}

// Switching channels re-selects and rebuilds every patch pop-up and re-binds the bound ones;
// none of that is a pick, on any kind or frame.
TEST_F(ChannelWindowTest, SwitchingChannelsLeavesEveryPortAsItWas)
{
    // A few ports patched to sources this window shows.
    const std::tuple<short, short, short, int> patched[] = {
        { kPatchOutOmniOutSrc, kOmniOut, 0, 1 }, // MIX 1
        { kPatchOutOmniOutSrc, kOmniOut, 5, 31 }, // direct out of CH 1
        { kPatchOutSlotOutSrc, kSlotOut3, 1, 80 }, // insert out of CH 2
        { kPatchOutRackSrc, kRackIn1, 4, 153 }, // insert out of MONO(C)
        { kPatchOutD2trSrc, kD2trOut, 0, 25 }, // ST L
        { kPatchInInput, kPatchIn, 0, 4 }, // IN 4 into CH 1
        { kPatchInInput, kPatchIn, 49, 50 }, // STIN1L into STIN1R
        { kPatchInInsertInput, kPatchIn, 2, 57 }, // SLOT1-1 into CH 3's insert
        { kPatchInInsertMix, kPatchIn, 0, 60 }, // into MIX 1's insert
        { kPatchInInsertStereo, kPatchIn, 2, 105 }, // RACK1A into MONO(C)'s insert
    };
    // Written before the window is bound, so the ports hold real sources that a stray write from a
    // pop-up would disturb.
    for (const auto& [element, parameter, channel, value] : patched)
        api()->MAPI_setValue(element, parameter, channel, value, 2047, 1);
    settle();
    std::vector<int> before;
    // Reads the ports into one flat list in a fixed order, so that two snapshots can be compared
    // with a plain ==.
    auto ports = [&] {
        std::vector<int> values;
        for (short element :
            { kPatchOutOmniOutSrc, kPatchOutSlotOutSrc, kPatchOutRackSrc, kPatchOutD2trSrc }) {
            // The same 16 by 16 block is read for each output element, whatever its own size: 4
            // times 256 values.
            for (short parameter = 0; parameter < 16; ++parameter)
                for (short channel = 0; channel < 16; ++channel)
                    values.push_back(api()->MAPI_getValue(element, parameter, channel, 0, nullptr));
        }
        // The input patches and the insert inputs, every channel.
        for (short element : { kPatchInInput, kPatchInInsertInput, kPatchInInsertMix,
                 kPatchInInsertMatrix, kPatchInInsertStereo }) {
            const short channels = api()->MAPI_channelCount(element, nullptr);
            // With a count of 0 the loop below would read nothing and the comparison would pass
            // without testing this element.
            EXPECT_GT(channels, 0) << element;
            for (short channel = 0; channel < channels; ++channel)
                values.push_back(api()->MAPI_getValue(element, kPatchIn, channel, 0, nullptr));
        }
        return values;
    };
    // Taken before the bind, so a write made while binding counts as a change as well as one made
    // while switching.
    before = ports();
    bindAndSettle();
    for (bool is48 : { true, false }) {
        setFrame(is48);
        for (int i = 0; i < 100; ++i) {
            // 37 and 83 have no common factor, so the first 83 steps visit each channel from 0 to
            // 82 once. They go in jumps, 0, 37, 74, 28, 65, 19, which keeps changing the kind of
            // channel.
            window().channelProxy->setValue((i * 37) % 83);
            ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
        }
    }
    EXPECT_EQ(ports(), before);
}

} // namespace
} // namespace zt4r::test

namespace zt4r::test {
namespace {

TEST_F(LockedChannelWindowTest, SavesRestoresAndSetsItsChannel)
{
    bindAndSettle();
    window().setchannel(60);
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
    QVariant data;
    window().savePrivateData(data);
    // The saved data is the plain channel number.
    EXPECT_EQ(data, QVariant(60));
    EXPECT_EQ(boundIndex(), 60);

    // -1 leaves the channel alone, whereas an empty QVariant, which converts to 0, selects channel
    // 0.
    window().loadPrivateData(QVariant(-1));
    EXPECT_EQ(shown(), 60);
    window().loadPrivateData(QVariant());
    EXPECT_EQ(shown(), 0);
    // The window is on 0 by now, so getting back to 60 shows that the saved value was really
    // restored.
    window().loadPrivateData(QVariant(60));
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
    EXPECT_EQ(window().property("channel").toInt(), 60);
    EXPECT_EQ(boundIndex(), 60);
}

TEST_F(ChannelWindowTest, TheEqLibraryFitsTheShownChannel)
{
    bindAndSettle();
    NSLibraryCommon::libHelper* helper = window().eqLibraryHelper();
    ASSERT_NE(helper, nullptr);
    // 55 and 56 are the two sides of the border between inputs and outputs: library kind 2 below
    // it, 3 above.
    for (const auto& [channel, library] : { std::pair { 55, 2 }, { 56, 3 }, { 82, 3 } }) {
        window().setchannel(channel);
        // Called without waiting for the re-shaping, so the library kind must follow the channel
        // just set and not the last one shaped.
        window().showLib(helper);
        EXPECT_EQ(helper->libraryKind(), library) << channel;
    }
}

TEST_F(ChannelWindowTest, ASecondModelReplacesTheBindingsOfTheFirst)
{
    bindAndSettle();
    ModelHolder other;
    // The window is already bound to the first model; binding it again must drop the old
    // connections and helper objects, not add to them.
    window().setMemAPI(other.api());
    // These two counts would grow if the objects made for the first model were kept beside the new
    // ones.
    EXPECT_EQ(
        window().findChildren<CValueRangeProxy*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(window().findChildren<NSPatchCommon::PatchConfirmation*>().size(), 6);
    consoleSelects(72); // on the first model, which the window no longer shows
    processEventsFor(100);
    EXPECT_EQ(
        shown(), other.api()->MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr));
    // Rules out that the check above passed only because the second model happened to be on 72 as
    // well.
    EXPECT_NE(shown(), 72);
    // other is a local and is destroyed at the end of this test, before the fixture's window, so
    // the window must let go of it first.
    window().setMemAPI(api()); // before the other model goes
}

} // namespace
} // namespace zt4r::test

namespace zt4r::test {
namespace {

// The key-in sources after the six every channel offers; the pair flag is channel 8's.
struct KeyInRow {
    int channel;
    bool paired;
    const char* gateSuffix; // ";"-separated, each with " POST EQ"
    const char* compSuffix;
};

// Builds the expected list as one string: the six common sources, then each suffix entry with "
// POST EQ" added, so "MONO(C)" becomes "MONO(C) POST EQ". An empty suffix would still add one
// entry, because splitting an empty string gives one empty part.
QString keyInList(const char* suffix)
{
    QString list
        = QStringLiteral("SELF PRE EQ;SELF POST EQ;MIX OUT 13;MIX OUT 14;MIX OUT 15;MIX OUT 16");
    for (const QString& entry : QString::fromLatin1(suffix).split(QLatin1Char(';')))
        list += QLatin1Char(';') + entry + QStringLiteral(" POST EQ");
    return list;
}

// Joins the entries in list order with the separator keyInList() uses, so a wrong order fails as
// well as a wrong text.
QString labels(const CPopup* popup)
{
    QStringList texts;
    for (const CPopup::Entry& entry : popup->entries())
        texts << entry.text;
    return texts.join(QLatin1Char(';'));
}

class KeyInLists : public ::testing::WithParamInterface<KeyInRow>, public ChannelWindowTest { };

TEST_P(KeyInLists, FitTheChannel)
{
    const KeyInRow& row = GetParam();
    setFrame(true);
    // Written for each row, 0 included, and before the bind, so the lists are built with the flag
    // in place.
    api()->MAPI_setValue(kInputPair, kPair, 8, row.paired ? 1 : 0, 2047, 1);
    bindAndSettle();
    window().channelProxy->setValue(row.channel);
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
    EXPECT_EQ(labels(window().gateSourcePopup), keyInList(row.gateSuffix));
    EXPECT_EQ(labels(window().compKeyInPopup), keyInList(row.compSuffix));
    EXPECT_EQ(window().gateSourcePopup->labelSize().width(), row.channel >= 80 ? 100 : 76);
}

// The channel's own group of eight is offered: channel 63 is MIX 8 and gets MIX1 to MIX8, 64 is
// MIX 9 and gets MIX9 to MIX16. Pairing channel 8 changes the gate list alone, to CH5 to CH8 each
// followed by the channel 24 higher; the compressor list stays as it was.
const KeyInRow kKeyIns[] = {
    { 8, false, "CH9;CH10;CH11;CH12;CH13;CH14;CH15;CH16",
        "CH9;CH10;CH11;CH12;CH13;CH14;CH15;CH16" },
    { 8, true, "CH5;CH29;CH6;CH30;CH7;CH31;CH8;CH32", "CH9;CH10;CH11;CH12;CH13;CH14;CH15;CH16" },
    { 50, false, "STIN1L;STIN1R;STIN2L;STIN2R;STIN3L;STIN3R;STIN4L;STIN4R",
        "STIN1L;STIN1R;STIN2L;STIN2R;STIN3L;STIN3R;STIN4L;STIN4R" },
    { 63, false, "MIX1;MIX2;MIX3;MIX4;MIX5;MIX6;MIX7;MIX8",
        "MIX1;MIX2;MIX3;MIX4;MIX5;MIX6;MIX7;MIX8" },
    { 64, false, "MIX9;MIX10;MIX11;MIX12;MIX13;MIX14;MIX15;MIX16",
        "MIX9;MIX10;MIX11;MIX12;MIX13;MIX14;MIX15;MIX16" },
    { 75, false, "MTRX1;MTRX2;MTRX3;MTRX4;MTRX5;MTRX6;MTRX7;MTRX8",
        "MTRX1;MTRX2;MTRX3;MTRX4;MTRX5;MTRX6;MTRX7;MTRX8" },
    { 80, false, "STEREO L;STEREO R;MONO(C)", "STEREO L;STEREO R;MONO(C)" },
    { 82, false, "STEREO L;STEREO R;MONO(C)", "STEREO L;STEREO R;MONO(C)" },
};

// Channel 8 has two rows, and test names must be unique, hence the _Paired ending.
INSTANTIATE_TEST_SUITE_P(Rows, KeyInLists, ::testing::ValuesIn(kKeyIns),
    [](const ::testing::TestParamInfo<KeyInRow>& info) {
        return "Channel" + std::to_string(info.param.channel)
            + (info.param.paired ? "_Paired" : "");
    });

} // namespace
} // namespace zt4r::test

namespace zt4r::test {
namespace {

// Controls whose input element does not have the 56 input-side channels: an output channel
// binds its own kind's parameter, at its own channel.
struct KindAddressRow {
    int channel;
    const char* icon;
    const char* insertIn; // nullptr: left unbound
    const char* cue;
    // The channel counted within its own kind, which is the index the bound parameter takes.
    short kindChannel;
};

class KindAddresses : public ::testing::WithParamInterface<std::tuple<KindAddressRow, bool>>,
                      public ChannelWindowTest { };

TEST_P(KindAddresses, BindTheChannelsOwnParameter)
{
    const auto& [row, is48] = GetParam();
    setFrame(is48);
    bindAndSettle();
    showChannel(row.channel);
    // A 32-channel frame has no input channel 33 to 48: the model moved the selection.
    const bool moved = !is48 && row.channel >= 32 && row.channel < 48;
    if (!moved) {
        ASSERT_EQ(shown(), row.channel);
    }
    // Input elements are indexed by the window's channel itself, so after a move the expected
    // index is simply the channel now shown. Among the rows this concerns 47 on a 32-channel
    // frame.
    const short kindChannel = short(moved ? shown() : row.kindChannel);
    const std::pair<CMemProxyWidget*, const char*> expected[] = {
        { window().ch_popup, row.icon },
        { window().insertInPopup, row.insertIn },
        { window().faderCue, row.cue },
    };
    for (const auto& [proxy, name] : expected) {
        if (!name) { // the kind has no such parameter
            EXPECT_FALSE(proxy->isBound()) << proxy->element << " " << proxy->channel;
            continue;
        }
        // The table holds names, and the model under test turns them into numbers.
        const Address a = resolveName(api(), QString::fromLatin1(name));
        EXPECT_EQ(proxy->element, a.element) << name;
        EXPECT_EQ(proxy->parameter, a.parameter) << name;
        EXPECT_EQ(proxy->channel, kindChannel) << name;
    }
}

// kindChannel is the channel minus the first of its kind: 71 - 56 = 15, 79 - 72 = 7, 82 - 80 = 2.
// Stereo inputs go on counting with the inputs, so 48 stays 48.
const KindAddressRow kKindAddresses[] = {
    { 0, "kIconInputChannel/kIconID", "kPatchInInsertInput/kPatchIn", "kSetupCueInput/kCueOn", 0 },
    { 31, "kIconInputChannel/kIconID", "kPatchInInsertInput/kPatchIn", "kSetupCueInput/kCueOn",
        31 },
    { 47, "kIconInputChannel/kIconID", "kPatchInInsertInput/kPatchIn", "kSetupCueInput/kCueOn",
        47 },
    // Stereo inputs have no insert.
    { 48, "kIconInputChannel/kIconID", nullptr, "kSetupCueInput/kCueOn", 48 },
    { 55, "kIconInputChannel/kIconID", nullptr, "kSetupCueInput/kCueOn", 55 },
    { 56, "kIconMixChannel/kIconID", "kPatchInInsertMix/kPatchIn", "kSetupCueMix/kCueOn", 0 },
    { 71, "kIconMixChannel/kIconID", "kPatchInInsertMix/kPatchIn", "kSetupCueMix/kCueOn", 15 },
    { 72, "kIconMatrixChannel/kIconID", "kPatchInInsertMatrix/kPatchIn", "kSetupCueMatrix/kCueOn",
        0 },
    { 79, "kIconMatrixChannel/kIconID", "kPatchInInsertMatrix/kPatchIn", "kSetupCueMatrix/kCueOn",
        7 },
    { 80, "kIconStereoChannel/kIconID", "kPatchInInsertStereo/kPatchIn", "kSetupCueStereo/kCueOn",
        0 },
    { 81, "kIconStereoChannel/kIconID", "kPatchInInsertStereo/kPatchIn", "kSetupCueStereo/kCueOn",
        1 },
    { 82, "kIconStereoChannel/kIconID", "kPatchInInsertStereo/kPatchIn", "kSetupCueStereo/kCueOn",
        2 },
};

INSTANTIATE_TEST_SUITE_P(Kinds, KindAddresses,
    ::testing::Combine(::testing::ValuesIn(kKindAddresses), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<KindAddressRow, bool>>& info) {
        return "Channel" + std::to_string(std::get<0>(info.param).channel)
            + (std::get<1>(info.param) ? "_Frame48" : "_Frame32");
    });

} // namespace
} // namespace zt4r::test
