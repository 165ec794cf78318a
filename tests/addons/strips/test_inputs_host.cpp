// The input windows in the editor host: the built component loads the plug-in with the real
// loader, "Overview" begins with the three input windows, Ctrl+Alt+1 to 3 open one window each
// with sixteen bound strips at 864 x 648; on the 32-channel frame the menu offers two.
#include "EditorHostFixture.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;

namespace {

// Drives the built component through its own menu and key shortcuts and then inspects the widgets
// that result. The constructor brings the host up offline or online and hands showHost a condition
// that holds once the first input entry exists. The tests look actions up again by text through
// entry(), and count windows by class name, so they need no headers of the component's window
// classes.
class InputsInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    // Offline, or online on a virtual console of the 32-channel frame.
    explicit InputsInTheHost(bool online32 = false)
    {
        if (online32)
            createOnlineHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT), false);
        else
            createHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT));
        showHost([&] { return entry("CH 1-16") != nullptr; });
    }

    // Searches the whole widget tree under the page container for the exact title. Null means that
    // the menu is not there yet, which entry() passes on.
    QMenu* overview() const
    {
        for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>())
            if (menu->title() == "Overview")
                return menu;
        return nullptr;
    }
    // Returns null for a missing menu as well as for a missing action, so the constructor can poll
    // it while the host is still loading. Hidden actions are found too, because actions() lists
    // them. The text must match exactly: "CH 1-16" has a space after CH, "CH17-32" has none.
    QAction* entry(const char* text) const
    {
        if (QMenu* menu = overview())
            for (QAction* action : menu->actions())
                if (action->text() == QLatin1String(text))
                    return action;
        return nullptr;
    }
    // The three input windows share this class, so the count says how many are open but not which
    // ones; the 32-channel test compares titles for that.
    QList<QWidget*> inputWindows() const { return windowsOfClass("LayerIEditorExtensions"); }
};

TEST_F(InputsInTheHost, CtrlAlt1To3OpenTheThreeWindowsOnce)
{
    ASSERT_NE(overview(), nullptr);
    const QList<QAction*> actions = overview()->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(actions.at(0)->text(), "CH 1-16");
    EXPECT_EQ(actions.at(1)->text(), "CH17-32");
    EXPECT_EQ(actions.at(2)->text(), "CH33-48");
    // Emitting the signal by hand lets the entries update their visibility without a popup on the
    // screen.
    QMetaObject::invokeMethod(overview(), "aboutToShow");
    EXPECT_TRUE(actions.at(2)->isVisible()) << "the 48-channel frame";
    // Qt matches window shortcuts against the active window, so the key clicks below depend on
    // this.
    m_window.activateWindow();
    const char* titles[] = { "CH 1-16", "CH17-32", "CH33-48" };
    // Windows stay open from one pass to the next, so the expected count equals kind: pass 2
    // presses Ctrl+Alt+2 and expects two windows in total.
    for (int kind = 1; kind <= 3; ++kind) {
        EXPECT_EQ(entry(titles[kind - 1])->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+Alt+%1").arg(kind)));
        const Qt::Key key = Qt::Key(Qt::Key_0 + kind);
        QTest::keyClick(&m_window, key, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(waitUntil([&] { return inputWindows().size() == kind; })) << kind;
        QTest::keyClick(&m_window, key, Qt::ControlModifier | Qt::AltModifier);
        // The second press should change nothing, so there is no condition to wait for; events run
        // for a fixed time before the count is taken again.
        processEventsFor(100);
        ASSERT_EQ(inputWindows().size(), kind) << "one window per kind";
    }
    for (QWidget* window : inputWindows()) {
        EXPECT_EQ(window->size(), QSize(864, 648));
        int strips = 0;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (QLatin1String(w->metaObject()->className()) == "CLayerChannel")
                ++strips;
        EXPECT_EQ(strips, 16);
        QWidget* fader = window->findChild<QWidget*>("fadFader");
        ASSERT_NE(fader, nullptr);
        // isHidden() reports the fader's own hidden state, whatever its parents show. findChild
        // returns a single match, so one fader stands for its window.
        EXPECT_FALSE(fader->isHidden()) << "bound to the model";
    }
    // Three windows of sixteen strips end at number 48, so this name shows that numbering
    // continues across the windows.
    EXPECT_NE(workspace()->findChild<QWidget*>("ChannelStrip48"), nullptr);
}

TEST_F(InputsInTheHost, CtrlAlt4OpensTheOneStInWindowWithItsFourDoubleStrips)
{
    ASSERT_NE(entry("ST IN"), nullptr);
    EXPECT_EQ(entry("ST IN")->shortcut(), QKeySequence("Ctrl+Alt+4"));
    m_window.activateWindow();
    // Reads the MDI area afresh on each call, which lets waitUntil poll it. A subwindow without a
    // widget is skipped.
    const auto stIn = [&] {
        QList<QWidget*> found;
        for (QMdiSubWindow* frame : workspace()->subWindowList())
            if (frame->widget()
                && QLatin1String(frame->widget()->metaObject()->className())
                    == "StereoIEditorExtensions")
                found << frame->widget();
        return found;
    };
    QTest::keyClick(&m_window, Qt::Key_4, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return stIn().size() == 1; }));
    QTest::keyClick(&m_window, Qt::Key_4, Qt::ControlModifier | Qt::AltModifier);
    processEventsFor(100);
    ASSERT_EQ(stIn().size(), 1);
    QWidget* window = stIn().first();
    EXPECT_EQ(window->size(), QSize(432, 648));
    EXPECT_EQ(window->windowTitle(), "ST IN");
    int strips = 0;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (QLatin1String(w->metaObject()->className()) == "CStin1_4")
            ++strips;
    EXPECT_EQ(strips, 4);
    QWidget* fader = window->findChild<QWidget*>("fadFader");
    ASSERT_NE(fader, nullptr);
    EXPECT_FALSE(fader->isHidden()) << "bound to the model";
}

class InputsOn32InTheHost : public InputsInTheHost {
protected:
    InputsOn32InTheHost()
        : InputsInTheHost(true)
    {
    }
};

// Once the model knows the console's frame, "CH33-48" is hidden each time the menu is about to
// show and its key opens nothing; the two other windows open as on the large frame.
TEST_F(InputsOn32InTheHost, TheMenuOffersTwoInputWindows)
{
    waitUntilOnline();
    QAction* ch33 = entry("CH33-48");
    ASSERT_NE(ch33, nullptr);
    // The signal is emitted again on each poll, because the entry's visibility changes when the
    // menu is about to show, not when the console's frame becomes known.
    ASSERT_TRUE(waitUntil([&] {
        QMetaObject::invokeMethod(overview(), "aboutToShow");
        return !ch33->isVisible();
    }));
    EXPECT_TRUE(entry("CH 1-16")->isVisible());
    EXPECT_TRUE(entry("CH17-32")->isVisible());

    // The layout the session starts with may already show CH 1-16.
    const auto titles = [&] {
        QStringList out;
        for (QWidget* window : inputWindows())
            out << window->windowTitle();
        return out;
    };
    m_window.activateWindow();
    // Key 3 goes first and gets a fixed wait, as a window that must not appear gives nothing to
    // wait for. Key 2 then shows that the shortcuts do work here.
    QTest::keyClick(&m_window, Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
    processEventsFor(200);
    EXPECT_FALSE(titles().contains("CH33-48")) << "no third window on this frame";
    QTest::keyClick(&m_window, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return titles().contains("CH17-32"); }));
    EXPECT_FALSE(titles().contains("CH33-48"));
    for (QWidget* window : inputWindows())
        EXPECT_EQ(window->size(), QSize(864, 648));

    // The menu as the user sees it on this frame.
    overview()->popup(m_window.mapToGlobal(QPoint(40, 40)));
    // popup() returns at once, so the menu has to be exposed before it is grabbed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overview()));
    const QImage image = overview()->grab().toImage();
    // Rounds the ratio to two decimals for the file name: 1.25 gives "1.25x" and 1.3333 gives
    // "1.33x".
    const QString scale
        = QStringLiteral("%1x").arg(qRound(qApp->devicePixelRatio() * 100) / 100.0);
    // QImage::save does not create missing directories.
    QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
    EXPECT_TRUE(image.save(
        QStringLiteral(ZT4R_SCREENSHOT_DIR "/input_menu32_%1.png").arg(scale)));
    QTest::keyClick(overview(), Qt::Key_Escape);
}

} // namespace
