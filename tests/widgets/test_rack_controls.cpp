// The rack and effect controls: switched pictures, stepping menus, the sliding panel, picture
// meters, the graphic equaliser curve and the reverb graph, over the model double.
#include "WidgetTestSupport.h"

#include "CAnimMenu.h"
#include "CGEQCurve.h"
#include "CPixmapMeter.h"
#include "CPixmapSwitcher.h"
#include "CPullDownMenu.h"
#include "CReverbGraph.h"

#include <QSignalSpy>

namespace {

// Tests the simple widgets alone through their setters, and the meter, curve and graph through the
// model double. The constants are the first two arguments of consoleChange(), with a band or
// parameter index added to the second. A console change on the connected channel must move the
// picture, while the curve and the graph must leave takeWrites() empty, because they only display.
constexpr short kGEQ = 126;
constexpr short kFirstGainL = 9;
constexpr short kEffect = 127;
constexpr short kFirstEffectParameter = 11;

TEST(PixmapSwitcherUse, ShowsTheChosenSubImageClampedAndServesAsBackgroundInPaletteMode)
{
    CPixmapSwitcher switcher;
    switcher.setCombinedImage(makeStrip(10, 6, 9));
    switcher.setSubImages(9);
    switcher.setCurrentImage(4);
    EXPECT_EQ(switcher.currentImage(), 4);
    // Nine sub-images have the indexes 0 to 8, so 20 is held at 8 and -3 at 0.
    switcher.setCurrentImage(20);
    EXPECT_EQ(switcher.currentImage(), 8);
    switcher.setCurrentImage(-3);
    EXPECT_EQ(switcher.currentImage(), 0);
    switcher.setPaletteBitmapMode(true);
    switcher.setCurrentImage(2);
    // Sub-image 2 starts at y = 2 * 6 = 12 in the strip. The pixmaps are turned into images
    // because QPixmap has no comparison of its own.
    EXPECT_EQ(switcher.palette().brush(QPalette::Window).texture().toImage(),
        makeStrip(10, 6, 9).copy(0, 12, 10, 6).toImage());
}

TEST(PullDownMenuUse, StepsReportAndIndexChangedMovesSilently)
{
    CPullDownMenu menu;
    menu.setSubImages(9);
    menu.setItemList("500ms;1s;2s;3s;4s;5s;10s;25s;50s");
    QSignalSpy values(&menu, &CPullDownMenu::valueChanged);
    menu.indexChanged(4);
    EXPECT_EQ(menu.currentIndex(), 4);
    EXPECT_EQ(menu.currentText(), "4s");
    EXPECT_EQ(values.count(), 0);
    // Goes from 4 to 5 and back through 4 to 3, which makes three signals, the last with 3.
    menu.incMenu();
    menu.decMenu();
    menu.decMenu();
    EXPECT_EQ(values.count(), 3);
    EXPECT_EQ(values.last().at(0).toInt(), 3);
    menu.indexChanged(8);
    menu.incMenu(); // at the end: nothing
    menu.indexChanged(12); // beyond the items: nothing
    EXPECT_EQ(menu.currentIndex(), 8);
    EXPECT_EQ(values.count(), 3);
}

TEST(AnimMenuUse, AnimationOpensThenClosesAndReportsEachStatusOnce)
{
    CAnimMenu menu;
    menu.resize(298, 92);
    QList<int> statuses;
    QList<bool> shows;
    QObject::connect(&menu, &CAnimMenu::stateChanged,
        [&](CAnimMenu::AnimWindowStatus s) { statuses << int(s); });
    QObject::connect(&menu, &CAnimMenu::showMenu, [&](bool show) { shows << show; });
    EXPECT_EQ(menu.status(), CAnimMenu::Closed);
    EXPECT_EQ(int(menu.status()), 0);
    menu.startAnimation();
    // The animation runs on the event loop, so the end is waited for. Comparing the whole list
    // afterwards checks the order and that no status came twice.
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return menu.status() == CAnimMenu::Open; }));
    EXPECT_EQ(statuses, QList<int>({ CAnimMenu::Opening, CAnimMenu::Open }));
    EXPECT_EQ(shows, QList<bool>({ true }));
    menu.startAnimation();
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return menu.status() == CAnimMenu::Closed; }));
    EXPECT_EQ(statuses,
        QList<int>({ CAnimMenu::Opening, CAnimMenu::Open, CAnimMenu::Closing, CAnimMenu::Closed }));
    EXPECT_EQ(shows, QList<bool>({ true, false }));
    // Opens without a wait: status and progress stand at their end values as soon as the call
    // returns.
    menu.setOpen(true);
    EXPECT_EQ(menu.status(), CAnimMenu::Open);
    EXPECT_EQ(menu.progress(), CAnimMenu::kSteps);
}

class RackControls : public WidgetTest { };

TEST_F(RackControls, PixmapMeterBindsForTheRackAndShowsTheLevelAsASubImage)
{
    auto* meter = new CPixmapMeter(window.get());
    meter->setNamedAddress("FEkMeterRack/kMeterRackReturnR");
    meter->setSubImages(51);
    meter->setMeterSetting(1140);
    meter->setBoundList(QString());
    model.MAPI_connectProxy(meter, 3);
    ASSERT_TRUE(meter->requesting());
    EXPECT_EQ(model.meterRequests().back().channel, 3);
    const quint8 half[4] = { 0, 64, 0, 64 };
    meter->process(half, 0, 0);
    // In whole numbers 64 * 50 / 127 is 25. Level 127 is the full scale and 50 the index of the
    // last of 51 sub-images.
    EXPECT_EQ(meter->shownImage(), 64 * 50 / 127);
    const quint8 full[4] = { 0, 127, 0, 127 };
    meter->process(full, 0, 0);
    EXPECT_EQ(meter->shownImage(), 50);
}

TEST_F(RackControls, GeqCurveFollowsEveryBandOfItsChannelWithoutWriting)
{
    auto* curve = new CGEQCurve(window.get());
    curve->resize(571, 81);
    curve->setNamedAddress("FEkGEQ/kGEQGainL1");
    connect(2);
    ASSERT_TRUE(curve->isBound());
    // Taken before the change as the reference. Since y grows downwards, a higher gain gives a
    // smaller bandY and a lower gain a larger one.
    const double flat = curve->bandY(16);
    model.consoleChange(kGEQ, kFirstGainL + 16, 2, curve->maximumValue());
    EXPECT_EQ(curve->gains()[16], curve->maximumValue());
    EXPECT_LT(curve->bandY(16), flat);
    model.consoleChange(kGEQ, kFirstGainL + 30, 2, curve->minimumValue());
    EXPECT_GT(curve->bandY(30), flat);
    model.consoleChange(kGEQ, kFirstGainL + 5, 3, curve->maximumValue()); // another rack
    // The change went to channel 3 while the curve shows channel 2, so its band 5 must still equal
    // the model's value for channel 2.
    EXPECT_EQ(curve->gains()[5], model.MAPI_getValue(kGEQ, kFirstGainL + 5, 2, 0, nullptr));
    EXPECT_TRUE(model.takeWrites().empty());

    auto* unbound = new CGEQCurve(window.get());
    unbound->setNamedAddress("FEkGEQ/kNoSuchGain");
    // Connects again, since this curve was made after the first call. A name that cannot be bound
    // hides the widget.
    connect(2);
    EXPECT_TRUE(unbound->isHidden());
}

TEST_F(RackControls, ReverbGraphReadsItsTypesParametersAndAutoZoomReportsWithoutALoop)
{
    auto* graph = new CReverbGraph(window.get());
    graph->resize(504, 372);
    graph->setNamedAddress("FEkEffect/");
    auto* menu = new CPullDownMenu(window.get());
    menu->setItemList("500ms;1s;2s;3s;4s;5s;10s;25s;50s");
    menu->indexChanged(4);
    // The window's wiring: the menu sets the zoom, the graph's own choice moves the menu.
    QObject::connect(menu, &CPullDownMenu::valueChanged, graph, &CReverbGraph::setZoom);
    // No loop arises, because indexChanged() moves the menu without emitting valueChanged, so the
    // graph's zoom does not come back to setZoom().
    QObject::connect(graph, &CReverbGraph::zoomUpdated, menu, &CPullDownMenu::indexChanged);
    QSignalSpy zooms(graph, &CReverbGraph::zoomUpdated);
    QSignalSpy values(menu, &CPullDownMenu::valueChanged);
    connect(1);
    ASSERT_TRUE(graph->isBound());
    graph->setAutoZoom(true);

    model.consoleChange(kEffect, kFirstEffectParameter + 0, 1, 2600); // the time, in ms here
    model.consoleChange(kEffect, kFirstEffectParameter + 1, 1, 100); // the delay
    EXPECT_DOUBLE_EQ(graph->reverbTimeMs(), 2600);
    EXPECT_DOUBLE_EQ(graph->delayMs(), 100);
    // Time and delay add up to 2600 + 100 = 2700 ms. Item 2, "2s", is too short, so the first item
    // long enough is item 3.
    EXPECT_EQ(graph->zoom(), 3); // 3 s shows 2.7 s
    EXPECT_EQ(menu->currentIndex(), 3);
    EXPECT_GE(zooms.count(), 1);
    EXPECT_EQ(values.count(), 0);

    // The two parameters keep their values and are only read the other way round, with no new
    // change from the console.
    graph->setReverbType(4); // time and delay trade places
    EXPECT_DOUBLE_EQ(graph->reverbTimeMs(), 100);
    EXPECT_DOUBLE_EQ(graph->delayMs(), 2600);
    // With this type parameter 0 is the delay, so 50 + 100 = 150 ms fits into the 500 ms of item
    // 0.
    model.consoleChange(kEffect, kFirstEffectParameter + 0, 1, 50);
    EXPECT_EQ(graph->zoom(), 0); // 150 ms in all
    EXPECT_EQ(menu->currentIndex(), 0);
    // With auto zoom off, the menu's step from 0 to 1 reaches the graph through valueChanged and
    // stays.
    graph->setAutoZoom(false);
    menu->incMenu();
    EXPECT_EQ(graph->zoom(), 1);
    EXPECT_EQ(values.count(), 1);
    // A step beyond the last one is held at the last.
    graph->setZoom(42);
    EXPECT_EQ(graph->zoom(), CReverbGraph::kZoomSteps - 1);
    EXPECT_TRUE(model.takeWrites().empty());
}

} // namespace
