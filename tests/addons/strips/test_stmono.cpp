// The STEREO/MONO window over the real console model and the virtual console: its plug-in
// contract, its form on both frames, the channel codes of its controls, the send blocks that
// fold together, the labels and names, the openers, the keys and the screenshots.
#include "CMemProxyWidget.h"
#include "FormChecks.h"
#include "LayerIEditorExtensions.h"
#include "MasterStereoAddOn.h"
#include "SendLevels.h"
#include "StripWindowTest.h"

#include <QKeySequence>

using namespace zt4r::test;

namespace {

// The add-on is given back through Release() instead of delete, so the unique_ptr needs this
// deleter. It also covers a test that leaves early on a failed ASSERT.
struct AddOnDeleter {
    void operator()(MasterStereoAddOn* addOn) const { addOn->Release(); }
};

TEST(MasterStereoAddOnContract, OneKindWithItsDescriptorWindowAndResults)
{
    // Declared before the window: locals go in reverse order, so the window is destroyed while its
    // add-on still exists.
    std::unique_ptr<MasterStereoAddOn, AddOnDeleter> addOn(
        TComObjectBlock::create<MasterStereoAddOn>(nullptr));
    expectOverviewKind(
        *addOn, { "{65CCF5BB-C352-4318-B528-591848CA8354}", "STEREO/MONO", "Ctrl+Alt+7", 208, 6 });
    // Starts at -1 so that the 0 expected below shows that createWindow wrote it.
    LONG result = -1;
    std::unique_ptr<QWidget> window(addOn->createWindow(1, &result));
    ASSERT_TRUE(window);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window->windowTitle(), "ST/MONO");
    EXPECT_EQ(window->size(), QSize(162, 463));
    // With this attribute a close deletes the window, and here the unique_ptr owns it, so the test
    // must not close it as well.
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_NE(addOn->editorExtensions(window.get(), &result), nullptr);
    // The static_cast checks nothing at run time; it relies on createWindow making a
    // LayerIEditorExtensions.
    CMastStereo* strip = static_cast<LayerIEditorExtensions*>(window.get())->stereoStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->objectName(), "ChannelStrip1");
    EXPECT_EQ(strip->layerData().getLayerNames().size(), 7);
}

class StMonoWindow : public StripWindowTest<MasterStereoAddOn, LayerIEditorExtensions> {
protected:
    CMastStereo* strip() const { return m_window->stereoStrip(); }
};

class StMonoFrames : public StMonoWindow, public ::testing::WithParamInterface<bool> { };

TEST_P(StMonoFrames, FormIsSound)
{
    // The frame is chosen first, because the lambda below makes its window only when formProblems
    // calls it.
    setFrame(GetParam());
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_STMONO_IMAGES);
    // The group is optional, so the pattern matches an empty name or exactly
    // "qt_scrollarea_viewport"; a longer name such as "qt_scrollarea_viewport2" does not match.
    options.unplacedParents = QStringLiteral("^(qt_scrollarea_viewport)?$");
    const QStringList problems
        = formProblems([&] { return m_addOn->createWindow(1, nullptr); }, *api(), options);
    // The problems are joined one to a line, so a single failure lists them all.
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, StMonoFrames, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "On48" : "On32");
    });

struct CodeCase {
    const char* control; // a control, or a composite whose first send is meant
    const char* address;
    int channel; // FE 0 (STEREO L), FD 1 (STEREO R), F8 2 (MONO); "01" the fixed channel 1
};

class StMonoCodes : public StMonoWindow, public ::testing::WithParamInterface<CodeCase> { };

TEST_P(StMonoCodes, EachControlFollowsItsBus)
{
    const CodeCase& c = GetParam();
    bind();
    QWidget* widget = strip()->findChild<QWidget*>(QLatin1String(c.control));
    ASSERT_NE(widget, nullptr);
    // For a composite the binding is checked on its first send: "CompositeAuxR" becomes its child
    // 0, expected at kMatrix1Level on channel 1.
    if (auto* sends = qobject_cast<CCompositeAux*>(widget))
        widget = sends->child(0);
    // A cast across from QWidget to the proxy base. It gives null for a widget that is no proxy
    // and also for a null child, so the ASSERT catches both.
    auto* proxy = dynamic_cast<CMemProxyWidget*>(widget);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(boundTo(proxy), resolve(c.address, c.channel));
}

// The control's object name is also the test's name, so each may appear once and must keep to
// letters, digits and underscores. The LR controls do not all share a channel: the fader and meter
// resolve at 0, dialPanLR at 1.
INSTANTIATE_TEST_SUITE_P(Codes, StMonoCodes,
    ::testing::Values(CodeCase { "fadMainFaderLR", "kStereoFader/kFader", 0 },
        CodeCase { "CompositeAuxL", "kStereoToMatrix/kMatrix1Level", 0 },
        CodeCase { "CompositeAuxR", "kStereoToMatrix/kMatrix1Level", 1 },
        CodeCase { "CompositeAuxC", "kStereoToMatrix/kMatrix1Level", 2 },
        CodeCase { "fadMainFaderC", "kStereoFader/kFader", 2 },
        CodeCase { "metDyn1LR", "kMeterStereo/kMeterOutDYNGR", 0 },
        CodeCase { "metDyn1C", "kMeterStereo/kMeterOutDYNGR", 2 },
        CodeCase { "onofEqC", "kStereoEQ/kEQOn", 2 },
        CodeCase { "dialPanLR", "kStereoBalance/kBalance", 1 }),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.control); });

struct FoldCase {
    const char* label;
    unsigned mask; // bit k: foldable layer k shown (EQ, Dynamics 1, Insert, Send 1-4, 5-8, Balance)
    quint8 collapsed;
    int sendsY;
    int height;
};

class StMonoFolds : public StMonoWindow, public ::testing::WithParamInterface<FoldCase> { };

TEST_P(StMonoFolds, TheThreeSendBlocksFoldTogetherAndTheWindowFollows)
{
    const FoldCase& c = GetParam();
    bind();
    // Unfolding everything first gives each case the same start, so the geometry below comes from
    // the change to its own mask.
    m_window->setBitMask(0x3Fu);
    m_window->setBitMask(c.mask);
    // The blocks stand 54 pixels apart, a third of the window's width of 162.
    const int x[3] = { 0, 54, 108 };
    int i = 0;
    for (CCompositeAux* sends :
        { strip()->CompositeAuxL, strip()->CompositeAuxR, strip()->CompositeAuxC }) {
        EXPECT_EQ(sends->collapsedLayers(), c.collapsed) << i;
        EXPECT_EQ(sends->pos(), QPoint(x[i], c.sendsY)) << i;
        // Only equality with the L block is required here; the heights themselves show in the
        // fader's lower edge and the window's height.
        EXPECT_EQ(sends->height(), strip()->CompositeAuxL->height()) << i;
        ++i;
    }
    // The fader is the lowest control. Checking its lower edge and the window against one number
    // catches both a gap below it and a window that cuts it off.
    EXPECT_EQ(strip()->Fader->y() + strip()->Fader->height(), c.height);
    EXPECT_EQ(m_window->height(), c.height);
}

// The label names what is hidden. 0x37 is 110111, bit 3 clear, so Send 1-4 folds and collapsed is
// 0x1; 0x2F clears bit 4 and gives 0x2. The heights add up: 463 - 437 = 26 and 463 - 436 = 27, and
// both together give 463 - 53 = 410. HideAll takes 148 more: the 110 above the sends, which puts
// sendsY at 0, and 38 below them.
INSTANTIATE_TEST_SUITE_P(Masks, StMonoFolds,
    ::testing::Values(FoldCase { "ShowAll", 0x3Fu, 0x0, 110, 463 },
        FoldCase { "Send1To4", 0x37u, 0x1, 110, 437 },
        FoldCase { "Send5To8", 0x2Fu, 0x2, 110, 436 },
        FoldCase { "BothSends", 0x27u, 0x3, 110, 410 }, FoldCase { "HideAll", 0x0u, 0x3, 0, 262 }),
    [](const ::testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.label); });

TEST_F(StMonoWindow, TheLabelsComeWithTheBindingAndTheNamesEditTheirBuses)
{
    open();
    EXPECT_TRUE(strip()->hotChannelLR->text().isEmpty());
    EXPECT_TRUE(strip()->hotChannelC->text().isEmpty());
    bind();
    showWindow();
    EXPECT_EQ(strip()->hotChannelLR->text(), "ST");
    EXPECT_EQ(strip()->hotChannelC->text(), "M");
    // Collected as a list, so that a failure names the controls left without a binding.
    const QStringList unbound = unboundControls(*m_window);
    EXPECT_TRUE(unbound.isEmpty()) << unbound.join('\n').toStdString();
    // Each editor writes its own bus's name and leaves the others.
    CNameEditor* editors[3] = { strip()->nameEdNameL, strip()->nameEdNameR, strip()->nameEdNameC };
    // A fresh reading from the model of kNameShort1 for buses 0, 1 and 2, taken before and after
    // each edit.
    const auto names = [&] {
        std::vector<int> out;
        for (int bus = 0; bus < 3; ++bus)
            out.push_back(modelValue(resolve("kNameStereoOutModule/kNameShort1", bus)));
        return out;
    };
    for (int column = 0; column < 3; ++column) {
        const std::vector<int> before = names();
        // The editors array and nameObserver() must count the columns in the same order: L, R, C.
        expectNameEditing(editors[column], strip()->nameObserver(column));
        const std::vector<int> after = names();
        // One comparison covers both directions: for column 1, bus 1 must have changed while 0 and
        // 2 must not.
        for (int bus = 0; bus < 3; ++bus)
            EXPECT_EQ(after[bus] != before[bus], bus == column) << column << " " << bus;
    }
    // Binding again to the same model must not add objects; the count takes in children at every
    // depth, so a second set of observers parented in the window would show.
    const int objects = int(m_window->findChildren<QObject*>().size());
    m_window->setMemAPI(api());
    EXPECT_EQ(int(m_window->findChildren<QObject*>().size()), objects);
}

TEST_F(StMonoWindow, EditsSendOnceAndTheConsoleMovesTheControls)
{
    bind();
    showWindow();
    // The three controls cover both sides of the window: bus 2 for the mono fader and insert, bus
    // 0 for the LR switch.
    expectOneEditAndTheConsolesChange(strip()->fadMainFaderC, resolve("kStereoFader/kFader", 2));
    expectOneEditAndTheConsolesChange(strip()->onofOnLR, resolve("kStereoOn/kChannelOn", 0));
    expectOneEditAndTheConsolesChange(
        strip()->monoInsertButton, resolve("kStereoInsert/kInsertOn", 2));
}

TEST_F(StMonoWindow, KeysTypeBothLevelsAndCtrlOnMOpensTheMonoBusAdditionalView)
{
    bind();
    showWindow();
    expectTypedLevel(strip()->lblFaderLR, strip()->fadMainFaderLR);
    expectTypedLevel(strip()->lblFaderC, strip()->fadMainFaderC);
    struct Open {
        CHotspotLabel* label;
        bool ctrl;
        int kind;
        int channel;
    };
    // The same double-click is tried with and without Ctrl, and kind and channel differ: 2 and 82
    // for the mono label with Ctrl, 1 and 80 for the LR label without.
    for (const Open& o : { Open { strip()->hotChannelC, true, 2, 82 },
             Open { strip()->hotChannelLR, false, 1, 80 } }) {
        // The probe stands in for the window to be opened and lives for one pass of the loop, so
        // nextWindow is reset before it goes out of scope.
        QWidget probe;
        m_services.nextWindow = &probe;
        // Cleared on each pass, so that calls[0] is this double-click's request and not the
        // previous one's.
        m_services.calls.clear();
        QTest::mouseDClick(
            o.label, Qt::LeftButton, o.ctrl ? Qt::ControlModifier : Qt::KeyboardModifiers());
        ASSERT_EQ(m_services.calls.size(), 1);
        EXPECT_EQ(m_services.calls[0],
            QStringLiteral("open {95304b36-33f5-4803-b8d7-8dffc9e2c22b} %1 1").arg(o.kind));
        // The opener leaves the channel as a property on the window it got. A property never set
        // reads as 0, which matches neither case.
        EXPECT_EQ(probe.property("channel").toInt(), o.channel);
        m_services.nextWindow = nullptr;
    }
}

TEST_F(StMonoWindow, Screens)
{
    bind();
    showWindow();
    // Time for pending layout and paint events, so the picture shows the settled window; the same
    // holds after the fold below.
    processEventsFor(50);
    shootAs(*m_window, "stmono", "unfolded");
    m_window->setBitMask(0);
    processEventsFor(50);
    shootAs(*m_window, "stmono", "hideall");
}

TEST_F(StMonoWindow, SendLevelScreens)
{
    bind();
    showWindow();
    // L at -inf, R at half and C (MONO) at full, all on.
    const QList<CCompositeAux*> blocks
        = { strip()->CompositeAuxL, strip()->CompositeAuxR, strip()->CompositeAuxC };
    // The list already holds the send blocks, so the accessor returns its argument. The ASSERT
    // keeps a picture from being taken when the levels did not arrive.
    ASSERT_TRUE(showSendLevels(api(), blocks, [](CCompositeAux* s) { return s; }));
    shootAs(*m_window, "stmono", "sends");
}

} // namespace
