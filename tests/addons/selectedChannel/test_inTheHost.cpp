// The Selected Channel window in the editor host: the built component loads the plug-in from
// its plug-in folder, the page's "&Windows" menu offers it, Ctrl+3 opens the one main window,
// "Additional View" a locked one each time; the library buttons open the library window (a
// stand-in plug-in of its class id) at their library; closing deletes a window and the
// component then goes away cleanly.
#include "ComponentLibrary.h"
#include "ConsolePortChoice.h"
#include "EditorHost.h"
#include "HostMIDIPorts.h"
#include "HostMainWindow.h"
#include "HostVirtualConsole.h"
#include "TestSupport.h"
#include "mem_desc_names.h"
#include "winmm/MidiBackend.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;

namespace {

class SelectedChannelInTheHost : public ::testing::Test {
protected:
    // online: the component is linked to a virtual console of its own for the run.
    explicit SelectedChannelInTheHost(bool online = false)
    {
        QString error;
        EXPECT_TRUE(m_library.load(QStringLiteral(ZT4R_RUNTIME_COMPONENT), &error))
            << error.toStdString();
        if (online) {
            zt4r::winmm::setSystemPortsListed(false);
            m_console = std::make_unique<HostVirtualConsole>();
            m_console->console().setValue(kBackupModelName, kModelName2, 0, kModelName48);
        }
        m_host = std::make_unique<EditorHost>(m_library, kComponentClassId);
        if (online) {
            m_host->midi().checkPorts();
            m_host->setRunConsolePorts(
                ConsolePortChoice { HostMIDIPorts::portId(HostVirtualConsole::kPortName, false),
                    HostMIDIPorts::portId(HostVirtualConsole::kPortName, true) });
        }
        EXPECT_TRUE(m_host->start(&error)) << error.toStdString();
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        EXPECT_TRUE(m_host->showPage(m_window.pageContainer(), &error)) << error.toStdString();
        EXPECT_TRUE(
            waitUntil([&] { return workspace() != nullptr && selectedChannelMenu() != nullptr; }));
    }
    ~SelectedChannelInTheHost() override
    {
        bool disposed = false;
        bool ended = false;
        m_host->shutDown();
        m_host->whenDisposed([&](bool done) {
            disposed = done;
            ended = true;
        });
        EXPECT_TRUE(waitUntil([&] { return ended; }, 15000));
        EXPECT_TRUE(disposed);
        EXPECT_EQ(m_host->referencesHeld(), 0u);
        m_host.reset();
        m_windowHolder.reset();
        if (m_console) {
            m_console.reset();
            zt4r::winmm::setSystemPortsListed(true);
        }
    }

    QMdiArea* workspace() const { return m_window.pageContainer()->findChild<QMdiArea*>(); }
    QMenu* selectedChannelMenu() const
    {
        for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>()) {
            if (menu->title() == "Selected Channel")
                return menu;
        }
        return nullptr;
    }
    QAction* entry(const char* text) const
    {
        for (QAction* action : selectedChannelMenu()->actions()) {
            if (action->text() == QLatin1String(text))
                return action;
        }
        return nullptr;
    }
    QWidget* windowTitled(const QString& title) const
    {
        for (QMdiSubWindow* frame : workspace()->subWindowList()) {
            if (frame->widget() && frame->widget()->windowTitle() == title)
                return frame->widget();
        }
        return nullptr;
    }
    QWidget* libraryWindow() const
    {
        for (QMdiSubWindow* frame : workspace()->subWindowList()) {
            if (frame->widget() && frame->widget()->objectName() == "LibraryWindow")
                return frame->widget();
        }
        return nullptr;
    }
    // The Selected Channel windows in the workspace, by their titles.
    QStringList windows() const
    {
        QStringList titles;
        for (QMdiSubWindow* frame : workspace()->subWindowList()) {
            QWidget* w = frame->widget();
            if (w
                && QLatin1String(w->metaObject()->className())
                    == "selectedChannelIEditorExtensions")
                titles << w->windowTitle();
        }
        titles.sort();
        return titles;
    }

    // The console's model name as the virtual console holds it: "-48 ", a 48-channel frame.
    static constexpr int32_t kModelName48 = 0x2D343820;

    ComponentLibrary m_library;
    // Declared before the host, so that its ports outlast the component's connections.
    std::unique_ptr<HostVirtualConsole> m_console;
    std::unique_ptr<EditorHost> m_host;
    std::unique_ptr<HostMainWindow> m_windowHolder = std::make_unique<HostMainWindow>();
    HostMainWindow& m_window = *m_windowHolder;
};

TEST_F(SelectedChannelInTheHost, MenuHoldsMainViewASeparatorAndAdditionalView)
{
    QMenu* menu = selectedChannelMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, QStringList({ "Main View", "-", "Additional View" }));
    EXPECT_EQ(entry("Main View")->shortcut(), QKeySequence("Ctrl+3"));
    EXPECT_TRUE(entry("Additional View")->shortcut().isEmpty());
}

TEST_F(SelectedChannelInTheHost, CtrlThreeOpensOneMainWindowAdditionalViewALockedOneEachTime)
{
    for (int i = 0; i < 2; ++i) {
        m_window.activateWindow();
        QTest::keyClick(&m_window, Qt::Key_3, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return windows().size() == 1; })) << i;
        processEventsFor(100);
        EXPECT_EQ(windows(), QStringList({ "Selected Channel" }));
    }
    for (int i = 0; i < 2; ++i)
        entry("Additional View")->trigger();
    ASSERT_TRUE(waitUntil([&] { return windows().size() == 3; }));
    EXPECT_EQ(windows(),
        QStringList(
            { "Selected Channel", "Selected Channel [Locked]", "Selected Channel [Locked]" }));

    // The main window at its size, bound to the console model at CH 1.
    QWidget* main = nullptr;
    for (QMdiSubWindow* frame : workspace()->subWindowList()) {
        if (frame->widget() && frame->widget()->windowTitle() == "Selected Channel")
            main = frame->widget();
    }
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->size(), QSize(825, 615));
    QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
    EXPECT_TRUE(
        m_window.grab().save(QStringLiteral(ZT4R_SCREENSHOT_DIR "/selectedChannel_in_host.png")));
    QWidget* fader = main->findChild<QWidget*>("stereoFader");
    ASSERT_NE(fader, nullptr);
    EXPECT_FALSE(fader->isHidden());

    // Closing deletes the window.
    QPointer<QWidget> closing = main;
    for (QMdiSubWindow* frame : workspace()->subWindowList()) {
        if (frame->widget() == main)
            frame->close();
    }
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closing.isNull();
    }));
    EXPECT_EQ(windows().size(), 2);
}

// Each click opens the library window once (or finds it) at the button's library, read after
// the window had its say; the dynamics buttons tell its list which processor they are for.
TEST_F(SelectedChannelInTheHost, LibraryButtonsOpenTheLibraryWindowAtTheirLibrary)
{
    entry("Main View")->trigger();
    ASSERT_TRUE(waitUntil([&] { return windowTitled("Selected Channel") != nullptr; }));
    QWidget* window = windowTitled("Selected Channel");
    const struct {
        const char* button;
        int kind;
        int dynamicsId; // -1: not set
    } clicks[] = { { "gateLibraryButton", 1, 0 }, { "compLibraryButton", 1, 1 },
        { "eqLibraryButton", 2, 1 }, { "gateLibraryButton", 1, 0 } };
    QVariantList told;
    for (const auto& c : clicks) {
        auto* button = window->findChild<QAbstractButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(button->isDown()) << c.button;
        told << c.kind;
        ASSERT_TRUE(waitUntil([&] { return libraryWindow() != nullptr; }));
        EXPECT_EQ(libraryWindow()->property("kindsTold").toList(), told) << c.button;
        QObject* list = libraryWindow()->findChild<QObject*>("Library list window");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->property("dynamicsId").toInt(), c.dynamicsId) << c.button;
    }
}

// Online with the virtual console, preferences 1 and 2 at their defaults (on): the main window
// follows the console's selected channel and a pick in it moves the console; a locked window
// keeps its own channel both ways.
class SelectedChannelOnlineInTheHost : public SelectedChannelInTheHost {
protected:
    SelectedChannelOnlineInTheHost()
        : SelectedChannelInTheHost(true)
    {
    }

    zt4r::consolesim::ConsoleSimulator& console() { return m_console->console(); }
    int consoleSelection() { return console().value(kBackupKeySelect, kKeySelectSelCh, 0); }
    // Online, and the model has asked for its parameters.
    void goOnline()
    {
        ASSERT_TRUE(waitUntil(
            [&] { return console().receivedCount(ConsoleSysEx::Kind::ParameterRequest) > 0; },
            5000));
        processEventsFor(300); // the first answers
    }
    QWidget* open(const char* entryText, const QString& title)
    {
        entry(entryText)->trigger();
        EXPECT_TRUE(waitUntil([&] { return windowTitled(title) != nullptr; }));
        return windowTitled(title);
    }
    // A channel picked from the window's channel list with the keyboard, as a user does.
    void pickWithKeys(QWidget* window, std::initializer_list<Qt::Key> keys)
    {
        auto* list = window->findChild<QWidget*>("channelSelectPopup");
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rect().center());
        ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() != nullptr; }));
        for (Qt::Key key : keys)
            QTest::keyClick(QApplication::activePopupWidget(), key);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
    }
    static int channelOf(QWidget* window) { return window->property("channel").toInt(); }
    // The channel the window was last re-shaped for, as its header names it.
    static QString shownName(QWidget* window)
    {
        auto* label = window->findChild<QLabel*>("channel_label");
        return label ? label->text() : QString();
    }
    // The output side's patch pop-up is shown, the input side's hidden.
    static bool showsAnOutput(QWidget* window)
    {
        return !window->findChild<QWidget*>("csOutPatchPopup")->isHidden()
            && window->findChild<QWidget*>("csInPatchPopup")->isHidden();
    }
};

TEST_F(SelectedChannelOnlineInTheHost, TheMainWindowFollowsTheConsoleAndMovesIt)
{
    goOnline();
    QWidget* main = open("Main View", "Selected Channel");
    ASSERT_NE(main, nullptr);
    console().sendParameterChange(kBackupKeySelect, kKeySelectSelCh, 0, 72); // MATRIX1
    ASSERT_TRUE(waitUntil([&] { return shownName(main) == "MATRIX1"; }));
    EXPECT_EQ(channelOf(main), 72);
    EXPECT_TRUE(showsAnOutput(main));

    // MATRIX1 -> up to the second and the first row of mixes, two to the right: MIX 3.
    pickWithKeys(main, { Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Right });
    EXPECT_TRUE(waitUntil([&] { return shownName(main) == "MIX 3"; }))
        << shownName(main).toStdString();
    EXPECT_EQ(channelOf(main), 58);
    EXPECT_TRUE(waitUntil([&] { return consoleSelection() == 58; })) << consoleSelection();
}

TEST_F(SelectedChannelOnlineInTheHost, ALockedWindowIgnoresTheConsoleAndMovesItNot)
{
    goOnline();
    console().sendParameterChange(kBackupKeySelect, kKeySelectSelCh, 0, 5);
    QWidget* main = open("Main View", "Selected Channel");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shownName(main) == "CH 6"; }));
    QWidget* locked = open("Additional View", "Selected Channel [Locked]");
    ASSERT_NE(locked, nullptr);
    // It starts on the console's channel.
    ASSERT_TRUE(waitUntil([&] { return shownName(locked) == "CH 6"; }));

    console().sendParameterChange(kBackupKeySelect, kKeySelectSelCh, 0, 72);
    ASSERT_TRUE(waitUntil([&] { return shownName(main) == "MATRIX1"; }));
    processEventsFor(200);
    EXPECT_EQ(shownName(locked), "CH 6");
    EXPECT_EQ(channelOf(locked), 5);

    console().clearReceived();
    pickWithKeys(locked, { Qt::Key_Right }); // CH 7
    EXPECT_TRUE(waitUntil([&] { return shownName(locked) == "CH 7"; }));
    processEventsFor(500);
    EXPECT_EQ(consoleSelection(), 72);
    EXPECT_EQ(shownName(main), "MATRIX1");
    EXPECT_EQ(console().receivedCount(ConsoleSysEx::Kind::ParameterChange), 0);
}

} // namespace
