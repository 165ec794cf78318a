// Tab rows, page stacks and round frames: the first tab reported, tab and stack feeding each
// other without a loop, titles, and the stack anchor.
#include "WidgetTestSupport.h"

#include "CFrame.h"
#include "CQKTabWidget.h"
#include "QWidgetStack.h"

#include <QSignalSpy>
#include <QTimer>

namespace {

class Tabs : public WidgetTest {
protected:
    // The stack is a child of the tab widget, and its left edge of 19 and top of 42 are what the
    // anchor test computes with. The pages get the ids 0 to 2, matching the tab numbers.
    Tabs()
    {
        tabs = new CQKTabWidget(window.get());
        tabs->resize(400, 300);
        stack = new QWidgetStack(tabs);
        stack->setGeometry(19, 42, 360, 200);
        for (int i = 0; i < 3; ++i)
            stack->addWidget(new QWidget, i);
    }
    // The tab windows' wiring: the tab raises the page, the page's announcement posts a
    // switch of the tab.
    void wireAsTabWindows()
    {
        // raiseWidget and aboutToShow have several overloads, so the int one must be named.
        QObject::connect(tabs, &CQKTabWidget::tabChanged, stack,
            qOverload<int>(&QWidgetStack::raiseWidget));
        // The switch is posted because the announcement comes while the stack is still being
        // raised, often from within tabChanged itself. With tabs as the timer's context, a switch
        // still pending is dropped when the tab widget goes away.
        QObject::connect(stack, qOverload<int>(&QWidgetStack::aboutToShow), tabs,
            [this](int id) { QTimer::singleShot(0, tabs, [this, id] { tabs->changeTab(id); }); });
    }

    CQKTabWidget* tabs;
    QWidgetStack* stack;
};

TEST_F(Tabs, TitlesAreTrimmedAndAnEmptyFirstOrLastTitleMakesNoTab)
{
    // Only an empty title at either end is dropped; one in the middle keeps its place, so "A;;C"
    // gives three tabs and C stays number 2. The string itself is handed back as it was set,
    // spaces included.
    const struct {
        const char* text;
        QStringList titles;
    } cases[] = {
        { "", {} },
        { ";Scene", { "Scene" } },
        { " Scene ; Library;", { "Scene", "Library" } },
        { "A;;C", { "A", "", "C" } },
    };
    for (const auto& c : cases) {
        tabs->setTitleString(c.text);
        EXPECT_EQ(tabs->titles(), c.titles) << c.text;
        EXPECT_EQ(tabs->titleString(), QString::fromLatin1(c.text));
    }
}

TEST_F(Tabs, TheFirstTabIsReportedOnChangeTabAndOnAFirstShow)
{
    tabs->setTitleString("A;B;C");
    QSignalSpy changed(tabs, &CQKTabWidget::tabChanged);
    // Tab 0 has to be reported although it is the lowest number and could pass for already chosen.
    // Without that, a page wired to the signal would not be raised.
    tabs->changeTab(0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toInt(), 0);
    tabs->changeTab(0);
    // With three tabs the valid numbers are 0 to 2. Both 3 and -1 are ignored, neither clamped nor
    // reported.
    tabs->changeTab(3);
    tabs->changeTab(-1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(tabs->tabId(), 0);

    // No tab is chosen on this one before the show, so the show has to report tab 0 itself.
    auto* other = new CQKTabWidget(window.get());
    other->setTitleString("X;Y");
    QSignalSpy shown(other, &CQKTabWidget::tabChanged);
    showWindow();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.last().at(0).toInt(), 0);
    EXPECT_EQ(changed.count(), 1) << "a chosen tab is not reported again on show";
}

TEST_F(Tabs, TabAndStackFeedingEachOtherSettleAfterOneRound)
{
    tabs->setTitleString("A;B;C");
    wireAsTabWindows();
    QSignalSpy changed(tabs, &CQKTabWidget::tabChanged);
    QSignalSpy announced(stack, qOverload<int>(&QWidgetStack::aboutToShow));
    showWindow(); // tab 0 is reported; page 0 is already shown
    // The click reports tab 2, which raises page 2, whose announcement posts changeTab(2). That
    // tab is already current, so the round ends there: two tab reports with the one from the show,
    // and one announcement.
    clickAt(tabs, tabs->tabRect(2).center());
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return stack->visibleId() == 2; }));
    // A loop would go on after page 2 is visible, so the counts are taken only after another 50 ms
    // of events.
    zt4r::test::processEventsFor(50);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(tabs->tabId(), 2);
    stack->raiseWidget(2);
    // Neither the page already shown nor an id without a page is announced.
    stack->raiseWidget(7);
    EXPECT_EQ(announced.count(), 1);
}

TEST_F(Tabs, DisabledTabsTakeNoClickAndTheStackFollowsTheWidget)
{
    tabs->setTitleString("A;B");
    tabs->setTabEnabled(1, false);
    tabs->setWidgetStackMarginBottom(10);
    tabs->setWidgetStackAnchor(true);
    showWindow();
    clickAt(tabs, tabs->tabRect(1).center());
    EXPECT_EQ(tabs->tabId(), 0);
    tabs->resize(711, 601);
    // The left margin of 19 is kept on the right too, and the bottom margin is 10: 711 - 38 = 673
    // wide and 601 - 42 - 10 = 549 high.
    EXPECT_EQ(stack->geometry(), QRect(19, 42, 711 - 38, 601 - 42 - 10));
    EXPECT_EQ(stack->visibleWidget()->size(), stack->contentsRect().size());
}

TEST(FrameDrawing, RoundCornersLeaveTheCornerToTheParentAndFillTheInside)
{
    CFrame frame;
    frame.resize(60, 40);
    frame.setFrameShape(QFrame::NoFrame);
    frame.setInsideColor(QColor(102, 102, 102));
    // Set by name through the property system, as a form would. A name the class does not declare
    // would only make a dynamic property, which the getter check below would reveal.
    frame.setProperty("xRnd", 40);
    frame.setProperty("yRnd", 40);
    EXPECT_EQ(frame.xRnd(), 40);
    // A transparent start makes untouched pixels recognisable by their alpha of 0.
    QImage image(frame.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The empty flags leave out the window background, which would otherwise fill the corners as
    // well.
    frame.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(image.pixelColor(30, 20), QColor(102, 102, 102));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

} // namespace
