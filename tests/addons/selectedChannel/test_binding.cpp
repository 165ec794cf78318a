// The window on the real console model linked with the virtual console: every address
// resolves, each control binds its channel kind's parameter or hides, binding writes nothing,
// and each user action writes one change of the control's own parameter, which the console
// receives; the console's changes move the controls.
#include "SelectedChannelTestSupport.h"

#include "CDial.h"
#include "CFader.h"
#include "CLabelDisplay.h"
#include "CMemProxyWidget.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QHash>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <functional>

using namespace zt4r::test;

namespace {

// One ';'-separated alternative of a named address.
struct Alternative {
    int count; // indexes it covers (-1: the first alternative, as many as its element has)
    QString code; // the channel code: "FE" or a fixed channel in hex
    QString name; // "element/parameter", "element" or empty
};

QList<Alternative> alternatives(const QString& address)
{
    QList<Alternative> out;
    const QStringList parts = address.split(QLatin1Char(';'));
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (i > 0 && p.isEmpty())
            continue; // an empty trailing entry
        if (i == 0)
            out.append({ -1, p.left(2), p.mid(2) });
        else
            out.append({ p.left(2).toInt(nullptr, 16), p.mid(2, 2), p.mid(4) });
    }
    return out;
}

class SelectedChannelBound : public SelectedChannelWindowTest { };

TEST_F(SelectedChannelBound, EveryAddressResolves)
{
    int names = 0;
    for (const auto& [widget, proxy] : proxies()) {
        for (const Alternative& a : alternatives(proxy->namedAddress())) {
            if (a.name.isEmpty())
                continue;
            ++names;
            const Address resolved = resolveName(api(), QString(a.name).remove(QLatin1Char('@')));
            EXPECT_GT(resolved.element, 0)
                << widget->objectName().toStdString() << ": " << a.name.toStdString();
            if (a.name.contains(QLatin1Char('/'))) {
                EXPECT_GE(resolved.parameter, 0)
                    << widget->objectName().toStdString() << ": " << a.name.toStdString();
            }
        }
    }
    EXPECT_GT(names, 300);
}

class SelectedChannelBoundAt : public SelectedChannelWindowTest,
                               public ::testing::WithParamInterface<int> { };

// The kinds of the window's index: the first index of each and the alternative that names it.
struct KindRange {
    int first;
    int alternative;
};

KindRange kindOf(int index)
{
    if (index < 56)
        return { 0, 0 };
    if (index < 72)
        return { 56, 1 };
    if (index < 80)
        return { 72, 2 };
    return { 80, 3 };
}

TEST_P(SelectedChannelBoundAt, EachControlBindsItsKindsParameterOrHides)
{
    const int index = GetParam();
    // The model keeps the resolved entries and replaces the text: read the addresses first.
    QHash<QWidget*, QString> addresses;
    for (const auto& [widget, proxy] : proxies())
        addresses.insert(widget, proxy->namedAddress());
    bind();
    api()->MAPI_connectWidgets(&window(), index);
    const KindRange kind = kindOf(index);
    // The resolver counts the first entry by its element's channels, not the 56 the window
    // counts on. So these bind at output indexes what is not theirs, and the window's channel
    // switching re-addresses them: the channel icon (64 channels), the key-in and the channel
    // cue (60), the insert return (48: from the stereo inputs on), the balance dial (its first
    // entry "FE" counts 48). The fader meters follow the console's meter point instead, and
    // the dials of dynamics 1 the processor's type (re-bound for the window's own channel).
    const QHash<QString, int> exceptionsFrom = { { "ch_popup", 56 }, { "faderCue", 56 },
        { "gateCue", 56 }, { "insertInPopup", 48 }, { "BalanceDial", 48 }, { "faderMeter", 0 },
        { "faderMeterSigma", 0 }, { "gateThresholdDial", 0 }, { "gateRangeDial", 0 },
        { "gateAttackDial", 0 }, { "gateGainDial", 0 } };
    int bound = 0;
    for (const auto& [widget, proxy] : proxies()) {
        const QString name = widget->objectName();
        const QString address = addresses.value(widget);
        if (address.isEmpty())
            continue;
        if (exceptionsFrom.contains(name) && index >= exceptionsFrom.value(name))
            continue;
        const QList<Alternative> alts = alternatives(address);
        std::optional<Alternative> mine;
        if (kind.alternative < alts.size()) {
            const Alternative& a = alts[kind.alternative];
            if (!a.name.isEmpty() && (a.count < 0 || index - kind.first < a.count))
                mine = a;
        }
        const std::string what = name.toStdString() + " at " + std::to_string(index);
        if (!proxy->isBound()) {
            EXPECT_TRUE(widget->isHidden() || proxy->disableAutoHide()) << what;
            continue;
        }
        ++bound;
        ASSERT_TRUE(mine.has_value())
            << what << " binds " << proxy->element << "/" << proxy->parameter;
        const Address expected = resolveName(api(), QString(mine->name).remove(QLatin1Char('@')));
        const bool fixed = mine->code != QLatin1String("FE");
        const int channel = fixed ? mine->code.toInt(nullptr, 16) : index - kind.first;
        EXPECT_EQ(proxy->element, expected.element) << what;
        EXPECT_EQ(proxy->channel, channel) << what;
        if (mine->name.contains(QLatin1Char('/'))) {
            const int step = mine->name.contains(QLatin1Char('@')) ? 3 * (index - kind.first) : 0;
            EXPECT_EQ(proxy->parameter, expected.parameter + step) << what;
        }
        // The head amp dial shows only while the channel's input patch has a head amp.
        if (name == "HADial")
            continue;
        EXPECT_FALSE(widget->isHidden()) << what;
    }
    EXPECT_GT(bound, 40);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SelectedChannelBoundAt, ::testing::Values(0, 48, 56, 72, 80, 82));

TEST_F(SelectedChannelBound, BindingWritesNothing)
{
    bind();
    EXPECT_TRUE(awaitChanges(1).empty());
    // A second bind with the same model changes nothing.
    window().setMemAPI(api());
    EXPECT_TRUE(awaitChanges(1).empty());
}

// The interim start-up hides the two controls whose input alternative would bind what is not
// theirs: a click where they are writes only what lies beneath.
TEST_F(SelectedChannelBound, HiddenHighPassAndStereoMonoGridWriteNothingElse)
{
    bind();
    showWindow();
    EXPECT_TRUE(window().eqHPF->isHidden());
    EXPECT_TRUE(window().stMonoSendGroup->isHidden());
    QTest::mouseClick(
        window().windowHandle(), Qt::LeftButton, {}, centreIn(window().eqHPF, &window()));
    EXPECT_TRUE(awaitChanges(1).empty());

    auto* on = window().matrixSendWidgets[0]->findChild<COnOffButton*>("onButton_1");
    QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {},
        centreIn(on, &window(), on->pictureRect().center()));
    const std::vector<Address> changes = awaitChanges(1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].element, kInputToMatrix);
    EXPECT_EQ(changes[0].parameter, kMatrix1On);
    EXPECT_EQ(changes[0].channel, 0);
}

struct ActionCase {
    const char* label;
    const char* control; // object name of the control acted on
    std::function<void(SelectedChannelWindowTest&, QWidget*)> act;
    const char* address; // the parameter written ("element/parameter", channel 0); null: none
    int value = -1; // the value written (a button of a shared parameter: its clip value - 1)
};

void clickPicture(SelectedChannelWindowTest& t, QWidget* control)
{
    auto* button = static_cast<COnOffButton*>(control);
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
        centreIn(button, window, button->pictureRect().center()));
    (void)t;
}

void type(QWidget* control, const char* text)
{
    auto* display = static_cast<CLabelDisplay*>(control);
    display->beginEdit();
    ASSERT_NE(display->editor(), nullptr);
    display->editor()->setText(QString::fromLatin1(text));
    QTest::keyClick(display->editor(), Qt::Key_Return);
}

void wheel(QWidget* control)
{
    QWheelEvent event(QPointF(control->rect().center()),
        QPointF(control->mapToGlobal(control->rect().center())), QPoint(), QPoint(0, 120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(control, &event);
}

void drag(QWidget* control)
{
    const QPoint from = control->rect().center();
    QTest::mousePress(control, Qt::LeftButton, {}, from);
    // One step of the drag: one change.
    const QPoint to = from - QPoint(0, 6);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(control->mapToGlobal(to)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &move);
    QTest::mouseRelease(control, Qt::LeftButton, {}, to);
}

class SelectedChannelAction : public SelectedChannelWindowTest,
                              public ::testing::WithParamInterface<ActionCase> { };

TEST_P(SelectedChannelAction, WritesOneChangeOfItsOwnParameter)
{
    const ActionCase& c = GetParam();
    bind();
    showWindow();
    QWidget* control = window().findChild<QWidget*>(QLatin1String(c.control));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible()) << c.control;
    c.act(*this, control);
    const std::vector<Address> changes = awaitChanges(c.address ? 1 : 1);
    if (!c.address) {
        EXPECT_TRUE(changes.empty()) << c.label;
        return;
    }
    ASSERT_EQ(changes.size(), 1u) << c.label;
    const Address expected = resolveName(api(), QLatin1String(c.address));
    EXPECT_EQ(changes[0].element, expected.element) << c.label;
    EXPECT_EQ(changes[0].parameter, expected.parameter) << c.label;
    EXPECT_EQ(changes[0].channel, 0) << c.label;
    if (c.value >= 0) {
        EXPECT_EQ(modelValue(changes[0]), c.value) << c.label;
    }
    EXPECT_TRUE(waitUntil([&] {
        return m_console.value(expected.element, expected.parameter, 0) == modelValue(changes[0]);
    })) << c.label;
}

const ActionCase kActions[] = {
    { "drag a dial", "HPFDial", [](auto&, QWidget* w) { drag(w); }, "kInputHPF/kEQHPFFreq" },
    { "wheel on a dial", "PanDial", [](auto&, QWidget* w) { wheel(w); }, "kInputPan/kChannelPan" },
    { "wheel on the fader", "stereoFader", [](auto&, QWidget* w) { wheel(w); },
        "kInputFader/kFader" },
    { "click a switch", "phaseOnOff", clickPicture, "kInputPhase/kPhase", 1 },
    { "click a mode of a pair", "ModeLCR", clickPicture, "kInputStMonoLCR/kStMonoLCR", 1 },
    { "click an EQ type", "eqType2", clickPicture, "kInputEQ/kEQType", 1 },
    { "click a band shape", "eqShelfHigh", clickPicture, "kInputEQ/kEQ4Type", 1 },
    { "click a pass filter band", "eqLPF", clickPicture, "kInputEQ/kEQ4Type", 2 },
    { "click a send on", "onButton_1", clickPicture, "kInputToMix/kMix1On" },
    { "click a send pre", "preButton_2", clickPicture, "kInputToMix/kMix2Pos" },
    { "type 2.5 at the fader", "faderFaderDisplay", [](auto&, QWidget* w) { type(w, "2.5"); },
        "kInputFader/kFader" },
    { "type -10 at a gain", "eqG_1Display", [](auto&, QWidget* w) { type(w, "-10"); },
        "kInputEQ/kEQ1G" },
    { "type abc", "HPFDisplay", [](auto&, QWidget* w) { type(w, "abc"); }, nullptr },
    { "drag a send level", "mixDial_3", [](auto&, QWidget* w) { drag(w); },
        "kInputToMix/kMix3Level" },
};

INSTANTIATE_TEST_SUITE_P(Families, SelectedChannelAction, ::testing::ValuesIn(kActions),
    [](const ::testing::TestParamInfo<ActionCase>& info) {
        std::string n = info.param.label;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST_F(SelectedChannelBound, ConsoleChangesMoveTheControls)
{
    bind();
    m_console.sendParameterChange(kInputPhase, kPhase, 0, 1);
    EXPECT_TRUE(waitUntil([&] { return window().phaseOnOff->isOn(); }));
    m_console.sendParameterChange(kInputFader, kFader, 0, 600);
    EXPECT_TRUE(waitUntil([&] { return window().stereoFader->value() == 600; }));
    m_console.sendParameterChange(kInputToMix, kMix1Level, 0, 77);
    auto* send = window().findChild<CDial*>("mixDial_1");
    EXPECT_TRUE(waitUntil([&] { return send->value() == 77; }));
    EXPECT_TRUE(awaitChanges(1).empty()); // nothing echoed
}

TEST_F(SelectedChannelBound, ClickedDialAndFaderTakeTheKeysOneChangeEach)
{
    bind();
    showWindow();
    for (QWidget* control :
        { static_cast<QWidget*>(window().HPFDial), static_cast<QWidget*>(window().stereoFader) }) {
        m_console.clearReceived();
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        ASSERT_TRUE(control->hasFocus());
        settle();
        const size_t start = changesReceived().size();
        size_t expected = start;
        for (Qt::Key key : { Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                 Qt::Key_End, Qt::Key_Home }) {
            QTest::keyClick(control, key);
            ++expected;
            EXPECT_EQ(awaitChanges(expected).size(), expected)
                << control->objectName().toStdString() << " key " << key;
        }
    }
}

TEST_F(SelectedChannelBound, DisplayEditsWithEnterAndEsc)
{
    bind();
    showWindow();
    CLabelDisplay* display = window().eqAttDisplay;
    display->beginEdit();
    display->editor()->setText("-3");
    QTest::keyClick(display->editor(), Qt::Key_Escape);
    EXPECT_TRUE(awaitChanges(1).empty());
    EXPECT_EQ(display->editor(), nullptr);
    display->beginEdit();
    display->editor()->setText("-3");
    QTest::keyClick(display->editor(), Qt::Key_Return);
    EXPECT_EQ(awaitChanges(1).size(), 1u);
    EXPECT_EQ(display->editor(), nullptr);
}

TEST_F(SelectedChannelBound, OpenListTakesArrowsEnterAndEsc)
{
    bind();
    showWindow();
    CPopup* popup = window().insertPosPopup;
    auto open = [&] {
        QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, centreIn(popup, &window()));
        return waitUntil([&] { return popup->openList() != nullptr; });
    };
    ASSERT_TRUE(open());
    QTest::keyClick(popup->openList(), Qt::Key_Down);
    QTest::keyClick(popup->openList(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return popup->openList() == nullptr; }));
    EXPECT_TRUE(awaitChanges(1).empty());

    ASSERT_TRUE(open());
    const int before = popup->currentRawSelection();
    QTest::keyClick(popup->openList(), before == 0 ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(popup->openList(), Qt::Key_Return);
    const std::vector<Address> changes = awaitChanges(1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].element, kInputInsert);
    EXPECT_NE(popup->currentRawSelection(), before);
}

} // namespace
