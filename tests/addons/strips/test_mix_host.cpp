// The MIX window in the editor host: the built component loads the plug-in from its plug-in
// folder with the real loader, "Overview" offers "MIX", Ctrl+Alt+5 opens the one window
// (twice: still one), sixteen strips at 864 x 488, and closing deletes it; a right-click on a
// strip and the "&View" menu offer the layers and fold the one picked.
#include "EditorHostFixture.h"
#include "IEditorExtensions.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;

namespace {

class MixInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    MixInTheHost()
    {
        startHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT), [&] { return mixEntry() != nullptr; });
    }

    QAction* mixEntry() const { return menuEntry("Overview", "MIX"); }
    QList<QWidget*> mixWindows() const { return windowsOfClass("MixerIEditorExtensions"); }
};

TEST_F(MixInTheHost, CtrlAlt5OpensTheOneWindowWithItsSixteenStrips)
{
    EXPECT_EQ(mixEntry()->shortcut(), QKeySequence("Ctrl+Alt+5"));
    m_window.activateWindow();
    QTest::keyClick(&m_window, Qt::Key_5, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return mixWindows().size() == 1; }));
    QTest::keyClick(&m_window, Qt::Key_5, Qt::ControlModifier | Qt::AltModifier);
    processEventsFor(100);
    ASSERT_EQ(mixWindows().size(), 1);
    QPointer<QWidget> mix = mixWindows().first();
    EXPECT_EQ(mix->windowTitle(), "MIX");
    EXPECT_EQ(mix->size(), QSize(864, 488));
    int strips = 0;
    for (QWidget* w : mix->findChildren<QWidget*>())
        if (QLatin1String(w->metaObject()->className()) == "MixerChannelStrip")
            ++strips;
    EXPECT_EQ(strips, 16);
    QWidget* fader = mix->findChild<QWidget*>("fader");
    ASSERT_NE(fader, nullptr);
    EXPECT_FALSE(fader->isHidden()) << "bound to the model";

    for (QMdiSubWindow* frame : workspace()->subWindowList())
        if (frame->widget() == mix)
            frame->close();
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return mix.isNull();
    }));
}

TEST_F(MixInTheHost, ARightClickOnAStripOffersTheLayersAndFoldsThePickedOne)
{
    mixEntry()->trigger();
    ASSERT_TRUE(waitUntil([&] { return mixWindows().size() == 1; }));
    QWidget* mix = mixWindows().first();
    QWidget* eq = mix->findChild<QWidget*>("EQ");
    ASSERT_NE(eq, nullptr);
    QStringList offered;
    QTimer pick;
    pick.setInterval(5);
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !offered.isEmpty())
            return;
        for (QAction* action : menu->actions())
            offered << (action->isSeparator() ? QStringLiteral("--") : action->text());
        for (QAction* action : menu->actions())
            if (action->text() == "EQ")
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    pick.start();
    const QPoint at(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, eq->mapToGlobal(at));
    QApplication::sendEvent(eq, &event);
    pick.stop();
    EXPECT_EQ(offered,
        QStringList({ "Show All", "Hide All", "--", "Patch", "EQ", "Dynamics 1", "Insert",
            "Send 1-4", "Send 5-8", "Pan/Balance" }));
    EXPECT_TRUE(waitUntil([&] { return mix->height() == 438; })) << mix->height();
    EXPECT_TRUE(eq->isHidden());
}

TEST_F(MixInTheHost, TheViewMenuOffersTheActiveWindowsLayersAndFoldsThePickedOne)
{
    QMenu* view = nullptr;
    for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>())
        if (menu->title() == "&View")
            view = menu;
    ASSERT_NE(view, nullptr);
    mixEntry()->trigger();
    ASSERT_TRUE(waitUntil([&] { return mixWindows().size() == 1; }));
    QWidget* mix = mixWindows().first();
    ASSERT_TRUE(waitUntil([&] {
        return workspace()->activeSubWindow() && workspace()->activeSubWindow()->widget() == mix;
    }));
    emit view->aboutToShow();
    QStringList items;
    QList<bool> ticks;
    for (QAction* action : view->actions()) {
        items << (action->isSeparator() ? QStringLiteral("--") : action->text());
        ticks << action->isChecked();
    }
    EXPECT_EQ(items,
        QStringList({ "Show All", "Hide All", "--", "Patch", "EQ", "Dynamics 1", "Insert",
            "Send 1-4", "Send 5-8", "Pan/Balance" }));
    EXPECT_EQ(
        ticks, QList<bool>({ false, false, false, true, true, true, true, true, true, true }));
    view->actions()[9]->trigger(); // Pan/Balance
    EXPECT_TRUE(waitUntil([&] { return mix->height() == 450; })) << mix->height();
    emit view->aboutToShow();
    EXPECT_FALSE(view->actions()[9]->isChecked());
    view->actions()[1]->trigger(); // Hide All
    EXPECT_TRUE(waitUntil([&] { return mix->height() == 260; })) << mix->height();
}

} // namespace

namespace {

// On a window too small for the page the workspace scrolls, not the page: with every scroll
// bar of the host window at its far end, as a user drags them, the editor's menu bar shows
// whole at the top and the strips' bottom right can be reached.
TEST_F(MixInTheHost, TheMenusStayAndTheWorkspaceScrolls)
{
    m_window.resize(420, 320);
    mixEntry()->trigger();
    ASSERT_TRUE(waitUntil([&] { return mixWindows().size() == 1; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    ASSERT_TRUE(waitUntil([&] { return workspace()->horizontalScrollBar()->isVisible(); }))
        << "the workspace scrolls";
    for (QScrollBar* bar : m_window.findChildren<QScrollBar*>())
        if (bar->isVisible())
            bar->setValue(bar->maximum());
    processEventsFor(100);
    QMenuBar* editorMenus = m_window.pageContainer()->findChild<QMenuBar*>();
    ASSERT_NE(editorMenus, nullptr);
    EXPECT_EQ(editorMenus->visibleRegion().boundingRect(), editorMenus->rect())
        << "the editor's menu bar shows whole";
    EXPECT_GE(editorMenus->mapTo(&m_window, QPoint(0, 0)).y(), 0);
    EXPECT_TRUE(workspace()->horizontalScrollBar()->isVisible()) << "the workspace scrolls";
    QWidget* frame = mixWindows().first()->parentWidget();
    EXPECT_TRUE(workspace()->viewport()->rect().contains(frame->geometry().bottomRight()))
        << "the strips' bottom right is in view";
}

// The rows of a window frame's contents, in device pixels, whose pixels on the screen differ
// from the frame painted anew: a part of it that was never painted after a fold.
int unpaintedRows(QWidget& frame)
{
    const QRect contents = frame.contentsRect();
    const QImage fresh = frame.grab(contents).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = frame.mapTo(frame.window(), contents.topLeft());
    const QImage shown = frame.screen()
                             ->grabWindow(frame.window()->winId(), at.x(), at.y(), contents.width(),
                                 contents.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // The screen's grab ends where the window leaves the screen.
    const int width = std::min(shown.width(), fresh.width());
    int rows = 0;
    for (int y = 0; y < std::min(shown.height(), fresh.height()); ++y)
        if (std::memcmp(fresh.constScanLine(y), shown.constScanLine(y), size_t(width) * 4))
            ++rows;
    return rows;
}

// Folds through the "&View" menu, one entry after the other, from a new window or one whose
// layout record held a folded mask: the window takes the height of what is left, its frame
// follows it, every layer left shows whole and all of it is painted.
struct FoldCase {
    const char* label;
    bool fromFoldedLayout; // the frame and mask as a layout saved with every layer folded gives
    QList<const char*> entries; // of the "&View" menu, in turn
    int height;
};

class MixFoldInTheHost : public MixInTheHost, public ::testing::WithParamInterface<FoldCase> { };

TEST_P(MixFoldInTheHost, TheFrameFollowsTheFoldedHeight)
{
    const FoldCase& c = GetParam();
    QMenu* view = menu("&View");
    ASSERT_NE(view, nullptr);
    m_window.resize(1200, 900); // room for the whole window, whatever the screen
    mixEntry()->trigger();
    ASSERT_TRUE(waitUntil([&] { return mixWindows().size() == 1; }));
    QWidget* mix = mixWindows().first();
    auto* frame = qobject_cast<QMdiSubWindow*>(mix->parentWidget());
    ASSERT_NE(frame, nullptr);
    const int decoration = frame->height() - mix->height();
    if (c.fromFoldedLayout) {
        // A reopened window: its frame at the saved size first, then the saved mask.
        frame->resize(frame->width(), 260 + decoration);
        ASSERT_EQ(dynamic_cast<IEditorExtensions*>(mix)->loadPrivateData(QVariant(0u)), 0);
    }
    ASSERT_TRUE(waitUntil([&] {
        return workspace()->activeSubWindow() && workspace()->activeSubWindow()->widget() == mix;
    }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    for (const char* text : c.entries) {
        emit view->aboutToShow();
        QAction* entry = nullptr;
        for (QAction* action : view->actions())
            if (action->text() == QLatin1String(text))
                entry = action;
        ASSERT_NE(entry, nullptr) << text;
        entry->trigger();
        processEventsFor(50);
    }
    EXPECT_TRUE(waitUntil([&] { return mix->height() == c.height; })) << mix->height();
    processEventsFor(50);
    EXPECT_EQ(frame->height(), c.height + decoration) << "the frame follows";
    EXPECT_EQ(mix->height(), c.height) << "and the frame's layout keeps it";
    auto* strips = mix->findChild<QWidget*>("stripGroup");
    ASSERT_NE(strips, nullptr);
    EXPECT_EQ(strips->height(), c.height) << "every layer left shows whole";
    EXPECT_TRUE(waitUntil([&] { return unpaintedRows(*frame) == 0; }))
        << unpaintedRows(*frame) << " rows of the window are not painted";
    zt4r::test::shootChecked(*frame, QStringLiteral(ZT4R_SCREENSHOT_DIR),
        QStringLiteral("mix_fold"), QLatin1String(c.label), frame->size());
}

INSTANTIATE_TEST_SUITE_P(Folds, MixFoldInTheHost,
    ::testing::Values(FoldCase { "HideAll", false, { "Hide All" }, 260 },
        FoldCase { "OneLayer", false, { "Pan/Balance" }, 450 },
        FoldCase { "ShowAllAfterAFoldedLayout", true, { "Show All" }, 488 },
        FoldCase { "OneLayerBackAfterAFoldedLayout", true, { "Pan/Balance" }, 298 },
        FoldCase { "HideAllThenEQ", false, { "Hide All", "EQ" }, 310 },
        FoldCase { "HideAllThenPatch", false, { "Hide All", "Patch" }, 274 },
        FoldCase { "EQFoldedAndBack", false, { "EQ", "EQ" }, 488 }),
    [](const ::testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.label); });

} // namespace
namespace {

// Narrowed, the window scrolls sideways; its bar comes below the strips, never over them, and
// goes again with the room it took when the window is wide again: narrowed by code, or by the
// user dragging its right edge (held, moved in steps, released).
struct NarrowCase {
    const char* label;
    bool dragged;
};

class MixNarrowedInTheHost : public MixInTheHost, public ::testing::WithParamInterface<NarrowCase> {
protected:
    // The frame's right edge dragged to width, in steps, as a user's hand does it.
    static void dragRightEdge(QMdiSubWindow& frame, int width)
    {
        QPoint at(frame.width() - 2, frame.height() / 2);
        auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, frame.mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(&frame, &event);
            processEventsFor(20);
        };
        const QPoint edge = at;
        at = frame.rect().center();
        send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        at = edge;
        send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton); // the frame takes the edge
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        const int steps = 8;
        const int dx = (width - frame.width()) / steps;
        for (int i = 0; i < steps; ++i) {
            at.rx() += dx;
            send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    }
    void narrowTo(QMdiSubWindow& frame, int width)
    {
        if (GetParam().dragged)
            dragRightEdge(frame, width);
        else
            frame.resize(width, frame.height());
    }
};

TEST_P(MixNarrowedInTheHost, TheSidewaysBarComesBelowTheStrips)
{
    m_window.resize(1200, 900); // room for the whole window, whatever the screen
    mixEntry()->trigger();
    ASSERT_TRUE(waitUntil([&] { return mixWindows().size() == 1; }));
    auto* mix = qobject_cast<QAbstractScrollArea*>(mixWindows().first());
    ASSERT_NE(mix, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(mix->parentWidget());
    QWidget* strips = mix->findChild<QWidget*>("stripGroup");
    const QSize wide = frame->size();
    narrowTo(*frame, 400);
    ASSERT_TRUE(waitUntil([&] { return mix->horizontalScrollBar()->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return mix->viewport()->height() == strips->height(); }))
        << mix->viewport()->height() << " for strips of " << strips->height();
    EXPECT_EQ(frame->height() - wide.height(), mix->horizontalScrollBar()->height());
    EXPECT_LT(frame->width(), 420) << "narrowed";
    frame->resize(wide.width(), frame->height());
    EXPECT_TRUE(waitUntil([&] { return !mix->horizontalScrollBar()->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return frame->height() == wide.height(); })) << frame->height();
    EXPECT_EQ(mix->height(), strips->height());
}

INSTANTIATE_TEST_SUITE_P(Narrowed, MixNarrowedInTheHost,
    ::testing::Values(NarrowCase { "ResizedByCode", false }, NarrowCase { "EdgeDragged", true }),
    [](const ::testing::TestParamInfo<NarrowCase>& info) { return std::string(info.param.label); });

} // namespace
