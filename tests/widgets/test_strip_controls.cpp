// The strip controls: select keys, dynamics meters, lamp rows, text sliders, send blocks and
// editor openers, bound over the model double; and the additions to the older controls.
#include "WidgetTestSupport.h"

#include "CCompositeAux.h"
#include "CDial.h"
#include "CFader.h"
#include "CHotspotLabel.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "CSelectButton.h"
#include "CTextSlider.h"
#include "CThresholdMeter.h"
#include "EditorOpener.h"
#include "IClientServices.h"
#include "IConfirmUserAction.h"
#include "StateDisplayBit.h"
#include "StateDisplayWidget.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>
#include <functional>

namespace {

// Element and parameter numbers as the model double takes them in consoleChange(). They are
// spelled out here so that a test can change a parameter the widget under test did not name
// itself.
constexpr short kKeySelect = 305;
constexpr short kSelectedChannel = 16;
constexpr short kInputDynamics1 = 54;
constexpr short kDynaOn = 0;
constexpr short kInputToMix = 66;

// One row of the binding table. The test builds the widget with make, gives it address, connects
// it at index, and then expects it bound or not. A new kind of control needs a row here and no new
// test body.
struct StripCase {
    const char* label;
    std::function<QWidget*(QWidget*)> make;
    QString address;
    int index;
    // False rows are expected to end up unbound and hidden, and to write nothing when the user
    // acts on them.
    bool bound;
    std::function<void(QWidget*)> change; // null for a display
};

// GoogleTest finds this overload through the namespace of StripCase, so it has to stay beside the
// type. Without it a failing row would be printed as raw bytes instead of its label.
void PrintTo(const StripCase& c, std::ostream* os)
{
    *os << c.label;
}

// The makers leave out the widget's own address, which each test sets itself. The parent owns the
// result. The sizes matter because the tests click at fixed points such as (5, 5), which must fall
// inside the widget.
QWidget* makeSlider(QWidget* parent)
{
    auto* slider = new CTextSlider(parent);
    slider->resize(42, 12);
    return slider;
}

QWidget* makeSelect(QWidget* parent)
{
    auto* button = new CSelectButton(parent);
    // The value a key stands for is this offset plus its strip's number, so strip 2 selects 48 + 2
    // = 50.
    button->setSelBaseOffset(48);
    button->resize(20, 10);
    return button;
}

QWidget* makeThresholdMeter(QWidget* parent)
{
    auto* meter = new CThresholdMeter(parent);
    // Two side addresses, for the on state and the threshold. They are separate from the meter's
    // own address and are resolved on the channel the meter gets, not on the strip index.
    meter->setStateAddress("FEkInputDynamics1/kDynaOn");
    meter->setThresholdAddress("FEkInputDynamics1/kDynaThreshold");
    meter->resize(6, 40);
    return meter;
}

QWidget* makeLamps(QWidget* parent)
{
    auto* lamps = new StateDisplayBit(parent);
    // In multi mode the row covers eight consecutive parameters starting at its own address, one
    // lamp for each.
    lamps->setMultiMode(true);
    lamps->resize(48, 8);
    return lamps;
}

// Four rows bind and three do not. Those three fail in different ways: a parameter name that does
// not exist, an address that stops after its prefix, and an index of 60, which the parameter has
// no channel for.
const StripCase kStripCases[] = {
    { "select key", makeSelect, "FEkBackupKeySelect/kKeySelectSelCh", 2, true,
        [](QWidget* w) { clickAt(w, QPoint(5, 5)); } },
    { "threshold meter", makeThresholdMeter, "FEkMeterInput/kMeterInDYN1GR", 3, true, nullptr },
    { "lamp row", makeLamps, "FEkInputDCA/kDCAAssign1", 4, true, nullptr },
    { "text slider", makeSlider, "FEkInputHPF/kEQHPFFreq", 5, true,
        [](QWidget* w) { keyAccepted(w, Qt::Key_Up); } },
    { "select key on unknown name", makeSelect, "FEkBackupKeySelect/kNoSuchKey", 2, false,
        [](QWidget* w) { clickAt(w, QPoint(5, 5)); } },
    { "text slider on placeholder", makeSlider, "FE", 0, false,
        [](QWidget* w) { keyAccepted(w, Qt::Key_Up); } },
    { "lamp row beyond its channels", makeLamps, "FEkInputDCA/kDCAAssign1", 60, false, nullptr },
};

// The fixture serves two kinds of test. GetParam() is valid only in the TEST_P body; the TEST_F
// tests on the same class have no parameter, and calling it there fails the run.
class StripBinding : public WidgetTest, public ::testing::WithParamInterface<StripCase> { };

// Runs a row through its life: build, address, show, connect, a change from the console, then a
// gesture from the user. takeWrites() empties the list it returns, so each check sees just the
// writes since the previous one.
TEST_P(StripBinding, ShowsWithoutWritingAndWritesOncePerUserChange)
{
    const StripCase& c = GetParam();
    QWidget* widget = c.make(window.get());
    // The makers return a plain QWidget, so the binding side is reached by a cross cast. The
    // assertion stops the row before a null pointer is used.
    auto* proxy = dynamic_cast<CMemProxyWidget*>(widget);
    ASSERT_NE(proxy, nullptr);
    widget->setFocusPolicy(Qt::ClickFocus);
    proxy->setNamedAddress(c.address);
    // The window is shown before connecting because isVisible() is true only when all ancestors
    // are visible too. Otherwise a bound widget would look hidden here.
    showWindow();
    connect(c.index);
    EXPECT_TRUE(model.takeWrites().empty()) << "binding wrote";
    ASSERT_EQ(proxy->isBound(), c.bound);
    EXPECT_EQ(widget->isVisible(), c.bound);
    if (c.bound && c.change) {
        // One step above the minimum, held to the maximum. A 0 to 1 switch gets 1, and a parameter
        // with a single value gets that value instead of one out of range.
        const int target = std::min(proxy->maximumValue(), proxy->minimumValue() + 1);
        model.consoleChange(proxy->element, proxy->parameter, proxy->channel, target);
        EXPECT_EQ(proxy->currentValue(), target);
        // A change that came from the console must not be sent back to it.
        EXPECT_TRUE(model.takeWrites().empty()) << "a refresh wrote";
    }
    if (!c.change)
        return;
    // An unbound widget was hidden above. It is shown again so that the gesture meets a visible
    // widget, and the empty list then speaks for the missing binding rather than for the hiding.
    widget->show();
    c.change(widget);
    const std::vector<WidgetWrite> writes = model.takeWrites();
    if (!c.bound) {
        EXPECT_TRUE(writes.empty());
        return;
    }
    // Exactly one write for the whole gesture: a second one, for instance on release, would fail
    // here.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].element, proxy->element);
    EXPECT_EQ(writes[0].channel, proxy->channel);
}

INSTANTIATE_TEST_SUITE_P(StripClasses, StripBinding, ::testing::ValuesIn(kStripCases),
    [](const ::testing::TestParamInfo<StripCase>& info) {
        // GoogleTest accepts letters, digits and underscores in a test name, so "lamp row beyond
        // its channels" becomes "lamp_row_beyond_its_channels". Two labels that differ only in
        // punctuation would collide.
        QString name = QString::fromLatin1(info.param.label);
        name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
        return name.toStdString();
    });

// --- select keys ---------------------------------------------------------------------------

TEST_F(StripBinding, SelectKeyUsesTheOneChannelOfTheSelectionAndItsStripsNumber)
{
    auto* key = static_cast<CSelectButton*>(makeSelect(window.get()));
    key->setNamedAddress("FEkBackupKeySelect/kKeySelectSelCh");
    connect(2);
    ASSERT_TRUE(key->isBound());
    // The selection is a single value on channel 0 whatever strip the key sits on. The strip's
    // number is therefore kept apart in stripChannel() and goes into the value instead.
    EXPECT_EQ(key->channel, 0);
    EXPECT_EQ(key->stripChannel(), 2);

    // The value 2 equals the strip's number without the offset, and must leave the key dark. The
    // key lights at 48 + 2 = 50.
    model.consoleChange(kKeySelect, kSelectedChannel, 0, 2); // input channel 3 selected
    EXPECT_FALSE(key->isOn());
    model.consoleChange(kKeySelect, kSelectedChannel, 0, 50); // ST IN 2 L
    EXPECT_TRUE(key->isOn());

    // Moves the selection elsewhere first, so that the click has something to change and the key's
    // lighting afterwards comes from its own write.
    model.consoleChange(kKeySelect, kSelectedChannel, 0, 0);
    clickAt(key, QPoint(5, 5));
    std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    // The fields begin with element, parameter, channel and value: the strip shows up in the value
    // 50, while the channel stays 0.
    EXPECT_EQ(writes[0], (WidgetWrite { kKeySelect, kSelectedChannel, 0, 50, 2047u, 1 }));
    EXPECT_TRUE(key->isOn());

    key->setOn(false); // a key does not give the selection away
    EXPECT_TRUE(model.takeWrites().empty());

    connect(5); // the strip shows another channel: the key follows it
    EXPECT_EQ(key->channel, 0);
    // 48 + 5 = 53: the offset set when the key was made outlives the new connection. The call to
    // setOn(true) below writes it just as a click would.
    EXPECT_EQ(key->selectionValue(), 53);
    key->setOn(true);
    writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 53);
}

// --- dynamics meters -------------------------------------------------------------------------

TEST_F(StripBinding, ThresholdMeterReadsItsProcessorOnTheMetersChannelAlsoAfterAReconnect)
{
    auto* meter = static_cast<CThresholdMeter*>(makeThresholdMeter(window.get()));
    meter->setNamedAddress("FCkMeterInput/kMeterInDYN1GR"); // the right side of a pair
    connect(4);
    ASSERT_TRUE(meter->isBound());
    // Guards the rest of the test. If this address resolved index 4 to channel 4, the checks below
    // could not tell the meter's channel from the strip index.
    ASSERT_NE(meter->channel, 4);
    EXPECT_EQ(meter->stateBinding().element, kInputDynamics1);
    // Both side bindings have to follow the channel the meter ended up with, although their
    // addresses carry the FEk prefix and the meter's own carries FCk.
    EXPECT_EQ(meter->stateBinding().channel, meter->channel);
    EXPECT_EQ(meter->thresholdBinding().channel, meter->channel);

    model.consoleChange(kInputDynamics1, kDynaOn, 4, 1); // the left side's processor
    EXPECT_FALSE(meter->processorOn());
    model.consoleChange(kInputDynamics1, kDynaOn, meter->channel, 1);
    EXPECT_TRUE(meter->processorOn());

    // The family's reshaping: disconnect, new picture, reconnect for the remembered channel.
    const short meterChannel = meter->channel;
    // The order matters: the binding is dropped first, the picture count changes while nothing is
    // bound, and connecting with the same strip index 4 must then lead back to the same channel
    // for the meter and for its side bindings.
    meter->disconnectMemAPI();
    meter->setSubImages(7);
    connect(4);
    meter->updateErasePixmap(nullptr);
    EXPECT_EQ(meter->channel, meterChannel);
    EXPECT_EQ(meter->stateBinding().channel, meterChannel);
    // No console change has been sent since the reconnect, so the on state must already be there
    // and not wait for the next change.
    EXPECT_TRUE(meter->processorOn());
    model.consoleChange(kInputDynamics1, kDynaOn, meterChannel, 0);
    EXPECT_FALSE(meter->processorOn());
    EXPECT_EQ(meter->shownImage(), 0);
    EXPECT_TRUE(model.takeWrites().empty());
}

TEST(ThresholdMeterPicture, OffProcessorShowsTheFirstStateAndTheThresholdTheLast)
{
    // Needs no window and no model. An unbound meter counts its processor as off, and that wins
    // over the threshold level: the picture stays at 0 although 88 is set.
    CThresholdMeter meter;
    meter.setSubImages(4);
    meter.setThresholdLevel(88);
    EXPECT_EQ(meter.shownImage(), 0); // unbound: off
}

// --- lamp rows -------------------------------------------------------------------------------

TEST_F(StripBinding, LampRowInMultiModeShowsEightParametersAndInSingleModeTheBits)
{
    auto* lamps = static_cast<StateDisplayBit*>(makeLamps(window.get()));
    lamps->setNamedAddress("FEkInputDCA/kDCAAssign1");
    connect(7);
    ASSERT_TRUE(lamps->isBound());
    // Lamp n follows the parameter n places after the row's own, so offsets 3 and 7 light bits 3
    // and 7, which is 8 + 128 = 136 as a number.
    model.consoleChange(lamps->element, short(lamps->parameter + 3), 7, 1);
    model.consoleChange(lamps->element, short(lamps->parameter + 7), 7, 1);
    EXPECT_EQ(lamps->bits(), (1u << 3) | (1u << 7));
    model.consoleChange(lamps->element, short(lamps->parameter + 3), 6, 1); // another strip
    EXPECT_EQ(lamps->bits(), (1u << 3) | (1u << 7));

    auto* single = new StateDisplayBit(window.get());
    single->setNamedAddress("FEkInputDCA/kDCAAssign1");
    // Connects the window a second time, since the new row was made after the first connection.
    connect(7);
    model.consoleChange(single->element, single->parameter, 7, 1);
    // In single mode the value of the one parameter is the lamp pattern: 1 lights bit 0. The
    // parameters at offsets 3 and 7, set to 1 above, do not show in this row.
    EXPECT_EQ(single->bits(), 1u);
    EXPECT_TRUE(model.takeWrites().empty());
}

// --- text sliders ----------------------------------------------------------------------------

TEST(TextSliderText, DivisorFormatLabelsAndMatchLabel)
{
    CTextSlider slider;
    slider.setRange(0, 6000);
    // Replaces the whole text, unit included, when the value stands at the maximum of 6000, as the
    // last check shows.
    slider.setMatchLabel("----");
    slider.setFormat("%3.0f");
    slider.setRangeDivisor(1);
    slider.setValueLabel("ms");
    slider.setMaximumValue(6000);
    slider.acceptNum(250); // unbound: no model curve, the number itself
    EXPECT_EQ(slider.currentText(), "250 ms");
    // Divisor and format are changed with no new value given, so the slider must build its text
    // again from the 250 it holds: 250 / 10 = 25.0.
    slider.setRangeDivisor(10);
    slider.setFormat("%.1f");
    EXPECT_EQ(slider.currentText(), "25.0 ms");
    // Neither value may be used as a divisor. Both leave the number undivided, so 250 reads "250.0
    // ms" in the format still set.
    for (int divisor : { -1, 0 }) {
        slider.setRangeDivisor(divisor); // the parameter's own steps
        EXPECT_EQ(slider.currentText(), "250.0 ms");
    }
    slider.acceptNum(6000);
    EXPECT_EQ(slider.currentText(), "----");
}

TEST_F(StripBinding, DisabledTextSliderFollowsItsParameterAndTakesNoInput)
{
    auto* slider = static_cast<CTextSlider*>(makeSlider(window.get()));
    // The digits in front of the k fix the channel: the slider is connected at index 0 and still
    // follows channel 3 below.
    slider->setNamedAddress("03kInputFader/kFader");
    // Editing is allowed on purpose, so that being disabled is the one thing that keeps the double
    // click from opening the editor.
    slider->setEditable(true);
    slider->setEnabled(false);
    showWindow();
    connect(0);
    ASSERT_TRUE(slider->isBound());
    model.consoleChange(slider->element, slider->parameter, 3, 400);
    EXPECT_EQ(slider->value(), 400);
    // Tries each way in one after the other: key, wheel, double click and a drag to the right. A
    // single check of the write list after them covers them all.
    keyAccepted(slider, Qt::Key_Up);
    wheelAccepted(slider, 1);
    QTest::mouseDClick(slider, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(slider, QPoint(30, 5));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_EQ(slider->editor(), nullptr);
    EXPECT_TRUE(model.takeWrites().empty());
    // Also catches a slider that moves its own display without writing.
    EXPECT_EQ(slider->value(), 400);
}

TEST_F(StripBinding, TypedEntryWritesTheNumberTimesTheDivisorOnceAndEscapeNothing)
{
    auto* slider = static_cast<CTextSlider*>(makeSlider(window.get()));
    slider->setNamedAddress("00kSceneFadeTimeEnable/kFadeTimeMaster");
    // Typed numbers are multiplied by the divisor, the reverse of what the display does: 1.5 is
    // written as 15.
    slider->setRangeDivisor(10);
    slider->setEditable(true);
    showWindow();
    connect(0);
    ASSERT_TRUE(slider->isBound());
    slider->beginEdit();
    ASSERT_NE(slider->editor(), nullptr);
    slider->editor()->setText("1.5");
    QTest::keyClick(slider->editor(), Qt::Key_Return);
    std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    // An entry is held to the parameter's range, so the expected value is 15 unless the maximum is
    // lower.
    EXPECT_EQ(writes[0].value, std::min(15, slider->maximumValue()));

    // The entry that follows is dropped by Escape, which would otherwise have written 3 * 10 = 30.
    // The one after it is confirmed but cannot be read as a number, and must write nothing rather
    // than 0.
    slider->beginEdit();
    slider->editor()->setText("3");
    QTest::keyClick(slider->editor(), Qt::Key_Escape);
    slider->beginEdit();
    slider->editor()->setText("not a number");
    QTest::keyClick(slider->editor(), Qt::Key_Return);
    EXPECT_TRUE(model.takeWrites().empty());
}

// --- send blocks -----------------------------------------------------------------------------

struct CompositeCase {
    // Each row describes a whole block but checks one of its children, mostly the first or the
    // last, where a wrong start or count would show.
    const char* label;
    QString address;
    // In modes 0 and 1 the child's number goes into the parameter name and the index is the
    // channel. In mode 2 it is the other way round: the child's number becomes the channel and the
    // index picks the parameter.
    int mode;
    // The number that stands in for %1 in the first child's address. Child n gets indexStart + n -
    // 1, so child 8 of a block starting at 49 is number 56, which is channel 55 counted from 0.
    int indexStart;
    int children;
    int index;
    int child; // 1-based
    // The braces give element, channel, parameter. That is a different order from WidgetWrite,
    // where the parameter comes before the channel.
    IMemAPI::TSingleBaseAddress expected; // the child's binding
};

void PrintTo(const CompositeCase& c, std::ostream* os)
{
    *os << c.label;
}

// Level parameters lie three apart, starting at 5. Send 16 is 5 + 3 * 15 = 50 and matrix 8 is 5 +
// 3 * 7 = 26. In mode 2 the index counts from the matrix named in the address: index 2 gives 5 + 3
// * 2 = 11, index 4 gives 17.
const CompositeCase kCompositeCases[] = {
    { "mode 1 first send", "FEkInputToMix/kMix%1Level", 1, 1, 16, 3, 1, { 66, 3, 5 } },
    { "mode 1 last send", "FEkInputToMix/kMix%1Level", 1, 1, 16, 3, 16, { 66, 3, 50 } },
    { "mode 0 matrix sends", "FEkMixToMatrix/kMatrix%1Level", 0, 1, 8, 2, 8, { 84, 2, 26 } },
    { "mode 2 mix sources", "%1kMixToMatrix/@kMatrix1Level", 2, 1, 16, 2, 1, { 84, 0, 11 } },
    { "mode 2 mix source 16", "%1kMixToMatrix/@kMatrix1Level", 2, 1, 16, 2, 16, { 84, 15, 11 } },
    { "mode 2 stereo inputs", "%1kInputToMatrix/@kMatrix1Level", 2, 49, 8, 0, 1, { 68, 48, 5 } },
    { "mode 2 stereo input 8", "%1kInputToMatrix/@kMatrix1Level", 2, 49, 8, 4, 8, { 68, 55, 17 } },
};

class CompositeAddressing : public WidgetTest,
                            public ::testing::WithParamInterface<CompositeCase> { };

TEST_P(CompositeAddressing, EachChildBindsItsSend)
{
    const CompositeCase& c = GetParam();
    auto* composite = new CCompositeAux(window.get());
    // Settings in the order a form may give them; none depends on another.
    composite->setNumChildren(c.children);
    // The children exist by now, so this setting and the two after it must reach children already
    // made and not just later ones.
    composite->setNamedAddress(c.address);
    composite->setChildIndexStart(c.indexStart);
    composite->setAddressingMode(c.mode);
    connect(c.index);
    // child() counts from 0, while the table and childAddress() count from 1.
    CAuxChild* child = composite->child(c.child - 1);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->isBound()) << composite->childAddress(c.child).toStdString();
    EXPECT_EQ(child->element, c.expected.element);
    EXPECT_EQ(child->parameter, c.expected.parameter);
    EXPECT_EQ(child->channel, c.expected.channel);
    EXPECT_TRUE(model.takeWrites().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, CompositeAddressing, ::testing::ValuesIn(kCompositeCases),
    [](const ::testing::TestParamInfo<CompositeCase>& info) {
        QString name = QString::fromLatin1(info.param.label);
        name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
        return name.toStdString();
    });

class Composite : public WidgetTest {
protected:
    // Builds a send block owned by the window but not yet connected, so that a test can still
    // change it or choose the channel. With fewer than 16 children the layer lists stay as they
    // are.
    CCompositeAux* makeSends(int children)
    {
        auto* composite = new CCompositeAux(window.get());
        composite->setNamedAddress("FEkInputToMix/kMix%1Level");
        composite->setAddressingMode(1);
        composite->setNumChildren(children);
        // Four layers of four sends each. The layer heights add up to 40 + 40 + 40 + 41 = 161, the
        // height given to the block below.
        composite->setHeaderList("4;4;4;4");
        composite->setLayerList("40;40;40;41");
        composite->setGeometry(0, 0, 54, 161);
        return composite;
    }
};

TEST_F(Composite, ChildrenComeAndGoAndNewOnesBindAtOnce)
{
    CCompositeAux* composite = makeSends(16);
    connect(3);
    composite->setNumChildren(8);
    EXPECT_EQ(composite->numChildren(), 8);
    // Counts the real child objects straight after the call, so the surplus sends have to be
    // deleted at once and not left for the event loop.
    EXPECT_EQ(composite->findChildren<CAuxChild*>().size(), 8);
    composite->setNumChildren(16);
    ASSERT_EQ(composite->numChildren(), 16);
    CAuxChild* last = composite->child(15);
    // Nothing has connected again since the block grew, so the new send must have taken over the
    // block's connection at index 3 by itself.
    EXPECT_TRUE(last->isBound());
    EXPECT_EQ(last->parameter, 50);
    EXPECT_EQ(last->channel, 3);
    model.consoleChange(kInputToMix, 50, 3, 77);
    EXPECT_EQ(last->currentValue(), 77);
    // The on switch of a send lies two places before its level: 50 - 2 = 48. The child is bound to
    // the level and must follow this second parameter as well.
    model.consoleChange(kInputToMix, 48, 3, 1); // send 16 on
    EXPECT_TRUE(last->isOn());
    EXPECT_TRUE(model.takeWrites().empty());
}

TEST_F(Composite, ADragWritesOneChangeBetweenTheAlternativeDisplayPair)
{
    CCompositeAux* composite = makeSends(16);
    showWindow();
    connect(3);
    CAuxChild* send = composite->child(1);
    ASSERT_TRUE(send->isVisible());
    // The spies are attached before the press because the opening signal is expected from the
    // press alone, before any movement.
    QSignalSpy begin(composite, &CCompositeAux::alternativeDisplayBegin);
    QSignalSpy end(composite, &CCompositeAux::alternativeDisplayEnd);
    QSignalSpy texts(composite, &CCompositeAux::textualValueChange);
    const QPoint from(send->width() / 2, send->height() - 2);
    QTest::mousePress(send, Qt::LeftButton, {}, from);
    EXPECT_EQ(begin.count(), 1);
    QTest::mouseMove(send, from - QPoint(0, 10));
    QTest::mouseRelease(send, Qt::LeftButton, {}, from - QPoint(0, 10));
    EXPECT_EQ(end.count(), 1);
    EXPECT_GE(texts.count(), 2);
    const std::vector<WidgetWrite> writes = model.takeWrites();
    // Press, move and release together give one write, since there is a single change of level
    // between them.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].element, kInputToMix);
    EXPECT_EQ(writes[0].parameter, 8); // kMix2Level
    EXPECT_EQ(writes[0].channel, 3);
}

// A send's level as the user's hand sets it: a drag over the send's own height covers the
// whole range (so one drag reaches 0 dB and the top), shorter drags a share of it, the wheel
// steps it by one.
struct SendGesture {
    const char* label;
    double dragShare; // of the send's height, upwards from its bottom; 0: none
    int notches; // of the wheel, upwards
    // The expected level is the minimum plus this share of the range plus expectedSteps. With a
    // range of 1000, half the height and one notch give the minimum + 500 + 1. This relies on the
    // send standing at its minimum when the gesture starts.
    double expectedShare; // of the range
    int expectedSteps; // beyond that share
};

class SendGestures : public Composite, public ::testing::WithParamInterface<SendGesture> { };

TEST_P(SendGestures, ADragOverTheSendsHeightCoversItsRange)
{
    const SendGesture& g = GetParam();
    CCompositeAux* composite = makeSends(16);
    showWindow();
    connect(3);
    CAuxChild* send = composite->child(1);
    ASSERT_TRUE(send->isVisible());
    const int range = send->maximumValue() - send->minimumValue();
    // Makes the tolerance below meaningful: with a range above 100 the middle is at least 50 steps
    // from either end, far more than the 8 allowed.
    ASSERT_GT(range, 100);
    if (g.dragShare > 0) {
        // Height - 1 is the lowest pixel row, so a full share ends at y = 0. For a send 24 pixels
        // high, half is 11.5 rounded to 12, a drag from y = 23 to y = 11.
        const QPoint from(send->width() / 2, send->height() - 1);
        const QPoint to = from - QPoint(0, int(std::lround(g.dragShare * (send->height() - 1))));
        QTest::mousePress(send, Qt::LeftButton, {}, from);
        // Four equal parts, the last ending exactly at the target. The level has to come from the
        // whole distance and must not depend on how many moves deliver it.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(send, from + (to - from) * i / 4);
        QTest::mouseRelease(send, Qt::LeftButton, {}, to);
    }
    for (int i = 0; i < g.notches; ++i) {
        // Qt counts wheel angles in eighths of a degree, and 120 is one notch of a usual wheel.
        // Sending the event directly has it handled before the loop goes on.
        QWheelEvent wheel(QPointF(5, 5), send->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(send, &wheel);
    }
    const int expected
        = send->minimumValue() + int(std::lround(g.expectedShare * range)) + g.expectedSteps;
    // A partial drag ends on a whole pixel that may cover several steps, hence the 8. A drag over
    // the full height and notches alone have to be exact.
    EXPECT_NEAR(send->currentValue(), expected, g.dragShare > 0 && g.expectedShare < 1 ? 8 : 0);
    const std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().value, send->currentValue()) << "the last write is the level shown";
}

INSTANTIATE_TEST_SUITE_P(Table, SendGestures,
    ::testing::Values(SendGesture { "WholeHeight", 1.0, 0, 1.0, 0 },
        SendGesture { "HalfTheHeight", 0.5, 0, 0.5, 0 },
        SendGesture { "ThreeNotches", 0, 3, 0.0, 3 },
        SendGesture { "HalfThenANotch", 0.5, 1, 0.5, 1 }),
    [](const ::testing::TestParamInfo<SendGesture>& info) {
        return std::string(info.param.label);
    });

TEST_F(Composite, CollapsingFoldsLayersToTheirHeaderAndReportsAlsoWhenSetFromOutside)
{
    CCompositeAux* composite = makeSends(16);
    composite->setHeaderHeight(14);
    // A position other than the origin, so that the move at the end can show that x is left alone.
    composite->move(215, 175);
    QSignalSpy changed(composite, &CCompositeAux::layerChanged);
    QSignalSpy moved(composite, &CCompositeAux::layerMoved);
    EXPECT_TRUE(composite->hasLayering());
    // A folded layer keeps just its header of 14, so a layer of 40 gives up 26: 161 - 26 = 135 for
    // one, and 109 for two, whichever two they are. With all four folded, 4 * 14 = 56 is left.
    const struct {
        quint8 bits;
        int height;
    } cases[] = { { 0x0, 161 }, { 0x1, 135 }, { 0x3, 109 }, { 0x5, 109 }, { 0xF, 56 } };
    for (const auto& c : cases) {
        composite->setLayerCollapsed(c.bits);
        EXPECT_EQ(composite->height(), c.height) << int(c.bits);
    }
    // One report for each of the five calls, including the first, which folds nothing.
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(changed.last().at(0).value<quint8>(), 0xF);
    composite->setLayerCollapsed(0x2);
    // isHidden() is used because this window is never shown: isVisible() would be false for every
    // send, folded or not.
    EXPECT_FALSE(composite->child(0)->isHidden());
    EXPECT_TRUE(composite->child(5)->isHidden()); // send 6 lies in the folded second layer
    // Moves the block vertically only, and the signal carries the new y.
    composite->setLayerMoved(300);
    EXPECT_EQ(composite->pos(), QPoint(215, 300));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), 300);
}

TEST_F(Composite, ATopBandStaysAboveTheLayersFoldedOrNot)
{
    CCompositeAux* composite = makeSends(16);
    composite->setHeaderHeight(15);
    composite->setLayerList("40;40;40;38");
    // The band is added once on top of the layers: 15 + 40 + 40 + 40 + 38 = 173. The first send
    // starts below band and header at 15 + 15 = 30, the fifth a whole layer further down at 70.
    composite->setTopBand(15);
    composite->setLayerCollapsed(0x0);
    EXPECT_EQ(composite->height(), 173);
    EXPECT_EQ(composite->child(0)->y(), 30) << "below the band and the first header";
    EXPECT_EQ(composite->child(4)->y(), 70);
    composite->setLayerCollapsed(0xF);
    // The band does not fold: 15 + 4 * 15 = 75.
    EXPECT_EQ(composite->height(), 75);
    composite->setLayerCollapsed(0x1);
    // Band, folded first header, second header: 3 * 15 = 45.
    EXPECT_EQ(composite->child(4)->y(), 45) << "the second layer moves up under the band";
}

TEST_F(Composite, FixedMarksBeyondTheChildrenWaitForThem)
{
    CCompositeAux* composite = makeSends(8);
    // The arguments are the mark, the first child counted from 0, and how many. This marks
    // children 12 and 13 while the block has just 8.
    composite->setFixed(true, 12, 2);
    composite->setFixed(true, -4, 2); // before the first send: nothing
    // Far beyond any child made here. Neither this nor the negative start may mark one of the
    // eight existing sends.
    composite->setFixed(true, 1000, 5);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(composite->child(i)->isFixedLevel()) << i;
    composite->setNumChildren(16);
    EXPECT_TRUE(composite->child(12)->isFixedLevel());
    EXPECT_TRUE(composite->child(13)->isFixedLevel());
    EXPECT_FALSE(composite->child(14)->isFixedLevel());
    // Clears one mark of the pair. The neighbour must keep its own and still show its nail.
    composite->setFixed(false, 12, 1);
    EXPECT_FALSE(composite->child(12)->isFixedLevel());
    EXPECT_EQ(composite->child(13)->picture(), CAuxChild::NailPost);
}

TEST_F(Composite, MarksHeldBackFromTheSendsShownAreKeptAndTheSendsTakeDrags)
{
    CCompositeAux* composite = makeSends(16);
    showWindow();
    connect(3);
    composite->setFixed(true, 2, 2);
    // Holding the marks back does not erase them: children 2 and 3 act as free sends until the
    // marks apply again.
    composite->setFixedMarksApply(false);
    composite->setFixed(true, 4, 2); // a mark given meanwhile is kept too
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(composite->child(i)->isFixedLevel()) << i;
    // Empties the list so that the next check sees the drag's writes alone.
    model.takeWrites();
    dragVertically(composite->child(2), QPoint(4, 20), -10);
    EXPECT_FALSE(model.takeWrites().empty()) << "the send takes a drag";
    composite->setFixedMarksApply(true);
    // Both pairs are back: 2 and 3 from before the marks were held back, 4 and 5 from during it.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(composite->child(i)->isFixedLevel(), i >= 2 && i < 6) << i;
}

TEST_F(Composite, TheReadOutIsTheTextOfTheSendLevelTableOrOfTheFormsTable)
{
    CCompositeAux* composite = makeSends(4);
    connect(0);
    // The expected text shows the table's number before the colon and the raw level after it, so
    // the check tells which table was asked and with what value.
    model.consoleChange(kInputToMix, 5, 0, 1008); // kMix1Level
    EXPECT_EQ(composite->child(0)->currentText(), "T3:1008");
    composite->setPublicSetting(7);
    // The level has not changed in between, so changing the table alone must renew the text.
    EXPECT_EQ(composite->child(0)->currentText(), "T7:1008");
}

// A send's picture at a level: how many rows, from the bottom, show the on picture (on send)
// or the dimmed on picture (off send), the rest the off picture; a fixed send its nail.
struct SendLevelCase {
    const char* label;
    bool on;
    int level; // 0 lowest, 1 half, 2 highest
    bool fixed;
    // Half the range lights 12 of 24 rows. A fixed send has none, as its nail fills the whole
    // height.
    int litRowsOutOf24; // of a 24-row send
};

void PrintTo(const SendLevelCase& c, std::ostream* os)
{
    *os << c.label;
}

class SendPictures : public Composite, public ::testing::WithParamInterface<SendLevelCase> { };

TEST_P(SendPictures, TheLitPartShowsTheLevel)
{
    const SendLevelCase& c = GetParam();
    // Three colours that share no channel, so that a single pixel tells which picture it came
    // from.
    const QColor onColour(250, 0, 0), offColour(0, 0, 250), nailColour(0, 250, 0);
    CCompositeAux* composite = makeSends(4);
    const auto uniform = [](const QColor& colour) {
        QPixmap pixmap(8, 32);
        pixmap.fill(colour);
        return pixmap;
    };
    // The post and pre pictures get the same colour, so the result does not depend on which of the
    // two the send is showing.
    for (CAuxChild::Picture picture : { CAuxChild::OnPost, CAuxChild::OnPre })
        composite->setSendImage(picture, uniform(onColour));
    for (CAuxChild::Picture picture : { CAuxChild::OffPost, CAuxChild::OffPre })
        composite->setSendImage(picture, uniform(offColour));
    for (CAuxChild::Picture picture : { CAuxChild::NailPost, CAuxChild::NailPre })
        composite->setSendImage(picture, uniform(nailColour));
    connect(0);
    CAuxChild* send = composite->child(0);
    send->resize(8, 24);
    const int low = send->minimumValue(), high = send->maximumValue();
    const int values[] = { low, (low + high) / 2, high };
    model.consoleChange(kInputToMix, 3, 0, c.on ? 1 : 0); // kMix1On
    model.consoleChange(kInputToMix, 5, 0, values[c.level]); // kMix1Level
    composite->setFixed(c.fixed, 0, 1);
    const QImage image = send->grab().toImage();
    // grab() renders in device pixels, so on a display with ratio 2 the image is 48 rows high.
    ASSERT_EQ(image.height(), 24 * int(image.devicePixelRatio()));
    // A pixel that matches none of the three kinds is not counted, and the sums below then fall
    // short of 24.
    int lit = 0, unlit = 0, nail = 0;
    const qreal ratio = image.devicePixelRatio();
    for (int row = 0; row < 24; ++row) {
        // Samples the middle of each logical row, away from its edges: at ratio 1 row 0 is read at
        // (4, 0), at ratio 2 at (8, 1).
        const QColor pixel = image.pixelColor(int(4 * ratio), int((row + 0.5) * ratio));
        // For a send that is off, lit means dimmed red, above 0 and below 200, so the full on
        // colour with red 250 does not pass. The off colour has no red and cannot be mistaken for
        // it.
        if (pixel == offColour)
            ++unlit;
        else if (pixel == nailColour)
            ++nail;
        else if (c.on ? pixel == onColour : (pixel.red() > 0 && pixel.red() < 200))
            ++lit;
    }
    EXPECT_EQ(lit, c.litRowsOutOf24);
    if (c.fixed) {
        EXPECT_EQ(nail, 24);
    } else {
        EXPECT_EQ(unlit, 24 - c.litRowsOutOf24);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SendPictures,
    ::testing::Values(SendLevelCase { "on at -inf", true, 0, false, 0 },
        SendLevelCase { "on at half", true, 1, false, 12 },
        SendLevelCase { "on at full", true, 2, false, 24 },
        SendLevelCase { "off at -inf", false, 0, false, 0 },
        SendLevelCase { "off at half", false, 1, false, 12 },
        SendLevelCase { "off at full", false, 2, false, 24 },
        SendLevelCase { "fixed at half", true, 1, true, 0 }),
    [](const ::testing::TestParamInfo<SendLevelCase>& info) {
        std::string name = info.param.label;
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char can hold. "on at -inf" becomes "on_at__inf".
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// --- editor openers --------------------------------------------------------------------------

class OpeningServices : public IClientServices {
public:
    // A log with one entry per opening: the editor's id, its kind and the show flag, separated by
    // spaces.
    QStringList opened;
    // The windows have no parent. This list owns them until the destructor deletes them, while the
    // caller just gets the pointer.
    QList<QWidget*> windows;
    ~OpeningServices() { qDeleteAll(windows); }
    LONG UI_workspace(QWidget**) override { return E_FAIL; }
    LONG UI_addOnPath(IGenericEditorPluginInterface*, QString*) override { return E_FAIL; }
    LONG UI_addOn(const QUuid&, IGenericEditorPluginInterface**) override { return E_FAIL; }
    LONG UI_findEditor(const QUuid&, int, QWidget**) override { return E_FAIL; }
    LONG UI_reparentEditor(QWidget*, QWidget*, const QPoint&, bool) override { return E_FAIL; }
    // The one call here that does real work: it logs the request and hands out a new, empty window
    // each time. The others return fixed results.
    LONG UI_openEditor(const QUuid& id, int kind, QWidget** out, const QRect*, bool show) override
    {
        opened << QStringLiteral("%1 %2 %3").arg(id.toString()).arg(kind).arg(int(show));
        windows << new QWidget;
        *out = windows.last();
        return S_OK;
    }
    LONG UI_closeEditor(QWidget*) override { return S_OK; }
    LONG UI_restoreEditors(bool) override { return S_OK; }
    LONG UI_menu(const QString&, QMenu**) override { return E_FAIL; }
    LONG UI_menuById(int, QMenu**) override { return E_FAIL; }
    LONG UI_activeEditor(QWidget**) override { return E_FAIL; }
    LONG UI_refreshMIDIPorts() override { return S_OK; }
    LONG UI_closeMainWindow() override { return S_OK; }
    LONG UI_showHelp(const QString&) override { return S_OK; }
    LONG UI_saveLayout(QDataStream&) override { return S_OK; }
    LONG UI_restoreLayout(QDataStream&) override { return S_OK; }
    void* UI_owner() override { return nullptr; }
    LONG_PTR UI_notifyAddOns(const GUID*) override { return 0; }
};

// The model double with a services pointer that the test can set. It does not own the services,
// and the pointer is null until setServices() is called.
class ModelWithServices : public WidgetModelDouble {
public:
    void setServices(IClientServices* services) { m_services = services; }
    IClientServices* MAPI_cs() const override { return m_services; }

private:
    IClientServices* m_services = nullptr;
};

TEST(EditorOpenerUse, ADoubleClickWithTheOpenersKeysOpensItsKindForTheChannelPlusBase)
{
    // Declared before the model, so it is destroyed after it and the pointer the model holds stays
    // valid.
    OpeningServices services;
    ModelWithServices model;
    model.setServices(&services);
    {
        // Lives in an inner block so that the widgets and their openers are gone before the
        // services are taken from the model.
        QWidget window;
        auto* fader = new CFader(&window);
        fader->setNamedAddress("FEkMixFader/kFader");
        auto* label = new CHotspotLabel(&window);
        label->setText("3");
        label->resize(20, 10);
        const QUuid editor("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}");
        // Two openers share the label and differ in kind and keys: kind 2 with Control, kind 1
        // with no key. The fader supplies the channel, and 56 is added to it.
        new EditorOpener(label, fader, editor, 2, EditorOpener::kControlButton, 56);
        new EditorOpener(label, fader, editor, 1, 0, 56);
        // Before binding nothing opens.
        QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(services.opened.isEmpty());

        model.MAPI_connectWidgets(&window, 2);
        QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseDClick(label, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
        // Shift belongs to neither opener and must open nothing, so the keys have to match
        // exactly. The log below therefore has two entries for three double clicks.
        QTest::mouseDClick(label, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
        const QString id = editor.toString();
        EXPECT_EQ(services.opened, QStringList({ id + " 1 1", id + " 2 1" }));
        ASSERT_EQ(services.windows.size(), 2);
        // The fader is bound at index 2, so both windows are given channel 2 + 56 = 58.
        EXPECT_EQ(services.windows[0]->property("channel").toInt(), 58);
        EXPECT_EQ(services.windows[1]->property("channel").toInt(), 58);
    }
    model.setServices(nullptr);
}

// --- additions to the older controls ---------------------------------------------------------

TEST_F(StripBinding, InvertedButtonIsOnWhileItsParameterIsOffAndClicksWriteTheOpposite)
{
    auto* button = new COnOffButton(window.get());
    button->resize(20, 10);
    button->setNamedAddress("FEkInputPhase/kPhase");
    button->setInvertedLogic(true);
    showWindow();
    connect(1);
    // Parameter 0 shows as on. The click then turns the button off, which means writing 1, and the
    // second click writes 0 again.
    model.consoleChange(button->element, button->parameter, 1, 0);
    EXPECT_TRUE(button->isOn());
    clickAt(button, QPoint(5, 5));
    std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 1);
    EXPECT_FALSE(button->isOn());
    clickAt(button, QPoint(5, 5));
    writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 0);
}

TEST_F(StripBinding, BooleanStateDisplayIsLitOnlyAtItsCompareValue)
{
    auto* lamp = new StateDisplayWidget(window.get());
    lamp->setSubImages(2);
    lamp->setNamedAddress("FEkInputFader/kFader");
    lamp->setCompareValue(823);
    lamp->setBooleanLogic(true);
    connect(0);
    // 822 lies one below the compare value and must stay dark, so the test is for equality, not
    // for a threshold. The last pair checks that the lamp lights again after being dark.
    for (const auto& [value, state] : { std::pair { 823, 1 }, { 822, 0 }, { 0, 0 }, { 823, 1 } }) {
        model.consoleChange(lamp->element, lamp->parameter, 0, value);
        EXPECT_EQ(lamp->state(), state) << value;
    }
}

TEST(DialAdditions, InvertedDialShowsTheMinimumAtTheLastPosition)
{
    CDial dial;
    // 61 pictures for the range 0 to 60, one for each value. Inverted, the picture is 60 minus the
    // value: 0 shows 60 and 15 shows 45.
    dial.setCombinedImage(makeStrip(8, 8, 61));
    dial.setSubImages(61);
    dial.setRange(0, 60);
    dial.acceptNum(0);
    EXPECT_EQ(dial.knobImage(), 0);
    dial.setInverted(true);
    EXPECT_EQ(dial.knobImage(), 60);
    dial.acceptNum(15);
    EXPECT_EQ(dial.knobImage(), 45);
}

TEST_F(StripBinding, FaderDrawnDisabledStillTakesTheUser)
{
    auto* fader = new CFader(window.get());
    fader->resize(16, 138);
    fader->setNamedAddress("FEkInputFader/kFader");
    // Changes the look alone. The widget stays enabled, so the key is accepted and written.
    fader->useDisabledImage(true);
    showWindow();
    connect(0);
    EXPECT_TRUE(keyAccepted(fader, Qt::Key_Up));
    EXPECT_EQ(model.takeWrites().size(), 1u);
}

TEST_F(StripBinding, HorizontalFaderRunsFromTheMinimumAtTheLeft)
{
    auto* fader = new CFader(window.get());
    fader->setHorizontal(true);
    fader->setGeometry(0, 0, 140, 20);
    fader->setNamedAddress("FEkEffect/kEffectMix");
    showWindow();
    connect(0);
    ASSERT_TRUE(fader->isBound());
    model.consoleChange(fader->element, fader->parameter, 0, fader->minimumValue());
    EXPECT_EQ(fader->thumbRect().left(), 0);
    // Three pixels from the right end of a fader 140 wide. A click on the track, away from the
    // thumb, has to bring the level into the upper half with one write.
    clickAt(fader, QPoint(137, 10));
    std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_GT(writes[0].value, (fader->minimumValue() + fader->maximumValue()) / 2);
    EXPECT_GT(fader->thumbRect().left(), 100);
    EXPECT_EQ(fader->thumbRect().height(), 20);
    // Dragged back by its thumb to the left end.
    const QPoint grab = fader->thumbRect().center();
    // Grabbed at its centre and dragged to x = 0, the thumb would lie half outside on the left.
    // The level must stop at the minimum and the thumb at 0.
    QTest::mousePress(fader, Qt::LeftButton, {}, grab);
    QTest::mouseMove(fader, QPoint(0, 10));
    QTest::mouseRelease(fader, Qt::LeftButton, {}, QPoint(0, 10));
    writes = model.takeWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().value, fader->minimumValue());
    EXPECT_EQ(fader->thumbRect().left(), 0);
}

// Agrees to every question and counts them, so that a test can tell a pick that was asked about
// from one that passed unasked.
class CountingConfirm : public NS_Utilities::IConfirmUserAction {
public:
    int asked = 0;
    LONG confirm(int, int, int) override
    {
        ++asked;
        return S_OK;
    }
};

TEST_F(StripBinding, APickOfTheCurrentEntryIsReportedOnlyWhereThePopupAsksForIt)
{
    auto* popup = new CPopup(window.get());
    popup->setLabels("A;B;C;D;E");
    popup->setNamedAddress("FEkPatchInInput/kPatchIn;");
    CountingConfirm confirm;
    popup->setUserConfirmAction(&confirm);
    connect(5);
    // Sets the current entry from the console, so that picking entry 2 afterwards is a repeat and
    // not a change.
    model.consoleChange(popup->element, popup->parameter, popup->channel, 2);
    ASSERT_EQ(popup->currentRawSelection(), 2);
    QSignalSpy raw(popup, &CPopup::rawSelectionChanged);
    popup->choose(2);
    EXPECT_EQ(raw.count(), 0);
    popup->setReportRepeatedPick(true);
    popup->choose(2);
    ASSERT_EQ(raw.count(), 1);
    EXPECT_EQ(raw.last().at(0).toInt(), 2);
    // A repeated pick is only reported: the user is not asked to confirm it and nothing is
    // written.
    EXPECT_EQ(confirm.asked, 0);
    EXPECT_TRUE(model.takeWrites().empty());
    popup->choose(3); // another entry is asked for and written as before
    EXPECT_EQ(confirm.asked, 1);
    EXPECT_EQ(model.takeWrites().size(), 1u);
    // The popup belongs to the window and outlives the local confirm object, so the pointer has to
    // be taken back before the test returns.
    popup->setUserConfirmAction(nullptr);
}

} // namespace
