// Buttons: clip values count from one, off state, clicks only on the picture, push buttons,
// Qt 3 setOn bound and unbound, selector buttons.
#include "WidgetTestSupport.h"

#include "COnOffButton.h"
#include "CSimpleNotifier.h"

#include <QSignalSpy>

namespace {

// Two clip values over one address. With clips 2 and 3 the buttons stand for parameter values 1
// and 2, which leaves 0 for neither of them lit, and offState says whether a click may go there.
// With clips 1 and 2 value 0 belongs to the first button, so there is no off state.
struct ButtonPairCase {
    const char* label;
    QString address;
    int index;
    int clipA, clipB;
    bool offState;
};

void PrintTo(const ButtonPairCase& c, std::ostream* os)
{
    *os << c.label;
}

class ButtonPair : public WidgetTest, public ::testing::WithParamInterface<ButtonPairCase> { };

// Two buttons over one parameter, as the routing mode and the EQ band types have them: value N
// lights at N - 1 and writes N - 1.
TEST_P(ButtonPair, ValueNLightsAtNMinusOneAndWritesNMinusOne)
{
    const ButtonPairCase& c = GetParam();
    auto* a = new COnOffButton(window.get(), "a");
    auto* b = new COnOffButton(window.get(), "b");
    // Both buttons get the same setup apart from the clip value, so any difference in what they
    // show comes from that number.
    for (auto [button, clip] : { std::pair { a, c.clipA }, std::pair { b, c.clipB } }) {
        button->resize(20, 11);
        button->setBoolClipValue(clip);
        button->setHasOffState(c.offState);
        button->setOnStateTrigger(0);
        button->setNamedAddress(c.address);
    }
    // The first button is 20 wide, so at x = 30 the second one does not cover it and take its
    // clicks.
    b->move(30, 0);
    showWindow();
    connect(c.index);
    // Read after the connect, since the index decides the element and channel. Both buttons share
    // one address, so the first one's numbers serve for both.
    const short e = a->element, p = a->parameter, ch = a->channel;

    model.consoleChange(e, p, ch, c.clipA - 1);
    EXPECT_TRUE(a->isOn());
    EXPECT_FALSE(b->isOn());
    model.consoleChange(e, p, ch, c.clipB - 1);
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
    // Empties the record, so the count below belongs to the press alone.
    model.takeWrites();

    QTest::mousePress(a, Qt::LeftButton, {}, QPoint(3, 3)); // trigger 0: acts on the press
    QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(3, 3));
    std::vector<WidgetWrite> writes = model.takeWrites();
    // Press and release together must give one write. Acting on both would switch the button on
    // and then off again.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, c.clipA - 1);
    EXPECT_TRUE(a->isOn());
    EXPECT_FALSE(b->isOn());

    // A click on the lit button: 0 with an off state, nothing without.
    clickAt(a, QPoint(3, 3));
    writes = model.takeWrites();
    if (c.offState) {
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].value, 0);
        EXPECT_FALSE(a->isOn());
    } else {
        EXPECT_TRUE(writes.empty());
        EXPECT_TRUE(a->isOn());
    }
}

// The first two rows share one address and differ in the index: 3 lands on an input, 60 on a mix.
// The last row is the one with an off state.
INSTANTIATE_TEST_SUITE_P(Pairs, ButtonPair,
    ::testing::Values(
        ButtonPairCase { "StMono and LCR",
            "FEkInputStMonoLCR/kStMonoLCR;10FEkMixStMonoLCR/kStMonoLCR", 3, 1, 2, false },
        ButtonPairCase { "mix StMono and LCR",
            "FEkInputStMonoLCR/kStMonoLCR;10FEkMixStMonoLCR/kStMonoLCR", 60, 1, 2, false },
        ButtonPairCase { "shelf and LPF",
            "FEkInputEQ/kEQ4Type;10FEkMixEQ/kEQ4Type;08FEkMatrixEQ/kEQ4Type;03FEkStereoEQ/kEQ4Type",
            5, 2, 3, true }),
    [](const auto& info) {
        std::string name = info.param.label;
        // The cast to unsigned char is needed because isalnum is undefined for negative values,
        // which a plain char can hold.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

class Button : public WidgetTest { };

TEST_F(Button, TakesClicksOnlyOnItsPicture)
{
    // A send cell's pre button lies over its on button: the on button stays clickable below.
    auto* on = new COnOffButton(window.get(), "on");
    on->setGeometry(31, 14, 46, 20);
    on->setCombinedImage(makeStrip(46, 20, 3));
    on->setSubImages(3);
    auto* pre = new COnOffButton(window.get(), "pre");
    // This widget covers the on button completely: same x and width, y from 0 to 34 against 14 to
    // 33. It is also the later child and so lies on top, but its picture is only 24 x 11.
    pre->setGeometry(31, 0, 46, 35);
    pre->setCombinedImage(makeStrip(24, 11, 3));
    pre->setSubImages(3);
    showWindow();
    EXPECT_EQ(pre->pictureRect(), QRect(0, 0, 24, 11));
    QSignalSpy preClicks(pre, &QAbstractButton::clicked);
    QSignalSpy onClicks(on, &QAbstractButton::clicked);
    // Below the pre button's picture the on button is the one a click reaches.
    EXPECT_EQ(window->childAt(QPoint(31 + 35, 14 + 15)), on);
    EXPECT_EQ(window->childAt(QPoint(31 + 5, 5)), pre);
    // Sent directly to the pre button, past the window's lookup, so the button's own test of the
    // position is what refuses it.
    clickAt(pre, QPoint(35, 15));
    EXPECT_EQ(preClicks.count(), 0);
    clickAt(pre, QPoint(5, 5));
    EXPECT_EQ(preClicks.count(), 1);
    clickAt(on, QPoint(35, 1));
    EXPECT_EQ(onClicks.count(), 1);
}

TEST_F(Button, UnboundTogglesLocallyPushButtonsOnlyReport)
{
    auto* toggle = new COnOffButton(window.get());
    auto* push = new COnOffButton(window.get());
    push->setToggleButton(false);
    toggle->resize(20, 10);
    push->resize(20, 10);
    QSignalSpy toggled(toggle, &COnOffButton::stateChanged);
    clickAt(toggle, QPoint(3, 3));
    EXPECT_TRUE(toggle->isOn());
    ASSERT_EQ(toggled.count(), 1);
    // The state reported for on is 2, not 1, so a receiver must not treat it as a bool written as
    // a number.
    EXPECT_EQ(toggled.at(0).at(0).toInt(), 2);
    QSignalSpy pushed(push, &QAbstractButton::clicked);
    clickAt(push, QPoint(3, 3));
    EXPECT_EQ(pushed.count(), 1);
    // A push button reports the click but keeps no state, so it is off again afterwards.
    EXPECT_FALSE(push->isOn());
    EXPECT_TRUE(model.takeWrites().empty());
}

TEST_F(Button, AutoRepeatRepeatsWhileHeld)
{
    auto* next = new COnOffButton(window.get());
    next->resize(19, 49);
    next->setToggleButton(false);
    next->setAutoRepeat(true);
    next->setAutoRepeatDelay(20);
    next->setAutoRepeatInterval(10);
    showWindow();
    QSignalSpy pressed(next, &QAbstractButton::pressed);
    QTest::mousePress(next, Qt::LeftButton, {}, QPoint(5, 5));
    // The press itself gives the first signal. The timer gives the others, after 20 ms and then
    // every 10 ms, with no further mouse event.
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return pressed.count() >= 3; }));
    QTest::mouseRelease(next, Qt::LeftButton, {}, QPoint(5, 5));
}

// A call from code counts as a change by the user when the button has an address. Without one it
// changes the picture and the record stays empty.
TEST_F(Button, SetOnWritesWhenBoundAndOnlyShowsWhenUnbound)
{
    auto* bound = new COnOffButton(window.get());
    bound->setNamedAddress("FEkInputPhase/kPhase");
    auto* loose = new COnOffButton(window.get());
    connect(4);
    model.takeWrites();
    bound->setOn(true);
    std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 1);
    EXPECT_EQ(writes[0].channel, 4);
    EXPECT_TRUE(bound->isOn());
    bound->setOn(true); // no change, no write
    EXPECT_TRUE(model.takeWrites().empty());
    loose->setOn(true);
    EXPECT_TRUE(loose->isOn());
    EXPECT_TRUE(model.takeWrites().empty());
}

TEST_F(Button, SelectorButtonsFollowTheirSelection)
{
    CSimpleNotifier selection;
    QList<COnOffButton*> buttons;
    for (int n = 1; n <= 3; ++n) {
        auto* button = new COnOffButton(window.get());
        button->resize(10, 10);
        button->setBoolClipValue(n);
        button->setSelectionObject(&selection);
        // Each button listens to the shared selection and also feeds it. A click on one sets the
        // selection, which then tells all three, so the two others go dark without knowing of each
        // other.
        QObject::connect(
            &selection, &CSimpleNotifier::valueChanged, button, &COnOffButton::setNonBoolValue);
        QObject::connect(
            button, &COnOffButton::valueChanged, &selection, &CSimpleNotifier::setValue);
        buttons << button;
    }
    clickAt(buttons[2], QPoint(2, 2));
    EXPECT_TRUE(buttons[2]->isOn());
    EXPECT_FALSE(buttons[0]->isOn());
    // A call from code takes the same way through the selection as a click does.
    buttons[0]->setOn(true);
    EXPECT_TRUE(buttons[0]->isOn());
    EXPECT_FALSE(buttons[2]->isOn());
    EXPECT_TRUE(model.takeWrites().empty());
}

} // namespace
