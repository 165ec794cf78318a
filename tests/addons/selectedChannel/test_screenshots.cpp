// Pictures of the window for a person to look at (build/screenshots/), at the scale the run
// has (QT_SCALE_FACTOR): unbound, bound at one channel of each kind, and a locked window; and
// the send cells, whose numbers show and whose on and pre buttons take clicks on their
// pictures.
#include "ChannelWindowTest.h"

#include "CDial.h"
#include "CFader.h"
#include "CLabelDisplay.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QSet>
#include <QTest>

using namespace zt4r::test;

namespace {

class SelectedChannelScreens : public ChannelWindowTest { };

TEST_F(SelectedChannelScreens, UnboundAndAtEachKind)
{
    showWindow();
    shoot(window(), "unbound");
    bindAndSettle();
    const struct {
        int index;
        const char* name;
    } kinds[] = { { 0, "ch1" }, { 48, "stin1l" }, { 56, "mix1" }, { 72, "matrix1" }, { 80, "stl" },
        { 82, "mono" } };
    for (const auto& k : kinds) {
        showChannel(k.index);
        shoot(window(), QStringLiteral("bound_%1").arg(QLatin1String(k.name)));
    }
}

// The head-amp gain and +48V show for a channel patched to a local input and go for one patched
// to a slot input without a head-amp unit.
TEST_F(SelectedChannelScreens, HeadAmpOfALocalInputShownOfASlotHidden)
{
    api()->MAPI_setValue(kPatchInInput, kPatchIn, 0, 1, 2047, 1); // IN 1 into CH 1
    api()->MAPI_setValue(kPatchInInput, kPatchIn, 1, 57, 2047, 1); // SLOT1-1 into CH 2
    bindAndSettle();
    showWindow();
    showChannel(0);
    ASSERT_TRUE(waitUntil([&] { return window().HAGroup->isVisible(); }));
    processEventsFor(50);
    shoot(window(), "headamp_local_input");
    showChannel(1);
    ASSERT_TRUE(waitUntil([&] { return window().HAGroup->isHidden(); }));
    processEventsFor(50);
    shoot(window(), "headamp_slot_input");
}

// Band 4 as a low-pass filter: its Q group goes and its gain dial switches the filter.
TEST_F(SelectedChannelScreens, BandFourAsLowPass)
{
    bindAndSettle();
    showWindow();
    showChannel(0);
    m_console.sendParameterChange(kInputEQ, kEQ4Type, 0, 2);
    m_console.sendParameterChange(kInputEQ, kEQ4LPFOn, 0, 1);
    ASSERT_TRUE(waitUntil([&] {
        return window().eq4_Group->isHidden() && window().eqG_4->altAddressMode()
            && api()->MAPI_getValue(kInputEQ, kEQ4LPFOn, 0, 0, nullptr) == 1;
    }));
    processEventsFor(50);
    shoot(window(), "band4_lpf");
}

// A 32-channel frame with the channel list open: no input channel 33 to 48, and the stereo
// inputs in a block of their own after channel 32.
TEST_F(SelectedChannelScreens, ThirtyTwoChannelFrameWithTheChannelListOpen)
{
    setFrame(false);
    bindAndSettle();
    showWindow();
    showChannel(48);
    CPopup* list = window().channelSelectPopup;
    QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, centreIn(list, &window()));
    ASSERT_TRUE(waitUntil([&] { return list->openList() != nullptr; }));
    processEventsFor(50);
    EXPECT_LT(list->positionOfRaw(32), 0);
    EXPECT_EQ(list->openList()->cursor(), list->positionOfRaw(48));
    shoot(window(), "frame32_channel_list");
    QTest::keyClick(list->openList(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return list->openList() == nullptr; }));
}

// The fader at its bottom reads minus infinity, drawn with the infinity sign.
TEST_F(SelectedChannelScreens, FaderAtTheBottomShowsMinusInfinity)
{
    bind();
    showWindow();
    m_console.sendParameterChange(kInputFader, kFader, 0, 0);
    m_console.sendParameterChange(kInputFader, kFader, 0, 1);
    ASSERT_TRUE(waitUntil([&] { return window().stereoFader->value() == 1; }));
    m_console.sendParameterChange(kInputFader, kFader, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return window().stereoFader->value() == 0; }));
    const QString text = window().faderFaderDisplay->text();
    EXPECT_TRUE(text.contains(QChar(0x20AC)) || text.contains(QChar(0x221E))) << text.toStdString();
    shoot(window(), "fader_at_0");
}

class SelectedChannelLockedScreens : public SelectedChannelWindowTest {
protected:
    SelectedChannelLockedScreens()
        : SelectedChannelWindowTest(selectedChannelAddOn::kAdditionalView)
    {
    }
};

TEST_F(SelectedChannelLockedScreens, LockedWindow)
{
    bind();
    showWindow();
    EXPECT_EQ(window().windowTitle(), "Selected Channel [Locked]");
    shoot(window(), "locked");
}

// In every cell of the three grids the number shows and the on and pre buttons take a click
// on their pictures, through the window as a user's click comes.
TEST(SendCells, NumbersShowAndButtonsTakeClicksOnTheirPictures)
{
    selectedChannel form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    int cells = 0;
    for (const QList<QWidget*>* grid :
        { &form.mixSendWidgets, &form.matrixSendWidgets, &form.stMonoSendWidgets }) {
        // The matrix-send and the stereo/mono grid lie at one place and show one at a time.
        form.stMonoSendGroup->setVisible(grid == &form.stMonoSendWidgets);
        form.matrixSendGroup->setVisible(grid != &form.stMonoSendWidgets);
        for (QWidget* cell : *grid) {
            ++cells;
            const QString n = cell->objectName().section(QLatin1Char('_'), 1);
            QWidget* number
                = cell->findChildren<QFrame*>(QRegularExpression("DialNumber_")).value(0);
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(form.childAt(centreIn(number, &form)), number)
                << cell->objectName().toStdString();
            for (const char* name : { "onButton_", "preButton_" }) {
                auto* button = cell->findChild<COnOffButton*>(QLatin1String(name) + n);
                ASSERT_NE(button, nullptr);
                const QPoint at = centreIn(button, &form, button->pictureRect().center());
                EXPECT_EQ(form.childAt(at), button)
                    << cell->objectName().toStdString() << " " << name;
                const bool before = button->isOn();
                QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at);
                EXPECT_NE(button->isOn(), before)
                    << cell->objectName().toStdString() << " " << name;
            }
        }
    }
    EXPECT_EQ(cells, 27);
}

} // namespace
