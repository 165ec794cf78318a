// The 31-band GEQ plug-in over the real model and the virtual console: its kinds, its forms,
// the rack selection, the faders, the flat question, the names of the patched channels and
// the keys.
#include "BoxAnswerer.h"
#include "CFader.h"
#include "CLabelDisplay.h"
#include "CNameEditor.h"
#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "FormChecks.h"
#include "GEQTestSupport.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace zt4r::test {
namespace {

// Drives the GEQ editors through their widgets and through parameter changes from the virtual
// console, then reads the outcome from the model, the widgets or the messages the console
// received. Changes travel through the event loop, so a check of something that must happen polls
// with waitUntil(), and a check that nothing happens first lets events run. Racks count from 0 and
// bands from 1: band b of rack r is parameter 8 + b on channel r of element 126. Gains are in
// tenths of a dB, so 60 is 6.0 dB.
constexpr short kKeySelect = 305;
constexpr short kKeySelectGEQ = 37;
constexpr short kRackMount = 125;
constexpr short kGEQ = 126;
constexpr short kGEQOnL = 3;
constexpr short kGEQFlatL = 5;

// ---- the plug-in object

TEST(GEQAddOnKinds, TenKindsWithoutMenusAndTheDialogHandedOutUnrun)
{
    // No fixture owns this object; the Release() at the end of the test gives it up.
    GEQAddOn* addOn = TComObjectBlock::create<GEQAddOn>(nullptr);
    // Starts as a failure code, so the 0 expected in the loop has to be written by the plug-in.
    LONG result = E_FAIL;
    EXPECT_EQ(addOn->windowCount(&result), 10);
    for (int kind = 1; kind <= 10; ++kind) {
        TEditorWindowDescriptor* d = addOn->windowDescriptor(kind, &result);
        ASSERT_NE(d, nullptr) << kind;
        EXPECT_EQ(result, 0);
        // The id is spelled out instead of taken from kClassId, so a changed constant fails here.
        EXPECT_EQ(d->classId, QUuid("{0C7E9F91-94A8-4EE9-A1F8-934524DF27D8}"));
        // Kinds 1 to 9 carry their number in the caption, as in GEQ Editor - 3; kind 10 is the
        // dialog, with a caption and flags of its own.
        EXPECT_EQ(*d->caption,
            kind == 10 ? QStringLiteral("GEQ LINKING")
                       : QStringLiteral("GEQ Editor - %1").arg(kind));
        EXPECT_EQ(d->flags, kind == 10 ? 0x29 : 0x1) << kind;
        EXPECT_EQ(d->menuPath, nullptr);
        EXPECT_EQ(d->shortcut, nullptr);
        EXPECT_EQ(d->menuGroup, 2100);
        EXPECT_EQ(d->menuOrder, 2100);
        // The descriptor belongs to the plug-in's allocation and goes back through it, not through
        // delete.
        addOn->freeWindowDescriptor(d);
    }
    // The nearest numbers outside 1 to 10. Both calls must return null and also set the failure
    // code.
    for (int kind : { 0, 11 }) {
        EXPECT_EQ(addOn->windowDescriptor(kind, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
        EXPECT_EQ(addOn->createWindow(kind, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
    }
    EXPECT_EQ(addOn->freeWindowDescriptor(nullptr), E_FAIL);
    addOn->Release();
}

// ---- forms

struct FormCase {
    int kind;
    // The console frame, 48 or 32, that setFrame() establishes before the form is created.
    bool is48;
};

class GEQFormChecks : public GEQTest, public ::testing::WithParamInterface<FormCase> { };

TEST_P(GEQFormChecks, FormIsSound)
{
    setFrame(GetParam().is48);
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_GEQ_IMAGES);
    options.channels = { QStringLiteral("00"), QStringLiteral("05") };
    const int kind = GetParam().kind;
    // A lambda cannot capture a member by name, so the pointer is copied into a local.
    GEQAddOn* addOn = m_addOn;
    // The check takes a factory instead of a finished window, so the form is created inside it,
    // under the frame already set.
    const QStringList problems = formProblems(
        [addOn, kind] {
            LONG result = 0;
            return addOn->createWindow(kind, &result);
        },
        *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// Two editors and the dialog on both frames make six cases. The generator names { 10, false }
// Kind10On32; names must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(KindsAndFrames, GEQFormChecks,
    ::testing::Values(FormCase { 1, true }, FormCase { 9, true }, FormCase { 10, true },
        FormCase { 1, false }, FormCase { 9, false }, FormCase { 10, false }),
    [](const ::testing::TestParamInfo<FormCase>& info) {
        return "Kind" + std::to_string(info.param.kind) + (info.param.is48 ? "On48" : "On32");
    });

// ---- the rack selection

class GEQSelection : public GEQTest {
protected:
    // The free editor's notifier on the console's selected GEQ.
    static CSimpleNotifier* consoleSelection(QWidget* window)
    {
        // findChildren() also returns objects of derived classes, so a CValueRangeProxy on the
        // same parameter has to be passed over to reach the plain notifier.
        for (CSimpleNotifier* n : window->findChildren<CSimpleNotifier*>()) {
            if (n->element == kKeySelect && n->parameter == kKeySelectGEQ
                && !qobject_cast<CValueRangeProxy*>(n))
                return n;
        }
        return nullptr;
    }
    // rack() changes at once but the controls follow with the next rebinding, so the channel of
    // band 1's fader tells which rack the controls are on.
    static int boundRack(GEQ* window) { return window->bandFader(1)->channel; }
};

TEST_F(GEQSelection, TheFreeEditorFollowsTheConsolesGEQ)
{
    GEQIEditorExtensions* w = editor(GEQAddOn::kFreeEditor);
    CSimpleNotifier* selection = consoleSelection(w);
    ASSERT_NE(selection, nullptr);
    QSignalSpy changes(w, &GEQ::rackNoChanged);
    // The console has two selection numbers for a rack: (selected - 1) / 2 gives rack 1 for 3 and
    // 4, and rack 2 for 5. Going from 3 to 4 therefore emits nothing. 0 stands for no rack: the
    // editor stays on rack 2, yet one more rackNoChanged is expected.
    const struct {
        int selected;
        int rack;
        int emitted;
    } steps[] = { { 3, 1, 1 }, { 4, 1, 0 }, { 5, 2, 1 }, { 0, 2, 1 } };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.selected);
        // The spy exists before the console sends, so the value cannot slip past it.
        QSignalSpy seen(selection, &CSimpleNotifier::valueChanged);
        const int before = int(changes.size());
        consoleSets(kKeySelect, kKeySelectGEQ, 0, s.selected);
        // Waits for the notifier and not for the rack: at 4 and 0 the rack is already the expected
        // one, and a wait on it would end before the change had arrived.
        ASSERT_TRUE(waitUntil([&] {
            for (const QList<QVariant>& args : seen)
                if (args.value(0).toInt() == s.selected)
                    return true;
            return false;
        }));
        // Read without polling: the rack must have followed by the time the notifier's signal has
        // been seen.
        EXPECT_EQ(w->rack(), s.rack);
        EXPECT_EQ(w->channel(), s.rack);
        EXPECT_EQ(int(changes.size()) - before, s.emitted);
        // The controls are rebound later than the rack number changes, hence a second wait.
        ASSERT_TRUE(waitUntil([&] { return boundRack(w) == s.rack; }));
    }
}

TEST_F(GEQSelection, ChannelTakesRacksOnlyAndABurstRebindsOnceWithTheLast)
{
    GEQIEditorExtensions* w = editor(3);
    EXPECT_EQ(w->rack(), 0) << "rack 1 before any is chosen";
    EXPECT_EQ(boundRack(w), 0);
    w->setProperty("channel", 3);
    // The first values on either side of racks 0 to 7. Both are ignored, and the 3 set before them
    // stays.
    for (int wrong : { 8, -1 })
        w->setChannel(wrong);
    EXPECT_EQ(w->property("channel").toInt(), 3);

    // Lets the rebinding for rack 3 finish first. Left pending, it would merge with the burst
    // below and the count would prove nothing.
    const int before = w->rebindings();
    waitForRebinding(w, before + 1);
    const int settled = w->rebindings();
    // Three changes with no return to the event loop between them, so they share one pending
    // rebinding and the last rack, 6, wins.
    w->setChannel(2);
    w->setChannel(5);
    w->setChannel(6);
    waitForRebinding(w, settled + 1);
    // waitForRebinding() keeps processing events for a moment after the count is reached, so a
    // second rebinding would have had time to show.
    EXPECT_EQ(w->rebindings(), settled + 1);
    EXPECT_EQ(boundRack(w), 6);
    // Bands 1 and 31 are checked as the two ends of the row.
    EXPECT_EQ(w->bandFader(31)->channel, 6);
}

TEST_F(GEQSelection, ALockedEditorKeepsItsRackAndAFreeOneNothing)
{
    GEQIEditorExtensions* locked = editor(2);
    locked->setChannel(7);
    QVariant saved;
    EXPECT_EQ(locked->savePrivateData(saved), 0);
    EXPECT_EQ(saved.toInt(), 7);
    // A second window of the same kind stands for the reopened one; it knows the rack just from
    // the saved value.
    GEQIEditorExtensions* reopened = editor(2);
    reopened->loadPrivateData(saved);
    EXPECT_EQ(reopened->rack(), 7);
    // The first rebinding came with the opening in editor(), the second comes from the loaded
    // rack.
    waitForRebinding(reopened, 2);
    EXPECT_EQ(boundRack(reopened), 7);

    GEQIEditorExtensions* free = editor(GEQAddOn::kFreeEditor);
    // Filled beforehand, so leaving the variant alone can be told from writing an empty value into
    // it.
    QVariant untouched(QStringLiteral("untouched"));
    free->savePrivateData(untouched);
    EXPECT_EQ(untouched.toString(), "untouched");
    // A free editor ignores saved data too: it stays on rack 0 instead of going to 4.
    free->loadPrivateData(QVariant(4));
    EXPECT_EQ(free->rack(), 0);
    EXPECT_FALSE(free->library->isEnabled() == false) << "the free editor's library is on";
    EXPECT_FALSE(locked->library->isEnabled());
}

TEST_F(GEQSelection, AnEditorNeverGivenARackPatchesRackOne)
{
    GEQIEditorExtensions* w = editor(1);
    EXPECT_EQ(w->rack(), 0);
    // resolve() turns the names into the element and parameter numbers the model is addressed by;
    // the rack is the channel.
    const auto [source, in1] = resolve("kPatchOutRackSrc/kRackIn1");
    CPopup* in = w->inputMenu;
    // choose() takes a place in the list while the model stores the raw value, and the two differ
    // because the list leaves entries out.
    const int position = in->positionOfRaw(90);
    ASSERT_GE(position, 0);
    in->choose(position);
    ASSERT_TRUE(waitUntil([&] { return modelValue(source, in1, 0) == 90; }));
    // The next rack is still unpatched, so the choice went to the editor's own rack.
    EXPECT_EQ(modelValue(source, in1, 1), 0);
}

// ---- the faders and the flat question

class GEQFaders : public GEQTest {
protected:
    // Mounts the 31-band GEQ, type 1, in the rack before an editor is moved there. A new editor
    // already stands on rack 0, so r = 0 brings no second rebinding, and waiting for two would
    // time out.
    GEQIEditorExtensions* onRack(int r)
    {
        consoleSets(kRackMount, 0, r, 1);
        GEQIEditorExtensions* w = editor(4);
        w->setChannel(r);
        waitForRebinding(w, r == 0 ? 1 : 2);
        return w;
    }
    // A running total; tests compare it before and after an action to see whether anything was
    // sent.
    int sent() const { return m_console.receivedCount(ConsoleSysEx::Kind::ParameterChange); }
};

TEST_F(GEQFaders, OffDrawsThemDisabledButTheyStillWrite)
{
    GEQIEditorExtensions* w = onRack(2);
    CFader* fader = w->bandFader(10);
    // The starting state is checked first, as the wait below would otherwise pass without any
    // change.
    EXPECT_FALSE(fader->usesDisabledImage());
    consoleSets(kGEQ, kGEQOnL, 2, 0);
    ASSERT_TRUE(waitUntil([&] { return fader->usesDisabledImage(); }));
    EXPECT_TRUE(w->bandFader(1)->usesDisabledImage());
    fader->setFocus();
    // Page Up adds 30, that is 3.0 dB, to a flat band. The write must arrive although the GEQ is
    // off.
    QTest::keyClick(fader, Qt::Key_PageUp);
    ASSERT_TRUE(waitUntil([&] { return gain(2, 10) == 30; }));
    EXPECT_EQ(w->bandValue(10)->text(), fader->currentText());
    consoleSets(kGEQ, kGEQOnL, 2, 1);
    EXPECT_TRUE(waitUntil([&] { return !fader->usesDisabledImage(); }));
}

TEST_F(GEQFaders, YesFlattensEveryTimeAndNoWritesNothing)
{
    GEQIEditorExtensions* w = onRack(1);
    // The second round shows that a Yes works again after an earlier one has already flattened the
    // rack.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Parameters 9 and 39 are bands 1 and 31, set to +6.0 and -9.0 dB, so flattening has work
        // at both ends.
        consoleSets(kGEQ, 9, 1, 60);
        consoleSets(kGEQ, 39, 1, -90);
        // The answerer has to exist before the click, because click() returns only after the box
        // has been closed.
        BoxAnswerer answerer([](QMessageBox* box) { clickYes(box); });
        w->eqflat->click();
        EXPECT_EQ(answerer.caption, "Confirmation");
        EXPECT_EQ(answerer.text, "Reset GEQ Gains?");
        EXPECT_EQ(answerer.defaultButton, "&No");
        EXPECT_EQ(answerer.escapeButton, "&No");
        EXPECT_TRUE(waitUntil([&] { return gain(1, 1) == 0 && gain(1, 31) == 0; }));
        EXPECT_FALSE(w->eqflat->isOn());
    }
    consoleSets(kGEQ, 9, 1, 60);
    // Lets the console's own change finish its traffic before the count is taken, so that it is
    // not mistaken for a write by the editor.
    settle();
    const int before = sent();
    BoxAnswerer no([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    w->eqflat->click();
    EXPECT_EQ(no.shown, 1);
    processEventsFor(50);
    settle();
    EXPECT_EQ(sent(), before);
    EXPECT_EQ(gain(1, 1), 60);
    EXPECT_EQ(modelValue(kGEQ, kGEQFlatL, 1), 0);
    EXPECT_FALSE(w->eqflat->isOn());
}

// EQ FLAT is a trigger: a Yes flattens and reaches the console also while the flag reads the
// 1 a console left in it.
TEST_F(GEQFaders, YesFlattensAlsoWhileTheFlagReadsOne)
{
    GEQIEditorExtensions* w = onRack(1);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    consoleSets(kGEQ, 9, 1, 60);
    // With the flag already at 1, a handler that skipped writes of an unchanged value would do
    // nothing on Yes.
    storeWithTheRulesOff({ kGEQ, kGEQFlatL, 1 }, 1);
    ASSERT_EQ(modelValue(kGEQ, kGEQFlatL, 1), 1);
    settle();
    // Drops the earlier messages, so a flat message found below can stem only from what follows.
    m_console.clearReceived();
    BoxAnswerer answerer([](QMessageBox* box) { clickYes(box); });
    QTest::mouseClick(w->eqflat, Qt::LeftButton);
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_TRUE(waitUntil([&] { return gain(1, 1) == 0; }));
    // The model flattens before the message has reached the console, so each try settles the
    // traffic and reads the received changes afresh.
    EXPECT_TRUE(waitUntil([&] {
        settle();
        const auto sent = changesReceived();
        return std::find(sent.begin(), sent.end(), Address { kGEQ, kGEQFlatL, 1 }) != sent.end();
    }));
}

TEST_F(GEQFaders, ARackOrMountChangeWhileAskingRejectsTheQuestion)
{
    // Two ways to take the ground from under the question: the editor moves to another rack, or
    // rack 3 gets another type of module.
    const std::function<void(GEQIEditorExtensions*)> changes[] = {
        [](GEQIEditorExtensions* w) { w->setChannel(5); },
        [this](GEQIEditorExtensions*) {
            // The mount goes straight into the model here, from within the answerer while the box
            // is still open.
            api()->MAPI_setValue(kRackMount, 0, 3, 2, api()->MAPI_allChangeMarks(nullptr), 1);
        },
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto& change = changes[round];
        consoleSets(kRackMount, 0, 3, 1);
        GEQIEditorExtensions* w = editor(5);
        w->setChannel(3);
        waitForRebinding(w, 2);
        consoleSets(kGEQ, 9, 3, 45);
        BoxAnswerer answerer([&](QMessageBox* box) {
            change(w);
            // Should the change not withdraw the question, No ends it.
            QTimer::singleShot(5000, box, [box] { box->button(QMessageBox::No)->click(); });
        });
        // Tells a withdrawn question from one ended by the 5000 ms fallback: in both cases click()
        // returns and the flag stays 0, but only a withdrawal is quick.
        QElapsedTimer asked;
        asked.start();
        w->eqflat->click();
        EXPECT_EQ(answerer.shown, 1);
        EXPECT_LT(asked.elapsed(), 5000) << "withdrawn";
        EXPECT_EQ(modelValue(kGEQ, kGEQFlatL, 3), 0);
        // A new mount resets the rack's GEQ in the model; a rack change leaves it.
        if (round == 0) {
            EXPECT_EQ(gain(3, 1), 45) << "not flattened";
        }
    }
}

// ---- names of the patched channels

TEST_F(GEQTest, PatchedChannelsAreNamedAndOtherEntriesHideTheName)
{
    const auto [names, short1] = resolve("kNameInputChannel/kNameShort1");
    // Four ASCII characters are packed into one value, the first in the highest byte: 0x49 is I,
    // 0x4E is N, 0x31 is 1 and 0x32 is 2.
    consoleSets(names, short1, 11, 0x494E3132); // "IN12"
    const auto [mixNames, mixShort1] = resolve("kNameMixModule/kNameShort1");
    consoleSets(mixNames, mixShort1, 3, 0x4D495834); // "MIX4"
    GEQIEditorExtensions* w = editor(GEQAddOn::kFreeEditor);
    // The same channel has different raw values in the two menus. Input channel 11, counted from
    // 0, is 90 in the input menu and 12 in the output menu; mix 3 is 130 and 108. 28 and 140 are
    // entries without a name.
    const struct {
        CPopup* menu;
        QLineEdit* field;
        int raw;
        const char* name;
    } rows[] = { { w->inputMenu, w->inputName, 90, "IN12" },
        { w->inputMenu, w->inputName, 130, "MIX4" }, { w->inputMenu, w->inputName, 28, nullptr },
        { w->outputMenu, w->outputName, 12, "IN12" }, { w->outputMenu, w->outputName, 108, "MIX4" },
        { w->outputMenu, w->outputName, 140, nullptr } };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.raw);
        r.menu->setRawSelection(r.raw);
        if (!r.name) {
            EXPECT_TRUE(r.field->isHidden());
            continue;
        }
        EXPECT_FALSE(r.field->isHidden());
        // The text arrives later than the field is shown, so it is polled. Just the first four
        // characters were set, hence the comparison of the start.
        EXPECT_TRUE(waitUntil([&] { return r.field->text().startsWith(r.name); }))
            << r.field->text().toStdString();
    }
}

TEST_F(GEQTest, PatchListsFollowTheFrame)
{
    for (bool is48 : { true, false }) {
        SCOPED_TRACE(is48);
        setFrame(is48);
        // The editor is opened after the frame is set, so its lists are filled for that frame.
        GEQIEditorExtensions* w = editor(1);
        auto raws = [](CPopup* p) {
            QList<int> r;
            for (const CPopup::Entry& e : p->entries())
                r << e.raw;
            return r;
        };
        const QList<int> in = raws(w->inputMenu);
        const QList<int> out = raws(w->outputMenu);
        // An empty list would pass all the checks for absent values below.
        ASSERT_FALSE(in.isEmpty());
        ASSERT_FALSE(out.isEmpty());
        for (int raw : { 1, 78, 154, 182 })
            EXPECT_FALSE(in.contains(raw)) << raw;
        EXPECT_TRUE(in.contains(79));
        // The channels begin at raw 79, and 79 + 32 = 111 is the first that a 32-channel frame
        // lacks; 126 is the last of those 16. From 127 on, the entries do not depend on the frame.
        // In the output list the same bounds are 57, 89, 104 and 105.
        EXPECT_EQ(in.contains(111), is48);
        EXPECT_EQ(in.contains(126), is48);
        EXPECT_TRUE(in.contains(127));
        for (int raw : { 1, 56 })
            EXPECT_FALSE(out.contains(raw)) << raw;
        EXPECT_TRUE(out.contains(57));
        EXPECT_EQ(out.contains(89), is48);
        EXPECT_EQ(out.contains(104), is48);
        EXPECT_TRUE(out.contains(105));
    }
}

// ---- keys

TEST_F(GEQFaders, KeysAnswerNoToTheFlatQuestion)
{
    GEQIEditorExtensions* w = onRack(0);
    consoleSets(kGEQ, 9, 0, 30);
    // Return takes the default button and Escape the escape button, and both of them are No.
    for (int key : { Qt::Key_Return, Qt::Key_Escape }) {
        SCOPED_TRACE(key);
        BoxAnswerer answerer([key](QMessageBox* box) { press(box, key); });
        w->eqflat->click();
        EXPECT_EQ(answerer.shown, 1);
        // Nothing is expected to happen, so there is nothing to poll for; a wrong write gets a
        // moment to appear instead.
        processEventsFor(50);
        EXPECT_EQ(gain(0, 1), 30);
        EXPECT_FALSE(w->eqflat->isOn());
    }
}

TEST_F(GEQFaders, KeysMoveAClickedFaderAndAValueFieldTakesAGain)
{
    GEQIEditorExtensions* w = onRack(0);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    CFader* fader = w->bandFader(16);
    const struct {
        int key;
        int gain;
    } keys[] = { // the model takes gains in steps of 0.5 dB { Qt::Key_Up, 5 }, { Qt::Key_Down, -5
                 // }, { Qt::Key_PageUp, 30 },
        { Qt::Key_PageDown, -30 }, { Qt::Key_Home, -150 }, { Qt::Key_End, 150 }
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        // Parameter 9 + 15 is band 16. Starting from 0 for each key makes the expected gains
        // absolute: Page Down gives -30, while Home and End go to the ends, -150 and 150.
        consoleSets(kGEQ, 9 + 15, 0, 0);
        // The click below aims at the thumb, whose place depends on the value, so the fader must
        // show 0 first.
        ASSERT_TRUE(waitUntil([&] { return fader->value() == 0; }));
        // A click on the thumb gives the focus without moving it.
        QTest::mouseClick(
            fader, Qt::LeftButton, {}, QPoint(fader->width() / 2, fader->thumbTop() + 2));
        ASSERT_TRUE(fader->hasFocus());
        QTest::keyClick(fader, Qt::Key(k.key));
        EXPECT_TRUE(waitUntil([&] { return gain(0, 16) == k.gain; })) << gain(0, 16);
    }

    CLabelDisplay* field = w->bandValue(20);
    field->beginEdit();
    // The line edit is looked up after beginEdit(), since it is wanted only while the field is
    // being edited.
    auto* edit = field->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // With everything selected the typed text replaces the old gain instead of being added to it;
    // -3.5 dB is stored as -35.
    edit->selectAll();
    QTest::keyClicks(edit, "-3.5");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return gain(0, 20) == -35; })) << gain(0, 20);
}

TEST_F(GEQTest, KeysStopANameAtEightCharacters)
{
    GEQIEditorExtensions* w = editor(GEQAddOn::kFreeEditor);
    // Raw 90 is an input channel, which brings up the name field; a hidden field could not take
    // the focus.
    w->inputMenu->setRawSelection(90);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->inputName->setFocus();
    w->inputName->selectAll();
    // Nine keys are typed, and the ninth must be dropped.
    QTest::keyClicks(w->inputName, "ABCDEFGHI");
    EXPECT_EQ(w->inputName->text(), "ABCDEFGH");
}

} // namespace
} // namespace zt4r::test
