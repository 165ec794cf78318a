// One binding table over the bound classes: shown without a write, one write per user change,
// unresolved addresses and placeholders hidden and never written; meters, off-thread updates.
#include "WidgetTestSupport.h"

#include "CDial.h"
#include "CEqCurve.h"
#include "CFader.h"
#include "CGateCurve.h"
#include "CHADial.h"
#include "CMeter.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "StateDisplayWidget.h"
#include "qtoptserver/CAppServer.h"

#include <QSignalSpy>

#include <functional>
#include <thread>

namespace {

// One row of the table: how to build a control, the address it is given, the window index it is
// bound for, and whether that index is expected to find an address. The index picks among the
// alternatives that semicolons separate in the address, so bound depends on both fields together.
struct BindingCase {
    const char* label;
    std::function<QWidget*(QWidget*)> make;
    QString address;
    int index;
    bool bound;
    // The user's change, or null for a display.
    std::function<void(QWidget*)> change;
};

// GoogleTest finds this overload by the argument's type and prints the label for a failing row
// instead of its raw bytes.
void PrintTo(const BindingCase& c, std::ostream* os)
{
    *os << c.label;
}

// Returns a factory, not a widget, because the table is built before any QApplication or parent
// need exist. The 40 x 40 size keeps the clicks at (5, 5) inside the control.
template <typename T> std::function<QWidget*(QWidget*)> make()
{
    return [](QWidget* parent) {
        auto* widget = new T(parent);
        widget->resize(40, 40);
        return widget;
    };
}

void pressUp(QWidget* widget)
{
    keyAccepted(widget, Qt::Key_Up);
}

// Index 58 or 60 lies beyond the first alternative. The channel test below has index 58 on channel
// 2 of the mix alternative, so the first one covers 56 indexes, 0 to 55. The fader at 70 has no
// second alternative to fall to and stays unbound.
const BindingCase kCases[] = {
    { "button", make<COnOffButton>(), "FEkInputPhase/kPhase", 3, true,
        [](QWidget* w) { clickAt(w, QPoint(5, 5)); } },
    { "popup",
        [](QWidget* parent) {
            auto* popup = new CPopup(parent);
            // The change picks entry 3, so the list needs enough entries for the choice to exist.
            popup->setLabels("A;B;C;D;E");
            return popup;
        },
        "FEkPatchInInput/kPatchIn;", 5, true,
        [](QWidget* w) { static_cast<CPopup*>(w)->choose(3); } },
    { "dial", make<CDial>(), "FEkInputHPF/kEQHPFFreq", 7, true, pressUp },
    { "head-amp dial", make<CHADial>(), "FEkBackupInputHA/kHAGain", 1, true, pressUp },
    { "fader", make<CFader>(), "FEkInputFader/kFader;10FEkMixFader/kFader", 58, true, pressUp },
    { "state display", make<StateDisplayWidget>(), "FEkInputStMonoLCR/kStMonoLCR", 0, true,
        nullptr },
    { "eq curve", make<CEqCurve>(), "FEkInputEQ;10FEkMixEQ;08FEkMatrixEQ;03FEkStereoEQ", 60, true,
        [](QWidget* w) {
            auto* curve = static_cast<CEqCurve*>(w);
            // The wheel is sent at the handle's own position, since a turn elsewhere on the curve
            // need not concern that band.
            wheelAccepted(curve, 1, curve->handlePosition(1));
        } },
    { "gate curve", make<CGateCurve>(), "FEkInputDynamics1/kDynaThreshold", 4, true, nullptr },
    // Placeholders and unknown names bind nothing and never write.
    { "dial on FE", make<CDial>(), "FE;10FEkMixBalance/kBalance", 0, false, pressUp },
    { "dial on 10FE", make<CDial>(), "FEkInputHPF/kEQHPFFreq;10FE", 60, false, pressUp },
    { "button on unknown name", make<COnOffButton>(), "FEkNoSuchElement/kPhase", 2, false,
        [](QWidget* w) { clickAt(w, QPoint(5, 5)); } },
    { "fader beyond its alternatives", make<CFader>(), "FEkInputFader/kFader", 70, false, pressUp },
    { "popup on unknown parameter",
        [](QWidget* parent) {
            auto* popup = new CPopup(parent);
            popup->setLabels("A;B;C");
            return popup;
        },
        "FEkPatchInInput/kNoSuchParameter", 0, false,
        [](QWidget* w) { static_cast<CPopup*>(w)->choose(2); } },
};

class Binding : public WidgetTest, public ::testing::WithParamInterface<BindingCase> { };

// The window is shown before the binding, because isVisible() is false for any child of a hidden
// window and would say nothing about the binding. The record is emptied at each stage, so a write
// is blamed on the stage that made it.
TEST_P(Binding, ShowsWithoutWritingAndWritesOncePerUserChange)
{
    const BindingCase& c = GetParam();
    QWidget* widget = c.make(window.get());
    auto* proxy = dynamic_cast<CMemProxyWidget*>(widget);
    ASSERT_NE(proxy, nullptr);
    // Casting across from a plain QObject pointer must find the proxy base as well, not only from
    // the widget type.
    ASSERT_NE(dynamic_cast<TMemProxy*>(static_cast<QObject*>(widget)), nullptr);
    widget->setFocusPolicy(Qt::ClickFocus);
    proxy->setNamedAddress(c.address);
    showWindow();
    connect(c.index);
    EXPECT_TRUE(model.takeWrites().empty()) << "binding wrote";
    ASSERT_EQ(proxy->isBound(), c.bound);
    EXPECT_EQ(widget->isVisible(), c.bound);
    if (c.bound) {
        // A console change shows without a write.
        const int target = std::min(proxy->maximumValue(), proxy->minimumValue() + 1);
        // The target is one above the minimum, but held to the maximum, so a parameter with a
        // single value still gets one in range. For a range of 0 to 1 it is 1.
        model.consoleChange(proxy->element, proxy->parameter, proxy->channel, target);
        EXPECT_EQ(proxy->currentValue(), target);
        EXPECT_TRUE(model.takeWrites().empty()) << "a refresh wrote";
    }
    if (!c.change)
        return;
    widget->show(); // an unbound control the window shows anyway still writes nothing
    c.change(widget);
    const std::vector<WidgetWrite> writes = model.takeWrites();
    if (!c.bound) {
        EXPECT_TRUE(writes.empty());
        return;
    }
    // Exactly one, so that a control which writes once from its input handler and again from its
    // own refresh fails here. The parameter is not compared below, since an EQ curve draws several
    // of them under one binding.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].element, proxy->element);
    EXPECT_EQ(writes[0].channel, proxy->channel);
    EXPECT_EQ(writes[0].marks, 2047u);
    EXPECT_EQ(writes[0].transmit, 1);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, Binding, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<BindingCase>& info) {
        QString name = QString::fromLatin1(info.param.label);
        // GoogleTest takes only letters, digits and underscores in a generated name: "head-amp
        // dial" becomes "head_amp_dial". Labels must still differ after this, as a name may occur
        // only once.
        name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
        return name.toStdString();
    });

// The tests from here on use the same fixture without a parameter. They run once each and must not
// call GetParam(), which is only valid in a TEST_P.
TEST_F(Binding, ChannelFollowsTheIndexAndAnElementAloneBindsItsFirstParameter)
{
    auto* button = new COnOffButton(window.get());
    // The first alternative names an element without a parameter, the second names both.
    button->setNamedAddress("FEkInputEQ;10FEkMixEQ/kEQOn");
    connect(55);
    EXPECT_TRUE(button->isBound());
    EXPECT_EQ(button->element, 60); // kInputEQ
    EXPECT_EQ(button->parameter, 0); // kEQFlat
    EXPECT_EQ(button->channel, 55);
    // The inputs take indexes 0 to 55, so 58 is counted from the start of the mixes: 58 - 56 = 2.
    connect(58); // the mix alternative
    EXPECT_TRUE(button->isBound());
    EXPECT_NE(button->element, 60);
    EXPECT_EQ(button->channel, 2);
}

TEST_F(Binding, MeterRequestsDataOnlyWhileConnectedAndTakesNullAndLevelData)
{
    auto* meter = new CMeter(window.get());
    meter->setMeterSelector(4);
    meter->setNamedAddress("FEkMeterInput/kMeterInPreAtt");
    connect(2);
    ASSERT_EQ(model.meterRequests().size(), 1u);
    // A copy, not a reference: the record is a vector that grows with the next request and may
    // move its entries.
    const MeterRequest first = model.meterRequests().back();
    EXPECT_TRUE(first.on);
    EXPECT_EQ(first.proxy, static_cast<TMemProxyBasic*>(meter));
    EXPECT_EQ(first.element, 482);
    EXPECT_EQ(first.parameter, 1);
    EXPECT_EQ(first.channel, 2);

    meter->process(nullptr, 0, 1); // the walk's refresh carries no data
    // The second byte is read as the level and the fourth as the peak, as the two checks below
    // show.
    const quint8 level[4] = { 0, 100, 0, 120 };
    meter->process(level, 0, 0);
    EXPECT_EQ(meter->level(), 100);
    EXPECT_EQ(meter->peak(), 120);
    // A level byte of 127 is held to the top level instead of being shown as it is.
    const quint8 overRange[4] = { 63, 127, 1, 0 };
    meter->process(overRange, 0, 0);
    EXPECT_EQ(meter->level(), CMeter::kTopLevel);

    connect(60); // no alternative for a mix: the request ends
    ASSERT_EQ(model.meterRequests().size(), 2u);
    EXPECT_FALSE(model.meterRequests().back().on);
    // The ending request must name the channel that was asked for, 2, and not anything from the
    // new index. Otherwise the console would go on sending the old channel's data.
    EXPECT_EQ(model.meterRequests().back().channel, 2);
    EXPECT_FALSE(meter->requesting());
    EXPECT_TRUE(meter->isHidden());
}

// A reduction meter runs backwards: 127 means no reduction and shows 0, while 27 shows 127 - 27 =
// 100.
TEST_F(Binding, GainReductionMeterShowsTheReductionFromItsResetLevel)
{
    auto* meter = new CMeter(window.get());
    meter->setMeterSelector(103);
    meter->setNamedAddress("FEkMeterInput/kMeterInDYN1GR");
    connect(0);
    const quint8 reset[4] = { 63, 127, 0, 0 };
    meter->process(reset, 0, 0);
    EXPECT_EQ(meter->level(), 0);
    const quint8 reduced[4] = { 0, 27, 0, 0 };
    meter->process(reduced, 0, 0);
    EXPECT_EQ(meter->level(), 100);
}

TEST_F(Binding, AnOffThreadBurstIsOneUpdate)
{
    CAppServer* server = CAppServer::Instance(); // its dispatcher runs posted updates
    auto* dial = new CDial(window.get());
    dial->setNamedAddress("FEkInputHPF/kEQHPFFreq");
    connect(0);
    // Each refresh of the dial reports its text, so the number of reports is the number of updates
    // that ran.
    QSignalSpy texts(dial, &CValueControl::textualValueChange);
    std::thread burst([dial] {
        for (int i = 0; i < 50; ++i)
            dial->process(nullptr, 0, 0);
    });
    // This thread runs no events while it waits here, so all 50 calls are made before the first
    // posted update can run. That makes the expected count of one independent of timing.
    burst.join();
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return texts.count() >= 1; }));
    // Waiting for one report would pass even if more were queued, so further events get 50 ms to
    // show up.
    zt4r::test::processEventsFor(50);
    EXPECT_EQ(texts.count(), 1);
    EXPECT_TRUE(model.takeWrites().empty());
    server->release();
}

TEST_F(Binding, ResetAndPasteWriteThroughAndCopyRecordsTheValue)
{
    auto* dial = new CDial(window.get());
    dial->setNamedAddress("FEkInputHPF/kEQHPFFreq");
    connect(1);
    // The value comes from the console's side, which leaves no write, so the record afterwards
    // holds the reset's write alone.
    model.consoleChange(59, dial->parameter, 1, 5);
    dial->reset2defaults(0);
    const std::vector<WidgetWrite> reset = model.takeWrites();
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0].value, model.MAPI_getDefaultValue(59, dial->parameter, 1, false, nullptr));

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Value 9 is copied, then the console moves to 2 before the paste. The write of 9 can then
        // only come from the bytes.
        model.consoleChange(59, dial->parameter, 1, 9);
        dial->copyParameters(out, 0);
    }
    // One parameter takes 10 bytes in the copy; the EQ curve test below builds on that size.
    EXPECT_EQ(bytes.size(), 10);
    model.consoleChange(59, dial->parameter, 1, 2);
    QDataStream in(bytes);
    dial->pasteParameters(in, 0);
    const std::vector<WidgetWrite> pasted = model.takeWrites();
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].value, 9);
}

TEST_F(Binding, EqCurveFollowsAndCopiesEveryParameterItDraws)
{
    auto* curve = new CEqCurve(window.get());
    curve->resize(191, 89);
    curve->setNamedAddress("FEkInputEQ;10FEkMixEQ;08FEkMatrixEQ;03FEkStereoEQ");
    connect(3);
    ASSERT_TRUE(curve->isBound());
    // Bands count from zero here, so gainIndex(1) is the gain of band 2, and handlePosition(1) is
    // that band's handle.
    const short gain2 = curve->parameterNumber(CEqCurve::gainIndex(1));
    ASSERT_GE(gain2, 0);
    const QPoint before = curve->handlePosition(1);
    model.consoleChange(60, gain2, 3, model.MAPI_getMaxValue(60, gain2, 3, nullptr));
    // Widget coordinates grow downwards, so more gain means a smaller y.
    EXPECT_LT(curve->handlePosition(1).y(), before.y()) << "a gain change did not reach the curve";
    EXPECT_TRUE(model.takeWrites().empty());

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    curve->copyParameters(out, 0);
    // At 10 bytes a parameter this asks for at least 15 of them.
    EXPECT_GE(bytes.size(), 10 * 15) << "copy must cover every drawn parameter";
}

// Bands 2 and 3 are peaking only: the curve asks for no type of theirs, and its binding names
// nothing the console does not have, while the outer bands keep their types.
QStringList g_warnings;
// Qt takes a plain function pointer as its message handler, which a capturing lambda cannot be, so
// the texts are gathered in a variable outside the test.
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

TEST_F(Binding, EqCurveBindsWithoutUnknownNames)
{
    // The list outlives a single test, so it must start empty here.
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&recordWarning);
    auto* curve = new CEqCurve(window.get());
    curve->resize(191, 89);
    curve->setNamedAddress("FEkInputEQ;10FEkMixEQ;08FEkMatrixEQ;03FEkStereoEQ");
    connect(3);
    // The old handler is put back before the first ASSERT, because a failing one leaves the test
    // at once and would keep this handler installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(curve->isBound());
    EXPECT_EQ(g_warnings, QStringList());
    EXPECT_GE(curve->parameterNumber(CEqCurve::typeIndex(0)), 0);
    EXPECT_GE(curve->parameterNumber(CEqCurve::typeIndex(3)), 0);
}

} // namespace
