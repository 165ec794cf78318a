// The DCA window over the real console model and the virtual console: its plug-in contract,
// its form on both frames, the recall-safe lamp, the nominal lamp, the inverted on button, the
// missing layer menu, the layout record, the binding, the keys and the screenshots.
#include "CMemProxyWidget.h"
#include "FormChecks.h"
#include "MasterDCAAddOn.h"
#include "MasterDCAIEditorExtensions.h"
#include "StripWindowTest.h"

#include <QKeySequence>
#include <QMenu>

using namespace zt4r::test;

namespace {

// Runs the DCA window through its plug-in, from the descriptor to console edits and pictures. Most
// tests open and bind the window through the shared strip fixture, set a value from the console
// side and then read the lamp or button of one strip. The contract test has no fixture and holds
// the plug-in by itself, released through this deleter. Strips, channels and addresses count from
// 0, while object names and titles count from 1.
struct AddOnDeleter {
    void operator()(MasterDCAAddOn* addOn) const { addOn->Release(); }
};

TEST(MasterDCAAddOnContract, OneKindWithItsDescriptorWindowAndResults)
{
    std::unique_ptr<MasterDCAAddOn, AddOnDeleter> addOn(
        TComObjectBlock::create<MasterDCAAddOn>(nullptr));
    expectOverviewKind(
        *addOn, { "{BA017FF8-2A53-42CA-B39C-E56EA927E017}", "DCA", "Ctrl+Alt+8", 209, 7 });
    LONG result = -1;
    // Declared after the plug-in, the window is destroyed before it, as locals go in reverse
    // order.
    std::unique_ptr<QWidget> window(addOn->createWindow(1, &result));
    ASSERT_TRUE(window);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window->windowTitle(), "DCA");
    // Eight strips of 54 pixels make a width of 432.
    EXPECT_EQ(window->size(), QSize(8 * 54, 203));
    EXPECT_NE(addOn->editorExtensions(window.get(), &result), nullptr);
    const QList<CMasterDCA*> strips
        = static_cast<MasterDCAIEditorExtensions*>(window.get())->dcaStrips();
    ASSERT_EQ(strips.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(strips[i]->objectName(), QStringLiteral("ChannelStrip%1").arg(i + 1));
        EXPECT_EQ(strips[i]->hotTitle->text(), QString::number(i + 1));
        EXPECT_EQ(strips[i]->index(), i);
    }
}

class DcaWindow : public StripWindowTest<MasterDCAAddOn, MasterDCAIEditorExtensions> {
protected:
    // An index outside the list gives a null pointer instead of an assertion, so tests stay within
    // 0 to 7.
    CMasterDCA* strip(int i) const { return m_window->dcaStrips().value(i); }
};

class DcaFrames : public DcaWindow, public ::testing::WithParamInterface<bool> { };

TEST_P(DcaFrames, FormIsSound)
{
    setFrame(GetParam());
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_DCA_IMAGES);
    // The optional group lets the pattern match an empty name as well as the viewport's name, and
    // nothing else.
    options.unplacedParents = QStringLiteral("^(qt_scrollarea_viewport)?$");
    // The check receives a way to make windows, not a finished one, so the fixture's own m_window
    // stays empty in this test.
    const QStringList problems
        = formProblems([&] { return m_addOn->createWindow(1, nullptr); }, *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, DcaFrames, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "On48" : "On32");
    });

struct SafeCase {
    int own;
    int all;
    int lit;
};

// Each case gives the DCA's own safe, the wide safe and the lamp expected from them; the lamp is
// the OR of the two.
class DcaRecallSafe : public DcaWindow, public ::testing::WithParamInterface<SafeCase> { };

TEST_P(DcaRecallSafe, TheLampIsLitByTheDcasOwnOrTheDcaWideSafe)
{
    const SafeCase& c = GetParam();
    bind();
    const Address own = resolve("kSetupRecallSafeDCA/kRecallSafeOn", 2);
    const Address all = resolve("kSetupRecallSafeDCAAll/kRecallSafeOn", 2);
    // The two safes share a parameter name and differ in their element, so a mix-up of the two
    // would show here.
    EXPECT_EQ(own.element, 265);
    EXPECT_EQ(all.element, 266);
    consoleSets(own, c.own);
    consoleSets(all, c.all);
    EXPECT_EQ(strip(2)->RecallSafePixmap->state(), c.lit);
    // The neighbours on both sides have to stay dark, even when the wide safe of channel 2 is on.
    for (int i : { 1, 3 })
        EXPECT_EQ(strip(i)->RecallSafePixmap->state(), 0) << "another DCA's safe";
}

INSTANTIATE_TEST_SUITE_P(OwnAndAll, DcaRecallSafe,
    ::testing::Values(
        SafeCase { 0, 0, 0 }, SafeCase { 0, 1, 1 }, SafeCase { 1, 0, 1 }, SafeCase { 1, 1, 1 }),
    [](const ::testing::TestParamInfo<SafeCase>& info) {
        // The suffix is made of the two inputs, such as 01 for the wide safe alone, which keeps
        // the four names distinct.
        return std::to_string(info.param.own) + std::to_string(info.param.all);
    });

TEST_F(DcaWindow, TheRecallSafeRuleWaitsForTheModelAndTheEightDcas)
{
    open();
    // Not connected yet: nothing changes.
    strip(0)->RecallSafePixmap->setValue(1);
    // The lamp was lit by hand first. With no safe set, a rule that ran would put it out, so a
    // lamp still lit proves that it did nothing.
    strip(0)->handle_safeRecallLogic(0);
    EXPECT_EQ(strip(0)->RecallSafePixmap->state(), 1);
    bind();
    EXPECT_EQ(strip(0)->RecallSafePixmap->state(), 0) << "bound: the model's safes show";
    // A ninth DCA has no lamp to drive.
    strip(0)->setLayerNumber(9);
    // The strip is still bound here, so it is the number 9 that stops the rule, not a missing
    // model.
    strip(0)->RecallSafePixmap->setValue(1);
    strip(0)->handle_safeRecallLogic(0);
    EXPECT_EQ(strip(0)->RecallSafePixmap->state(), 1);
}

TEST_F(DcaWindow, TheNominalLampIsLitAt823AndTheOnButtonShowsTheMuteInverted)
{
    bind();
    const Address fader = resolve("kDCAFader/kFader", 4);
    // The values on either side of 823 show that the lamp needs an exact match and is no
    // threshold.
    for (auto [value, lit] : { std::pair { 822, 0 }, std::pair { 823, 1 }, std::pair { 824, 0 } }) {
        consoleSets(fader, value);
        EXPECT_EQ(strip(4)->NominalDisplay->state(), lit) << value;
    }
    const Address mute = resolve("kDCAMute/kDCAMuteOn", 4);
    // Unmuted comes last, so the click below starts from a lit button and has to write 1 to the
    // mute.
    for (int muted : { 1, 0 }) {
        consoleSets(mute, muted);
        EXPECT_EQ(strip(4)->onofOn->isOn(), muted == 0);
    }
    showWindow();
    m_console.clearReceived();
    QTest::mouseClick(strip(4)->onofOn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return modelValue(mute) == 1; }));
    EXPECT_FALSE(strip(4)->onofOn->isOn());
}

TEST_F(DcaWindow, NoLayerMenuAndTheLayoutRecordKeepsTheHeight)
{
    bind();
    unsigned position = 0;
    EXPECT_EQ(m_window->nextLayerName(position), nullptr);
    QMenu menu;
    // The call reports false but still leaves three entries in the menu, the first two of them
    // disabled.
    EXPECT_FALSE(m_window->layerHandler()->populateLayerMenu(&menu, m_window.data()));
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    EXPECT_FALSE(menu.actions()[1]->isEnabled());
    EXPECT_FALSE(m_window->layerHandler()->executeLayerMenu(m_window.data(), QPoint(10, 10)));
    // A number, a text that is no number and 0 are all accepted with result 0, and none may change
    // the height of 203.
    for (const QVariant& record :
        { QVariant(5u), QVariant(QStringLiteral("text")), QVariant(0u) }) {
        EXPECT_EQ(m_window->loadPrivateData(record), 0);
        processEventsFor(10);
        EXPECT_EQ(m_window->height(), 203) << record.toString().toStdString();
    }
    QVariant saved;
    EXPECT_EQ(m_window->savePrivateData(saved), 0);
    EXPECT_EQ(saved.toUInt(), 0u);
}

TEST_F(DcaWindow, BindingResolvesEveryAddressEditsOnceAndFollowsTheConsole)
{
    bind();
    showWindow();
    const QStringList unbound = unboundControls(*m_window);
    EXPECT_TRUE(unbound.isEmpty()) << unbound.join('\n').toStdString();
    // Three different strips are used, so a binding that put every strip on one channel would
    // fail.
    expectOneEditAndTheConsolesChange(strip(7)->fadFader, resolve("kDCAFader/kFader", 7));
    expectOneEditAndTheConsolesChange(strip(0)->onofCue, resolve("kSetupCueDCA/kCueOn", 0));
    expectOneEditAndTheConsolesChange(strip(3)->onofOn, resolve("kDCAMute/kDCAMuteOn", 3));
    const int objects = int(m_window->findChildren<QObject*>().size());
    // A second binding must reuse what the first one made; the count of descendants would grow if
    // it added objects.
    m_window->setMemAPI(api());
    EXPECT_EQ(int(m_window->findChildren<QObject*>().size()), objects);
}

TEST_F(DcaWindow, KeysTypeTheLevelAndTheNameTakesEightCharacters)
{
    bind();
    showWindow();
    expectTypedLevel(strip(5)->lblFader, strip(5)->fadFader);
    expectNameEditing(strip(5)->edName, strip(5)->nameObserver());
}

TEST_F(DcaWindow, Screens)
{
    bind();
    // One lamp is lit by the DCA's own safe and the other by the wide safe, so the picture shows
    // both ways, with strip 3 at its nominal level.
    consoleSets(resolve("kSetupRecallSafeDCA/kRecallSafeOn", 1), 1);
    consoleSets(resolve("kSetupRecallSafeDCAAll/kRecallSafeOn", 5), 1);
    consoleSets(resolve("kDCAFader/kFader", 3), 823);
    showWindow();
    processEventsFor(50);
    EXPECT_EQ(strip(1)->RecallSafePixmap->state(), 1);
    EXPECT_EQ(strip(5)->RecallSafePixmap->state(), 1);
    shootAs(*m_window, "dca", "safe");
}

} // namespace
