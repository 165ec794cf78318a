// The channel link editor over the real console model linked with the virtual console: its
// form on both frames, binding, the link map's choices and console changes, CLEAR ALL, the two
// masks and the model's link grouping behind them.
#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "ChannelLinkAddOn.h"
#include "ChannelLinkIEditorExtensions.h"
#include "FormChecks.h"
#include "GroupsTestSupport.h"
#include "StateDisplayWidget.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace zt4r::test;

namespace {

// Opens the editor on a model linked to the virtual console, then acts from one side and checks
// the other: a choice in a pop-up or a mask button must reach the model and the console, and a
// console change must show in the widgets. The form checks make their own window, while the other
// tests open one through the shared fixture. The undo tests at the end add an earlier fader edit
// before the choice, so they can tell which step an undo takes back.
const WindowFacts kFacts { "{4704273C-5D2D-41B6-981A-379606ECA298}", "ChannelLInk", "ChannelLink",
    "Channel Link", QSize(732, 550), "" };

// Takes a channel, not a map entry: channel 52 gives "34kGroupID_Input/kGroupID", which belongs to
// entry 50.
QString linkAddress(int channel)
{
    return QStringLiteral("%1kGroupID_Input/kGroupID")
        .arg(QString::number(channel, 16).rightJustified(2, QLatin1Char('0')).toUpper());
}

// Both masks exist once for the whole console, so their addresses carry channel code 00.
const QString kParameterMask = QStringLiteral("00kGroupSelectorMask/kSelectorMask");
const QString kSendMask = QStringLiteral("00kGroupSelectorMask/kMixMatrixSelectorMask");

class ChannelLinkTest : public GroupWindowTest<ChannelLinkAddOn, ChannelLinkIEditorExtensions> {
protected:
    // Indexed by map entry: 0 to 47 are the input channels, 48 to 51 the stereo inputs, whose
    // channels are 48, 50, 52 and 54.
    CPopup* popup(int entry) const { return m_window->popups().value(entry); }
    StateDisplayWidget* linkButton(int entry) const { return m_window->linkButtons().value(entry); }
};

// Built on GroupsConsole rather than the window fixture because expectSoundForm() makes and
// deletes the window itself.
class ChannelLinkFormChecks : public GroupsConsole, public ::testing::WithParamInterface<bool> { };

TEST_P(ChannelLinkFormChecks, FormIsSound)
{
    // The frame must be chosen before the window is made, as the form is checked against the
    // model's frame.
    setFrame(GetParam());
    expectSoundForm<ChannelLinkAddOn>(*api(), QStringLiteral(ZT4R_WINDOW_IMAGES), kFacts);
}

INSTANTIATE_TEST_SUITE_P(Frames, ChannelLinkFormChecks, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "On48" : "On32");
    });

TEST_F(ChannelLinkTest, PlugInOffersOneKindWithoutMenuEntry)
{
    expectOneKindWithoutMenuEntry<ChannelLinkAddOn>(kFacts);
}

TEST_F(ChannelLinkTest, BindingBuildsOneSetBoundToTheCurrentModel)
{
    open();
    // 48 input channels and 4 stereo inputs make 52 entries, each with one pop-up and one link
    // button.
    EXPECT_EQ(m_window->notifierCount(), 52);
    EXPECT_EQ(m_window->findChildren<CPopup*>().size(), 52);
    // Binding the same model a second time must not add a second set of widgets or notifiers.
    m_window->setMemAPI(api());
    EXPECT_EQ(m_window->notifierCount(), 52);
    EXPECT_EQ(m_window->findChildren<CPopup*>().size(), 52);
    EXPECT_EQ(m_window->findChildren<StateDisplayWidget*>().size(), 52);
    {
        // This model lives only to the end of the block, so the window is bound back to the
        // fixture's model before the block closes.
        ModelHolder other;
        other.xtnd()->MAPI_setModelVariant(true);
        m_window->setMemAPI(other.api());
        EXPECT_EQ(m_window->notifierCount(), 52);
        EXPECT_EQ(m_window->findChildren<CPopup*>().size(), 52);
        EXPECT_EQ(m_window->findChildren<StateDisplayWidget*>().size(), 52);
        // The window owns two notifiers that notifierCount() does not include, so the search finds
        // 54.
        EXPECT_EQ(m_window->findChildren<CSimpleNotifier*>().size(), 52 + 2);
        // A choice on a new pop-up writes the new model, not the old one.
        popup(3)->setSelection(5);
        EXPECT_EQ(value(linkAddress(3)), 0);
        IMemAPI::TSingleBaseAddress a {};
        // The address is resolved on the fixture's model and used on the other one, which works
        // because both are set to the 48-channel frame.
        ASSERT_TRUE(resolve(linkAddress(3), a));
        EXPECT_EQ(other.api()->MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr), 5);
        m_window->setMemAPI(api());
    }
    EXPECT_EQ(m_window->findChildren<CSimpleNotifier*>().size(), 52 + 2);
    // Shows that the rebuilt pop-ups write the first model again after the other one is gone.
    popup(3)->setSelection(2);
    EXPECT_EQ(value(linkAddress(3)), 2);
}

TEST_F(ChannelLinkTest, EntriesSitInFourRowsAndStereoInputsUseTheirLeftChannel)
{
    open();
    // Sixteen entries fill a row, so entry 16 starts the second row at the same x as entry 0, and
    // entry 48 starts the fourth.
    EXPECT_EQ(linkButton(0)->pos(), QPoint(13, 53));
    EXPECT_EQ(linkButton(4)->pos(), QPoint(179, 53));
    EXPECT_EQ(linkButton(15)->pos(), QPoint(634, 53));
    EXPECT_EQ(linkButton(16)->pos(), QPoint(13, 97));
    EXPECT_EQ(linkButton(48)->pos(), QPoint(13, 199));
    EXPECT_EQ(linkButton(51)->pos(), QPoint(136, 199));
    // The pop-up is a one-pixel anchor 14 pixels below its link button: 199 + 14 = 213.
    EXPECT_EQ(popup(51)->geometry(), QRect(136, 213, 1, 1));
    EXPECT_EQ(ChannelLinkIEditorExtensions::channelOf(47), 47);
    // Stereo entries step by two channels: 48 + 2 * (49 - 48) = 50, and entry 51 gives 54.
    EXPECT_EQ(ChannelLinkIEditorExtensions::channelOf(49), 50);
    EXPECT_EQ(ChannelLinkIEditorExtensions::channelOf(51), 54);
    // NONE at index 0 and the letters A to Z make 27 entries, so index 26 is Z.
    EXPECT_EQ(popup(0)->entries().size(), 27);
    EXPECT_EQ(popup(0)->entryText(26), "Z");
}

TEST_F(ChannelLinkTest, StereoNoneWritesItsOwnValueAndShowsNone)
{
    open();
    popup(50)->setSelection(3);
    EXPECT_EQ(value(linkAddress(52)), 3);
    EXPECT_EQ(linkButton(50)->state(), 3);
    popup(50)->setSelection(0);
    // Each stereo input has its own value for "not linked", 27 plus its position: entry 50 is the
    // third, so NONE writes 27 + 2 = 29 rather than 0.
    EXPECT_EQ(value(linkAddress(52)), 29);
    // The model has the value at once, but the console gets it over the link, so its side is
    // waited for.
    EXPECT_TRUE(waitUntil([&] { return consoleValue(linkAddress(52)) == 29; }));
    EXPECT_EQ(value(linkAddress(53)), 29) << "the model keeps the right channel with the left";

    setFromConsole(linkAddress(52), 4);
    EXPECT_EQ(popup(50)->currentSelection(), 4);
    // The same mapping backwards: 29 selects index 0 in the pop-up, while the link button keeps
    // the raw 29 as its state.
    setFromConsole(linkAddress(52), 29);
    EXPECT_EQ(popup(50)->currentSelection(), 0);
    EXPECT_EQ(popup(50)->entryText(popup(50)->currentSelection()), "NONE");
    EXPECT_EQ(linkButton(50)->state(), 29);
    // An input channel's group from the console.
    setFromConsole(linkAddress(7), 26);
    EXPECT_EQ(popup(7)->entryText(popup(7)->currentSelection()), "Z");
    EXPECT_EQ(linkButton(7)->state(), 26);
}

TEST_F(ChannelLinkTest, ClearAllUnlinksEveryChannelWithoutAQuestion)
{
    open();
    popup(0)->setSelection(1);
    popup(1)->setSelection(1);
    popup(48)->setSelection(2);
    ASSERT_EQ(value(linkAddress(0)), 1);
    ASSERT_EQ(value(linkAddress(48)), 2);
    // The values are read straight after the click with no box answered in between, so a
    // confirmation question would break this test.
    m_window->clear_all_btn->click();
    for (int e = 0; e < 48; ++e)
        EXPECT_EQ(value(linkAddress(e)), 0) << e;
    // Addresses go by channel (48, 50, 52, 54) and pop-ups by entry (48 to 51). The unlinked
    // values are 27, 28, 29 and 30.
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(value(linkAddress(48 + 2 * s)), 27 + s) << s;
        EXPECT_EQ(popup(48 + s)->currentSelection(), 0);
    }
    EXPECT_TRUE(waitUntil([&] { return consoleValue(linkAddress(0)) == 0; }));
    EXPECT_TRUE(waitUntil([&] { return consoleValue(linkAddress(48)) == 27; }));
    EXPECT_EQ(linkButton(0)->state(), 0);
}

TEST_F(ChannelLinkTest, MaskButtonsWriteTheirBitAndKeepTheModelsOthers)
{
    open();
    // Starting the send mask from 0 makes the exact comparisons below depend on the clicked
    // buttons alone.
    setFromConsole(kSendMask, 0);
    setFromConsole(kParameterMask, 0x21); // head amp and fader
    EXPECT_TRUE(m_window->ha_btn->isOn());
    EXPECT_TRUE(m_window->fader_btn->isOn());
    EXPECT_FALSE(m_window->eq_btn->isOn());
    m_window->eq_btn->click();
    EXPECT_TRUE(m_window->eq_btn->isOn());
    // The EQ button adds its bit 0x08 to the console's 0x21, giving 0x29. A write of the button's
    // bit alone would lose head amp and fader.
    EXPECT_EQ(value(kParameterMask), 0x29);
    m_window->ha_btn->click();
    // Clicking a lit button clears its bit: 0x29 without 0x01 is 0x28.
    EXPECT_EQ(value(kParameterMask), 0x28);
    m_window->matrix1_btn->click();
    EXPECT_EQ(value(kSendMask), 1 << 20);
    m_window->mix_on__btn->click();
    // The second click adds bit 1 and must leave bit 20 from the matrix button in place.
    EXPECT_EQ(value(kSendMask), (1 << 20) | 2);
    EXPECT_TRUE(waitUntil([&] { return consoleValue(kSendMask) == ((1 << 20) | 2); }));
    // Out of range: ignored.
    m_window->clickLinkParam1Btn(6);
    m_window->clickLinkParam2Btn(28);
    EXPECT_EQ(value(kParameterMask), 0x28);
    EXPECT_EQ(value(kSendMask), (1 << 20) | 2);
}

TEST_F(ChannelLinkTest, AMaskFromTheConsoleSetsTheButtonsAndWritesNothing)
{
    open();
    settle();
    // Counted after settling, so the traffic caused by binding the window is not taken for an
    // answer to the mask.
    const int before = m_console.receivedCount();
    setFromConsole(kSendMask, (1 << 20) | (1 << 4) | 1);
    EXPECT_TRUE(m_window->matrix1_btn->isOn());
    EXPECT_TRUE(m_window->mix1_btn->isOn());
    EXPECT_TRUE(m_window->mix_send__btn->isOn());
    EXPECT_FALSE(m_window->mix2_btn->isOn());
    setFromConsole(kParameterMask, 0x10);
    EXPECT_TRUE(m_window->chon_btn->isOn());
    EXPECT_FALSE(m_window->ha_btn->isOn());
    // A write back would reach the console with a delay, so the count is compared after giving it
    // time to arrive.
    processEventsFor(50);
    EXPECT_EQ(m_console.receivedCount(), before);
}

// Channels 1 and 2 in group A with the fader linked: moving fader 1 moves fader 2.
TEST_F(ChannelLinkTest, LinkedFadersMoveTogether)
{
    open();
    popup(0)->setSelection(1);
    popup(1)->setSelection(1);
    // A click toggles the button, so clicking one that is already on would unlink the fader.
    if (!m_window->fader_btn->isOn())
        m_window->fader_btn->click();
    ASSERT_EQ(value(kParameterMask) & 0x20, 0x20);
    // The fader is moved through a notifier, as an edit made in the editor. setFromConsole() would
    // report it as a change the console has already made.
    CSimpleNotifier* fader = CSimpleNotifier::Create(
        *api(), m_window, QStringLiteral("00kInputFader/kFader"), 0, SLOT(update()));
    fader->setValue(700);
    EXPECT_EQ(value(QStringLiteral("00kInputFader/kFader")), 700);
    EXPECT_EQ(value(QStringLiteral("01kInputFader/kFader")), 700);
    EXPECT_EQ(value(QStringLiteral("02kInputFader/kFader")), 0) << "not in the group";
    // The console links its channels itself: it gets the move of fader 1 with the group and
    // mask behind it (the model does not send the linked channel's copy).
    EXPECT_TRUE(waitUntil([&] {
        return consoleValue(QStringLiteral("00kInputFader/kFader")) == 700
            && consoleValue(linkAddress(1)) == 1 && (consoleValue(kParameterMask) & 0x20) == 0x20;
    }));
}

TEST_F(ChannelLinkTest, On32ChannelsLettersEndAtRAndChannels33To48AreHidden)
{
    open(false);
    // On this frame the list holds NONE and A to R, 19 entries, so index 18 is R.
    ASSERT_EQ(popup(0)->entries().size(), 19);
    EXPECT_EQ(popup(0)->entryText(18), "R");
    for (int e = 32; e < 48; ++e) {
        // isHidden() is asked because the window itself is never shown here: isVisible() would be
        // false for every button, hidden or not.
        EXPECT_TRUE(linkButton(e)->isHidden()) << e;
        EXPECT_TRUE(popup(e)->isHidden()) << e;
    }
    EXPECT_FALSE(linkButton(31)->isHidden());
    EXPECT_FALSE(linkButton(48)->isHidden());
    EXPECT_EQ(linkButton(48)->y(), 199) << "the stereo inputs stay in the fourth row";
    // A group past R from the console shows no letter.
    setFromConsole(linkAddress(4), 20);
    // Value 20 lies past the last index 18, so nothing is selected. The check after it makes sure
    // the missing selection does not change the model's value.
    EXPECT_EQ(popup(4)->currentSelection(), -1);
    EXPECT_EQ(value(linkAddress(4)), 20) << "nothing written back";
    setFromConsole(linkAddress(4), 18);
    EXPECT_EQ(popup(4)->entryText(popup(4)->currentSelection()), "R");
}

TEST_F(ChannelLinkTest, APopUpTakesArrowsEnterAndEscape)
{
    open();
    m_window->show();
    // The list opens as a window of its own and takes keys, so the editor must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    QTest::mouseClick(linkButton(2), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return popup(2)->openList() != nullptr; }));
    CPopupList* list = popup(2)->openList();
    const int start = list->cursor();
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_NE(list->cursor(), start);
    // The text is taken before Return, because the list closes on it and its cursor can no longer
    // be asked.
    const QString chosen = popup(2)->entryText(list->cursor());
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return popup(2)->openList() == nullptr; }));
    // For an input channel the stored value equals the list index, so it can be looked up as an
    // entry. A stereo input's NONE would not work this way.
    EXPECT_EQ(popup(2)->entryText(value(linkAddress(2))), chosen);
    const int written = value(linkAddress(2));

    QTest::mouseClick(linkButton(2), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return popup(2)->openList() != nullptr; }));
    // The cursor is moved first so that Escape has a different choice to discard.
    QTest::keyClick(popup(2)->openList(), Qt::Key_Down);
    QTest::keyClick(popup(2)->openList(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return popup(2)->openList() == nullptr; }));
    EXPECT_EQ(value(linkAddress(2)), written);
}

TEST_F(ChannelLinkTest, Screenshots)
{
    for (const bool is48 : { true, false }) {
        open(is48);
        popup(0)->setSelection(1);
        popup(1)->setSelection(1);
        // The last letter of each frame: Z is 26 on 48 channels, R is 18 on 32.
        popup(17)->setSelection(is48 ? 26 : 18);
        popup(48)->setSelection(2);
        // 0x29 lights head amp, EQ and fader: 0x01 + 0x08 + 0x20.
        setFromConsole(kParameterMask, 0x29);
        setFromConsole(kSendMask, (1 << 20) | (1 << 4) | 3);
        saveScreenshot(m_window, QStringLiteral("channelLink_%1_groups").arg(is48 ? "48" : "32"));
        if (is48) {
            QTest::mouseClick(linkButton(5), Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(waitUntil([&] { return popup(5)->openList() != nullptr; }));
            processEventsFor(50);
            // The open list is a window of its own: the shot shows the window with it on top.
            QPixmap shot = m_window->grab();
            QPainter painter(&shot);
            CPopupList* list = popup(5)->openList();
            // The list's corner goes through global coordinates into the window's own, which puts
            // it in the picture where it appears on screen.
            painter.drawPixmap(
                m_window->mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->grab());
            painter.end();
            const QString scale = qApp->devicePixelRatio() > 1.5 ? "2x" : "1x";
            EXPECT_TRUE(shot.save(
                QStringLiteral(ZT4R_SCREENSHOT_DIR "/groups_channelLink_popup_%1.png").arg(scale)));
            // The list is closed before its window is deleted below.
            popup(5)->cancel();
        }
        // The next round's open() makes a new window and overwrites the pointer, so this one has
        // to go first. The QPointer becomes null, which the fixture's destructor can delete
        // harmlessly after the last round.
        delete m_window.data();
        m_console.clearReceived();
    }
}

// ---- undo of the choices

struct ChoiceKind {
    // Also becomes the suffix of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // The user's choice, with the mouse and the keys.
    std::function<void(ChannelLinkIEditorExtensions& window)> choose;
    QString changed; // the address the choice writes
};

// GoogleTest finds this by its name and argument type and prints the case's name on a failure
// instead of the struct's raw bytes.
void PrintTo(const ChoiceKind& c, std::ostream* os)
{
    *os << c.name;
}

// A letter two to the right of NONE in the pop-up of an entry, opened from its link button.
void chooseInMap(ChannelLinkIEditorExtensions& w, int entry)
{
    // A failed ASSERT in this helper returns from the helper, not from the test. The test notices
    // through its own check that the address has changed.
    QTest::mouseClick(w.linkButtons().value(entry), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return w.popups().value(entry)->openList() != nullptr; }));
    CPopupList* list = w.popups().value(entry)->openList();
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return w.popups().value(entry)->openList() == nullptr; }));
}

// Must stay below the two mask constants: objects in one file are initialised in order of
// definition, and an entry built earlier would copy a string not yet constructed.
const ChoiceKind kChoiceKinds[] = {
    { "InputChannelGroup", [](ChannelLinkIEditorExtensions& w) { chooseInMap(w, 5); },
        linkAddress(5) },
    { "StereoInputGroup", [](ChannelLinkIEditorExtensions& w) { chooseInMap(w, 49); },
        linkAddress(50) },
    { "ParameterButton",
        [](ChannelLinkIEditorExtensions& w) { QTest::mouseClick(w.eq_btn, Qt::LeftButton); },
        kParameterMask },
    { "SendButton",
        [](ChannelLinkIEditorExtensions& w) { QTest::mouseClick(w.matrix1_btn, Qt::LeftButton); },
        kSendMask },
};

class ChannelLinkUndo : public ChannelLinkTest {
protected:
    // None of the choices in the table touches this channel's fader, so its value tells which undo
    // step was taken.
    static constexpr short kEarlierChannel = 7;

    // The console's values come first and the user's edit last, so that edit is the newest undo
    // step when a test makes its choice.
    void openShown()
    {
        open();
        // The stereo inputs unlinked as the console has them: each with its own value.
        for (int s = 0; s < 4; ++s)
            setFromConsole(linkAddress(48 + 2 * s), 27 + s);
        // An earlier edit of the user's: the step after the one a test looks at.
        makeEarlierEdit({ kInputFader, kFader, kEarlierChannel }, 100, 300);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    }
    int earlierFader() const
    {
        return api()->MAPI_getValue(kInputFader, kFader, kEarlierChannel, 0, nullptr);
    }
};

class ChannelLinkChoices : public ChannelLinkUndo,
                           public ::testing::WithParamInterface<ChoiceKind> { };

// A group chosen in the map and a LINK PARAMETER button are one undo step each: one undo
// takes the choice back, on the console too, and the earlier edit is the step after it.
TEST_P(ChannelLinkChoices, OneUndoTakesBackTheChoice)
{
    const ChoiceKind& c = GetParam();
    openShown();
    // Not zero in every case: the stereo choice uses channel 50, which openShown() sets to 28, and
    // the undo has to bring back that 28.
    const int before = value(c.changed);
    c.choose(*m_window);
    ASSERT_NE(value(c.changed), before) << "the choice is written";
    // The console's answers to the choice come in before the undo, so that none of them overwrites
    // the value it restores.
    settle();

    ASSERT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(value(c.changed), before);
    EXPECT_TRUE(waitUntil([&] { return consoleValue(c.changed) == before; }));
    EXPECT_EQ(earlierFader(), 300) << "the earlier edit is the next step";
    // The second undo must reach the earlier edit and move its fader from 300 back to 100. If the
    // choice had made two steps, the fader would have failed the check after this call.
    ASSERT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(earlierFader(), 100);
}

INSTANTIATE_TEST_SUITE_P(Table, ChannelLinkChoices, ::testing::ValuesIn(kChoiceKinds),
    [](const auto& info) { return std::string(info.param.name); });

// CLEAR ALL makes no undo step: the undo after it takes back the edit before it.
TEST_F(ChannelLinkUndo, ClearAllIsNoUndoStep)
{
    openShown();
    // The groups come in as console changes, so the fader edit from openShown() remains the user's
    // last step.
    setFromConsole(linkAddress(0), 1);
    setFromConsole(linkAddress(48), 2);
    QTest::mouseClick(m_window->clear_all_btn, Qt::LeftButton);
    ASSERT_EQ(value(linkAddress(0)), 0);
    ASSERT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    // Had CLEAR ALL made a step, this undo would have brought the groups back and left the fader
    // at 300.
    EXPECT_EQ(earlierFader(), 100);
    EXPECT_EQ(value(linkAddress(0)), 0);
    EXPECT_EQ(value(linkAddress(48)), 27);
}

} // namespace
