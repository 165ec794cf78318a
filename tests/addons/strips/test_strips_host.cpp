// Every strip window plug-in in one editor host with the real loader: Ctrl+Alt+6 to 8 open the
// MATRIX, STEREO/MONO and DCA windows once each, bound; CH 1-16 and STEREO/MONO, two window
// classes of one name from two plug-ins, open side by side and each plug-in answers for its
// own; the DCA window's "&View" pair is disabled and a right-click opens nothing.
#include "EditorHostFixture.h"
#include "IEditorExtensions.h"
#include "IGenericEditorPluginInterface.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;

namespace {

// Each test gets a fixture of its own, so each starts a new host and no window is left open from
// the test before.
class StripsInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    StripsInTheHost()
    {
        // The condition tells when the plug-ins are there: the host counts as started once the
        // Overview menu has its DCA entry.
        startHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT),
            [&] { return menuEntry("Overview", "DCA") != nullptr; });
        // The shortcuts are sent to the main window, which has to be active for them to act.
        m_window.activateWindow();
    }
    // The open windows of a class with a title (two plug-ins have a window class of one name).
    QList<QWidget*> windows(const char* className, const char* title) const
    {
        QList<QWidget*> found;
        for (QWidget* window : windowsOfClass(className))
            if (window->windowTitle() == QLatin1String(title))
                found << window;
        return found;
    }
    // Opens a window by its keys and answers it once it is there.
    QWidget* openByKey(Qt::Key key, const char* className, const char* title)
    {
        // The keys go to the main window, as the shortcut belongs to the host and not to the
        // window it opens.
        QTest::keyClick(&m_window, key, Qt::ControlModifier | Qt::AltModifier);
        // Exactly one match is required, so a second window of the same class and title ends in
        // null, just as none does.
        if (!waitUntil([&] { return windows(className, title).size() == 1; }))
            return nullptr;
        return windows(className, title).first();
    }
    // Compares the exact class name at every depth below the window; an object of a derived class
    // has another name and is not counted.
    static int stripsOf(QWidget* window, const char* className)
    {
        int strips = 0;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String(className))
                ++strips;
        return strips;
    }
    // Asks the window itself for its plug-in. The answer stays null when the window has no
    // IEditorExtensions or sets nothing.
    static IGenericEditorPluginInterface* maker(QWidget* window)
    {
        auto* extensions = dynamic_cast<IEditorExtensions*>(window);
        IGenericEditorPluginInterface* addOn = nullptr;
        if (extensions)
            extensions->addOn(&addOn);
        return addOn;
    }
};

TEST_F(StripsInTheHost, CtrlAlt6To8OpenTheMatrixStereoMonoAndDcaWindowsOnceEach)
{
    struct Row {
        const char* entry;
        Qt::Key key;
        const char* windowClass;
        const char* stripClass;
        int strips;
        QSize size;
        const char* title;
        const char* boundControl;
    };
    // The widths follow from the columns: eight strips of 54 pixels make 432, and the three
    // columns of the one CMastStereo make 162.
    const Row rows[] = {
        { "MATRIX", Qt::Key_6, "MatrixIEditorExtensions", "MatrixChannelStrip", 8, QSize(432, 561),
            "MATRIX", "fader" },
        { "STEREO/MONO", Qt::Key_7, "LayerIEditorExtensions", "CMastStereo", 1, QSize(162, 463),
            "ST/MONO", "fadMainFaderC" },
        { "DCA", Qt::Key_8, "MasterDCAIEditorExtensions", "CMasterDCA", 8, QSize(432, 203), "DCA",
            "fadFader" },
    };
    for (const Row& row : rows) {
        QAction* entry = menuEntry("Overview", row.entry);
        ASSERT_NE(entry, nullptr) << row.entry;
        // Qt's code for a digit key is the digit's character code, so QChar(Qt::Key_6) is "6" and
        // the expected shortcut is Ctrl+Alt+6.
        EXPECT_EQ(
            entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+%1").arg(QChar(row.key))));
        QWidget* window = openByKey(row.key, row.windowClass, row.title);
        ASSERT_NE(window, nullptr) << row.entry;
        // The same keys again with the window open must not make a second one.
        QTest::keyClick(&m_window, row.key, Qt::ControlModifier | Qt::AltModifier);
        // A fixed wait, since a window that should not appear gives no condition to wait for.
        processEventsFor(100);
        EXPECT_EQ(windows(row.windowClass, row.title).size(), 1) << "one window: " << row.entry;
        EXPECT_EQ(window->size(), row.size) << row.entry;
        EXPECT_EQ(window->windowTitle(), row.title);
        EXPECT_EQ(stripsOf(window, row.stripClass), row.strips);
        QWidget* control = window->findChild<QWidget*>(row.boundControl);
        ASSERT_NE(control, nullptr);
        // isHidden() looks at the control's own state and not at its parents', so a covered or
        // inactive window does not affect it.
        EXPECT_FALSE(control->isHidden()) << "bound to the model: " << row.entry;
    }
}

TEST_F(StripsInTheHost, ChannelsAndStereoMonoOpenTogetherAndEachPlugInAnswersForItsOwn)
{
    // Both windows have one class name, so only the title tells them apart here.
    QWidget* inputs = openByKey(Qt::Key_1, "LayerIEditorExtensions", "CH 1-16");
    ASSERT_NE(inputs, nullptr);
    QWidget* stereo = openByKey(Qt::Key_7, "LayerIEditorExtensions", "ST/MONO");
    ASSERT_NE(stereo, nullptr);
    EXPECT_FALSE(inputs->isHidden()) << "both open";
    EXPECT_EQ(stripsOf(inputs, "CLayerChannel"), 16);
    EXPECT_EQ(stripsOf(stereo, "CMastStereo"), 1);
    IGenericEditorPluginInterface* inputAddOn = maker(inputs);
    IGenericEditorPluginInterface* stereoAddOn = maker(stereo);
    ASSERT_NE(inputAddOn, nullptr);
    ASSERT_NE(stereoAddOn, nullptr);
    // With one plug-in behind both windows the checks below would contradict each other, so the
    // test stops here.
    ASSERT_NE(inputAddOn, stereoAddOn);
    LONG result = -1;
    EXPECT_NE(inputAddOn->editorExtensions(inputs, &result), nullptr);
    // Another plug-in's window is refused with a null pointer while the result stays 0: the caller
    // has to look at the pointer, not at the code.
    EXPECT_EQ(inputAddOn->editorExtensions(stereo, &result), nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_NE(stereoAddOn->editorExtensions(stereo, &result), nullptr);
    EXPECT_EQ(stereoAddOn->editorExtensions(inputs, &result), nullptr);
    EXPECT_EQ(result, 0);
}

TEST_F(StripsInTheHost, TheDcaWindowHasNoLayersToOffer)
{
    QWidget* dca = openByKey(Qt::Key_8, "MasterDCAIEditorExtensions", "DCA");
    ASSERT_NE(dca, nullptr);
    // The menu is checked for the active window, so the DCA window's activation has to arrive
    // first.
    ASSERT_TRUE(waitUntil([&] {
        return workspace()->activeSubWindow() && workspace()->activeSubWindow()->widget() == dca;
    }));
    QMenu* view = nullptr;
    for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>())
        if (menu->title() == "&View")
            view = menu;
    ASSERT_NE(view, nullptr);
    // The signal is emitted by hand to let the menu bring its entries up to date without opening a
    // popup.
    emit view->aboutToShow();
    // Guards the indexing of the two entries below.
    ASSERT_GE(view->actions().size(), 2);
    EXPECT_EQ(view->actions()[0]->text(), "Show All");
    EXPECT_FALSE(view->actions()[0]->isEnabled());
    EXPECT_EQ(view->actions()[1]->text(), "Hide All");
    EXPECT_FALSE(view->actions()[1]->isEnabled());
    // A right-click opens no menu.
    bool popped = false;
    // The timer is needed because a menu run with exec() would hold sendEvent() below until it
    // closes. Its own event loop still runs the timer, which notes the menu and closes it, so the
    // test fails instead of hanging.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            popped = true;
            menu->close();
        }
    });
    watch.start();
    QWidget* fader = dca->findChild<QWidget*>("fadFader");
    ASSERT_NE(fader, nullptr);
    const QPoint at(5, 5);
    // Sent to a fader inside a strip; a context menu event that a widget ignores goes on to its
    // parents, so the strip and the window are tried too.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, fader->mapToGlobal(at));
    QApplication::sendEvent(fader, &event);
    // Gives the 5 ms timer several turns to see a menu that was opened without blocking.
    processEventsFor(50);
    watch.stop();
    EXPECT_FALSE(popped);
    // The height is still the one the window opened with, so the right-click folded nothing
    // either.
    EXPECT_EQ(dca->height(), 203);
}

} // namespace
