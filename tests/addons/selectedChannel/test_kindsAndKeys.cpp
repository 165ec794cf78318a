// The window's channel list and patch questions from the keyboard, the channel lists of both
// frames, and what a window keeps in a saved layout; over the real model and the virtual
// console, in the host's setting.
#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "ChannelWindowTest.h"
#include "mem_desc_names.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace zt4r::test {
namespace {

// The window shown, on its frame, at a channel.
class SelectedChannelKeys : public ChannelWindowTest {
protected:
    void showAt(bool is48, int channel)
    {
        setFrame(is48);
        bindAndSettle();
        showWindow();
        showChannel(channel);
    }
    // Opens a pop-up's list as a click on it does.
    bool open(CPopup* popup)
    {
        QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, centreIn(popup, &window()));
        return waitUntil([&] { return popup->openList() != nullptr; });
    }
    void press(CPopup* popup, std::initializer_list<Qt::Key> keys)
    {
        for (Qt::Key key : keys) {
            ASSERT_NE(popup->openList(), nullptr) << "key " << key;
            QTest::keyClick(popup->openList(), key);
        }
    }
};

TEST_F(SelectedChannelKeys, TheChannelListShowsTheChannelTheWindowStartsOn)
{
    consoleSelects(72);
    m_console.clearReceived();
    bindAndSettle();
    EXPECT_EQ(shown(), 72);
    EXPECT_EQ(window().channelSelectPopup->currentRawSelection(), 72);
    EXPECT_TRUE(awaitChanges(1).empty()); // showing it selects nothing on the console
}

struct ListKeysRow {
    const char* name;
    bool is48;
    int from;
    std::vector<Qt::Key> keys;
    int to;
};

class SelectedChannelListKeys : public ::testing::WithParamInterface<ListKeysRow>,
                                public SelectedChannelKeys { };

// Arrows move through the blocks of the list (eight to a row), Enter picks, and the console
// follows; Esc closes the list and picks nothing.
TEST_P(SelectedChannelListKeys, ArrowsAndEnterPickAChannelEscClosesTheList)
{
    const ListKeysRow& row = GetParam();
    showAt(row.is48, row.from);
    CPopup* list = window().channelSelectPopup;
    ASSERT_TRUE(open(list));
    press(list, { Qt::Key_Down, Qt::Key_Escape });
    EXPECT_TRUE(waitUntil([&] { return list->openList() == nullptr; }));
    processEventsFor(50);
    EXPECT_EQ(shown(), row.from);
    EXPECT_EQ(list->currentRawSelection(), row.from);

    ASSERT_TRUE(open(list));
    for (Qt::Key key : row.keys)
        press(list, { key });
    press(list, { Qt::Key_Return });
    EXPECT_TRUE(waitUntil([&] { return list->openList() == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return shown() == row.to && window().pendingChannelChanges == 0; }))
        << shown();
    EXPECT_EQ(boundIndex(), row.to);
    EXPECT_TRUE(waitUntil([&] { return consoleSelection() == row.to; })) << consoleSelection();
}

const ListKeysRow kListKeys[] = {
    // MATRIX1 -> the mixes' second row, their first, two to the right: MIX 3.
    { "Matrix1ToMix3_48", true, 72, { Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Right }, 58 },
    { "Matrix1ToMix3_32", false, 72, { Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Right }, 58 },
    // On a 32-channel frame CH32 and STIN1L are neighbours, as their rows are.
    { "Ch32ToStin1L_32", false, 31, { Qt::Key_Right }, 48 },
    { "Ch32ToCh33_48", true, 31, { Qt::Key_Right }, 32 },
    { "Ch25ToStin1L_32", false, 24, { Qt::Key_Down }, 48 },
    { "MonoHomeIsCh1", true, 82, { Qt::Key_Home }, 0 },
    { "Ch1EndIsMono_32", false, 0, { Qt::Key_End }, 82 },
};

INSTANTIATE_TEST_SUITE_P(Rows, SelectedChannelListKeys, ::testing::ValuesIn(kListKeys),
    [](const ::testing::TestParamInfo<ListKeysRow>& info) { return testName(info.param.name); });

// The channel list of each frame: a 32-channel frame lists no input channel 33 to 48 and no
// input patch from IN33 to IN48, and starts the stereo inputs' block after CH32.
class SelectedChannelFrameLists : public ::testing::WithParamInterface<bool>,
                                  public SelectedChannelKeys { };

TEST_P(SelectedChannelFrameLists, FitTheFrame)
{
    const bool is48 = GetParam();
    showAt(is48, 3);
    CPopup* list = window().channelSelectPopup;
    EXPECT_EQ(list->entries().size(), is48 ? 83 : 67);
    for (int raw : { 32, 40, 47 })
        EXPECT_EQ(list->positionOfRaw(raw) >= 0, is48) << raw;
    EXPECT_EQ(list->entryText(list->positionOfRaw(48)), QStringLiteral("STIN1L"));
    CPopup* inPatch = window().csInPatchPopup;
    for (int raw : { 33, 48 })
        EXPECT_EQ(inPatch->positionOfRaw(raw) >= 0, is48) << raw;
    EXPECT_GE(inPatch->positionOfRaw(32), 0);
    EXPECT_GE(inPatch->positionOfRaw(49), 0);

    ASSERT_TRUE(open(list));
    const CPopupList* cells = list->openList();
    // Each block starts a row of its own: STIN1L under the last row of input channels, a
    // block's gap further down than one row is from the next.
    const QRect lastInputRow = cells->cellRect(list->positionOfRaw(is48 ? 40 : 24));
    const QRect stin1L = cells->cellRect(list->positionOfRaw(48));
    const QRect mix1 = cells->cellRect(list->positionOfRaw(56));
    const QRect mix9 = cells->cellRect(list->positionOfRaw(64));
    EXPECT_EQ(cells->cellRect(list->positionOfRaw(is48 ? 47 : 31)).top(), lastInputRow.top());
    EXPECT_EQ(stin1L.left(), lastInputRow.left());
    EXPECT_GT(stin1L.top() - lastInputRow.top(), mix9.top() - mix1.top());
    list->cancel();
}

INSTANTIATE_TEST_SUITE_P(Frames, SelectedChannelFrameLists, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "Frame48" : "Frame32");
    });

// "Change patch?" from the keyboard: Enter and Esc answer No and nothing is patched; the Yes
// key patches MIX 1 to OMNI 2.
struct QuestionKeyRow {
    const char* name;
    Qt::Key key;
    bool patched;
};

class SelectedChannelQuestionKeys : public ::testing::WithParamInterface<QuestionKeyRow>,
                                    public SelectedChannelKeys { };

TEST_P(SelectedChannelQuestionKeys, OnlyTheYesKeyPatches)
{
    m_prefs.set(5, 1);
    showAt(true, 56);
    CPopup* ports = window().csOutPatchPopup;
    ASSERT_FALSE(ports->isHidden());
    ASSERT_EQ(ports->currentRawSelection(), 0);

    QString asked;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !asked.isEmpty())
            return;
        asked = box->text();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, GetParam().key);
    });
    answer.start();
    ASSERT_TRUE(open(ports));
    press(ports, { Qt::Key_Right, Qt::Key_Right, Qt::Key_Return }); // NONE, OMNI 1, OMNI 2
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    answer.stop();
    EXPECT_EQ(asked,
        QStringLiteral(
            "Change patch?\n[MIX 1] : NONE -> OMNI 2\n\nYes to cancel the current MIX 1 output "
            "patches."));
    const int expected = GetParam().patched ? 1 : 0; // MIX 1 is output-patch source 1
    EXPECT_TRUE(
        waitUntil([&] { return m_console.value(kPatchOutOmniOutSrc, kOmniOut, 1) == expected; }));
    processEventsFor(100);
    for (short port = 0; port < 16; ++port)
        EXPECT_EQ(api()->MAPI_getValue(kPatchOutOmniOutSrc, kOmniOut, port, 0, nullptr),
            port == 1 ? expected : 0)
            << port;
    EXPECT_EQ(ports->currentRawSelection(), GetParam().patched ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, SelectedChannelQuestionKeys,
    ::testing::Values(QuestionKeyRow { "Enter", Qt::Key_Return, false },
        QuestionKeyRow { "Escape", Qt::Key_Escape, false },
        QuestionKeyRow { "Yes", Qt::Key_Y, true }),
    [](const ::testing::TestParamInfo<QuestionKeyRow>& info) { return testName(info.param.name); });

// The main window follows the console and keeps nothing in a layout.
TEST_F(SelectedChannelKeys, AMainWindowSavesAndRestoresNoChannel)
{
    bindAndSettle();
    showChannel(60);
    QVariant data;
    EXPECT_EQ(window().savePrivateData(data), 0);
    EXPECT_FALSE(data.isValid());
    EXPECT_EQ(window().loadPrivateData(QVariant(5)), 0);
    processEventsFor(50);
    EXPECT_EQ(shown(), 60);
    EXPECT_EQ(consoleSelection(), 60);
}

class SelectedChannelLayoutLocked : public ChannelWindowTest {
protected:
    SelectedChannelLayoutLocked()
        : ChannelWindowTest(selectedChannelAddOn::kAdditionalView)
    {
    }
};

// A layout from elsewhere may hold any value: one that names no channel changes nothing.
TEST_F(SelectedChannelLayoutLocked, AForeignValueInALayoutKeepsTheChannel)
{
    bindAndSettle();
    const std::pair<QVariant, int> rows[] = {
        { QVariant(70), 70 },
        { QVariant(500), 70 },
        { QVariant(83), 70 },
        { QVariant(QStringLiteral("MIX 3")), 70 },
        { QVariant(QStringLiteral("58")), 58 },
        { QVariant(), 0 },
    };
    for (const auto& [data, channel] : rows) {
        EXPECT_EQ(window().loadPrivateData(data), 0);
        ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
        EXPECT_EQ(shown(), channel) << data.toString().toStdString();
        EXPECT_EQ(boundIndex(), channel) << data.toString().toStdString();
    }
    window().setProperty("channel", 90);
    processEventsFor(50);
    EXPECT_EQ(window().property("channel").toInt(), 0);
}

} // namespace
} // namespace zt4r::test
