// What a user meets in the editor host with the real loader, the Selected Channel plug-in, the
// console model and (online) the virtual console: a save closes no window, a session that was
// not edited asks nothing at quit, an opened session quits within the hang bound, a damaged
// session is refused with its reason, every menu key reaches one action, meters move online,
// and the window fits the screen.
#include "CMeter.h"
#include "CValueControl.h"
#include "ComponentLibrary.h"
#include "ConsolePortChoice.h"
#include "EditorHost.h"
#include "HostMIDIPorts.h"
#include "HostMainWindow.h"
#include "HostRestart.h"
#include "HostSession.h"
#include "HostVirtualConsole.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "ValueTables.h"
#include "mem_desc_names.h"
#include "winmm/MidiBackend.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;

namespace {

class EditorInTheHost : public ::testing::Test {
protected:
    explicit EditorInTheHost(bool online = false)
    {
        QString error;
        QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
        EXPECT_TRUE(m_library.load(QStringLiteral(ZT4R_RUNTIME_COMPONENT), &error))
            << error.toStdString();
        if (online) {
            zt4r::winmm::setSystemPortsListed(false);
            m_console = std::make_unique<HostVirtualConsole>();
            m_console->console().setValue(kBackupModelName, kModelName2, 0, kModelName48);
            // Its first answers then equal what a new session holds.
            m_console->console().setHeadAmpsConnected(false);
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
            waitUntil([&] { return workspace() != nullptr && mainViewEntry() != nullptr; }));
    }
    ~EditorInTheHost() override
    {
        // Quit as the host does: the component ends within the hang bound and holds nothing.
        bool disposed = false;
        bool ended = false;
        m_host->shutDown();
        m_host->whenDisposed([&](bool done) {
            disposed = done;
            ended = true;
        });
        EXPECT_TRUE(waitUntil([&] { return ended; }, 2 * EditorHost::kDisposalTimeoutMs));
        EXPECT_TRUE(disposed) << "the component's disposal outlasted the hang bound";
        EXPECT_EQ(m_host->referencesHeld(), 0u);
        m_host.reset();
        m_windowHolder.reset();
        if (m_console) {
            m_console.reset();
            zt4r::winmm::setSystemPortsListed(true);
        }
    }

    QMdiArea* workspace() const { return m_window.pageContainer()->findChild<QMdiArea*>(); }
    QAction* mainViewEntry() const
    {
        for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>())
            if (menu->title() == "Selected Channel")
                for (QAction* action : menu->actions())
                    if (action->text() == "Main View")
                        return action;
        return nullptr;
    }
    QWidget* openMainView()
    {
        mainViewEntry()->trigger();
        EXPECT_TRUE(waitUntil([&] { return selectedChannelWindows().size() == 1; }));
        return selectedChannelWindows().value(0);
    }
    QList<QWidget*> selectedChannelWindows() const
    {
        QList<QWidget*> found;
        for (QMdiSubWindow* frame : workspace()->subWindowList())
            if (QWidget* w = frame->widget();
                w && w->isVisible() && w->windowTitle().startsWith("Selected Channel"))
                found << w;
        return found;
    }
    // Every event the calls so far have posted has run, and more are not coming at once.
    static void settle() { processEventsFor(300); }

    static constexpr int32_t kModelName48 = 0x2D343820; // "-48 "

    ComponentLibrary m_library;
    std::unique_ptr<HostVirtualConsole> m_console; // its ports outlast the component's
    std::unique_ptr<EditorHost> m_host;
    std::unique_ptr<HostMainWindow> m_windowHolder = std::make_unique<HostMainWindow>();
    HostMainWindow& m_window = *m_windowHolder;
    HostSession m_session { [this] { return m_host ? m_host->session() : nullptr; } };
    zt4r::test::ScriptedDialogs m_dialogs;
    QTemporaryDir m_dir;
};

TEST_F(EditorInTheHost, SaveAndSaveAsLeaveTheOpenWindowsOpen)
{
    QPointer<QWidget> window = openMainView();
    ASSERT_TRUE(window);
    QString error;
    ASSERT_TRUE(m_session.save(m_dir.filePath("first.zt4rsession"), &error)) << error.toStdString();
    settle();
    EXPECT_TRUE(window && window->isVisible());
    ASSERT_TRUE(m_session.save(m_dir.filePath("second.zt4rsession"), &error))
        << error.toStdString();
    settle();
    EXPECT_TRUE(window && window->isVisible());
    EXPECT_EQ(selectedChannelWindows().size(), 1);
    EXPECT_FALSE(m_session.isDirty());
}

TEST_F(EditorInTheHost, AnOpenedSessionBringsItsWindowsAndQuitsWithinTheHangBound)
{
    openMainView();
    const QString path = m_dir.filePath("saved.zt4rsession");
    QString error;
    ASSERT_TRUE(m_session.save(path, &error)) << error.toStdString();
    workspace()->closeAllSubWindows();
    ASSERT_TRUE(waitUntil([&] { return selectedChannelWindows().isEmpty(); }));
    ASSERT_TRUE(m_session.open(path, &error)) << error.toStdString();
    EXPECT_TRUE(waitUntil([&] { return selectedChannelWindows().size() == 1; }));
    // The fixture's end quits and asserts the disposal ends within the hang bound.
}

TEST_F(EditorInTheHost, ADamagedSessionIsRefusedWithTheFileAndTheReason)
{
    openMainView();
    const QString path = m_dir.filePath("damaged.zt4rsession");
    QString error;
    ASSERT_TRUE(m_session.save(path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    file.resize(0);
    file.seek(0);
    file.write(bytes.left(bytes.size() / 2)); // cut in the middle
    file.close();

    EXPECT_FALSE(m_session.open(path, &error));
    const QString text = error;
    EXPECT_TRUE(text.contains("damaged.zt4rsession")) << text.toStdString();
    // The reason in words, not a result code.
    EXPECT_TRUE(text.contains("cut short")) << text.toStdString();
    EXPECT_FALSE(text.contains("0x")) << text.toStdString();
    EXPECT_FALSE(text.contains("S_FALSE")) << text.toStdString();
    // The session in use stays whole: its window is still there.
    EXPECT_EQ(selectedChannelWindows().size(), 1);

    QMessageBox box(
        QMessageBox::Critical, QStringLiteral("Session"), text, QMessageBox::Ok, &m_window);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const qreal scale = qApp->devicePixelRatio();
    EXPECT_TRUE(
        box.grab().save(QStringLiteral(ZT4R_SCREENSHOT_DIR "/damaged_session_%1x.png").arg(scale)));
}

TEST_F(EditorInTheHost, ADialShowsTheStoredValueAfterAWrite)
{
    QWidget* window = openMainView();
    ASSERT_NE(window, nullptr);
    auto* gain = window->findChild<CValueControl*>("eqG_1");
    ASSERT_NE(gain, nullptr);
    QString shown;
    QObject::connect(
        gain, &CValueControl::textualValueChange, [&](const QString& text) { shown = text; });
    gain->acceptNum(14.4); // the model keeps the gain in its steps
    settle();
    EXPECT_EQ(shown, QStringLiteral("+14.5dB"));
    EXPECT_EQ(gain->currentText(), QStringLiteral("+14.5dB"));
}

// The page's menu item of that text (the Windows menu's commands, the plug-ins' entries).
QAction* pageAction(HostMainWindow& window, const QString& text)
{
    for (QMenu* menu : window.pageContainer()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

TEST_F(EditorInTheHost, AnAdditionalViewOpensAsACascadeAndTileLeavesNoEmptyStrip)
{
    QWidget* main = openMainView();
    ASSERT_NE(main, nullptr);
    pageAction(m_window, "Additional View")->trigger();
    ASSERT_TRUE(waitUntil([&] { return selectedChannelWindows().size() == 2; }));
    QWidget* additional = selectedChannelWindows().value(0) == main
        ? selectedChannelWindows().value(1)
        : selectedChannelWindows().value(0);
    const QPoint mainAt = main->parentWidget()->pos();
    const QPoint additionalAt = additional->parentWidget()->pos();
    // Down and to the right of the window it copies, as a cascade places it.
    EXPECT_GT(additionalAt.x(), mainAt.x());
    EXPECT_GT(additionalAt.y(), mainAt.y());

    pageAction(m_window, "Tile")->trigger();
    settle();
    for (QMdiSubWindow* frame : workspace()->subWindowList()) {
        QWidget* w = frame->widget();
        if (!w || !w->isVisible())
            continue;
        // The window starts right under the title bar and the frame ends with it.
        EXPECT_EQ(w->geometry().top(), frame->contentsRect().top())
            << w->windowTitle().toStdString();
        EXPECT_EQ(frame->contentsRect().height(), w->height()) << w->windowTitle().toStdString();
    }
}

// Every key of the host's and the editor's menus, pressed on the window, runs its own action
// once: no key is claimed twice (two claims run neither).
TEST_F(EditorInTheHost, EveryMenuKeyTriggersItsActionOnce)
{
    openMainView();
    QList<QAction*> keyed;
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        emit menu->aboutToShow(); // as on opening: the menu sets its items' states
        for (QAction* action : menu->actions()) {
            if (action->menu())
                collect(action->menu());
            else if (!action->shortcut().isEmpty())
                keyed << action;
        }
    };
    for (QMenuBar* bar : m_window.findChildren<QMenuBar*>())
        for (QAction* action : bar->actions())
            if (action->menu())
                collect(action->menu());
    QStringList keys;
    for (QAction* action : keyed)
        keys << action->shortcut().toString();
    for (const char* expected : { "Ctrl+W", "Ctrl+Alt+W", "Ctrl+T", "Ctrl+3" })
        EXPECT_TRUE(keys.contains(QLatin1String(expected))) << expected;
    // Ctrl+W (Close) last but one, Close All last: each needs a window to act on.
    std::stable_sort(keyed.begin(), keyed.end(), [](QAction* a, QAction* b) {
        auto rank = [](QAction* x) {
            const QString k = x->shortcut().toString();
            return k == "Ctrl+Alt+W" ? 2 : k == "Ctrl+W" ? 1 : 0;
        };
        return rank(a) < rank(b);
    });

    for (QAction* action : keyed) {
        const QKeySequence key = action->shortcut();
        if (selectedChannelWindows().isEmpty())
            openMainView();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        int triggered = 0;
        const auto connection = QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
        QTest::keySequence(&m_window, key);
        settle();
        QObject::disconnect(connection);
        EXPECT_EQ(triggered, 1) << key.toString().toStdString() << " "
                                << action->text().toStdString();
        // A dialog the action opened was answered (cancelled) by the script.
    }
    // Close and Close All closed the window.
    EXPECT_TRUE(selectedChannelWindows().isEmpty());
}

TEST_F(EditorInTheHost, TheWindowFitsTheAvailableScreen)
{
    const QRect room = m_window.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(m_window.frameGeometry()))
        << m_window.frameGeometry().width() << "x" << m_window.frameGeometry().height() << " on "
        << room.width() << "x" << room.height();
    // Where the screen has room, the whole page shows without scrolling.
    if (room.width() >= 1100 && room.height() >= 900) {
        EXPECT_EQ(m_window.pageContainer()->visibleRegion().boundingRect().size(),
            m_window.pageContainer()->size());
    }
    const qreal scale = qApp->devicePixelRatio();
    EXPECT_TRUE(m_window.grab().save(
        QStringLiteral(ZT4R_SCREENSHOT_DIR "/host_fits_screen_%1x.png").arg(scale)));
}

// Online with the virtual console.
class EditorOnlineInTheHost : public EditorInTheHost {
protected:
    EditorOnlineInTheHost()
        : EditorInTheHost(true)
    {
    }
    zt4r::consolesim::ConsoleSimulator& console() { return m_console->console(); }
    // Online, the model's requests answered and handled.
    void goOnline()
    {
        ASSERT_TRUE(waitUntil(
            [&] { return console().receivedCount(ConsoleSysEx::Kind::ParameterRequest) > 0; }));
        ASSERT_TRUE(console().waitIdle());
        settle();
        ASSERT_TRUE(console().waitIdle());
        settle();
    }
};

TEST_F(EditorOnlineInTheHost, ASessionWithoutAnEditAsksNothingAtQuit)
{
    goOnline();
    EXPECT_FALSE(m_session.isDirty());
    EXPECT_TRUE(m_session.maySessionEnd(&m_window));
    EXPECT_TRUE(m_dialogs.messages().empty());
    // A change made at the console is a change of the session.
    console().sendParameterChange(kInputFader, kFader, 0, 600);
    EXPECT_TRUE(waitUntil([&] { return m_session.isDirty(); }));
}

TEST_F(EditorOnlineInTheHost, AnInputMeterLightsWithItsFaderAtZeroDb)
{
    int zeroDb = 0;
    while (zeroDb < ValueTables::kFaderValues && ValueTables::faderLevel(zeroDb) != 0)
        ++zeroDb;
    goOnline();
    console().sendParameterChange(kInputOn, kChannelOn, 0, 1);
    console().sendParameterChange(kInputFader, kFader, 0, zeroDb);
    QWidget* window = openMainView();
    ASSERT_NE(window, nullptr);
    auto lit = [&] {
        for (CMeter* meter : window->findChildren<CMeter*>())
            if (!meter->isReduction() && meter->level() > 0)
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(lit)) << "no meter of CH 1 lit";
    const qreal scale = qApp->devicePixelRatio();
    EXPECT_TRUE(m_window.grab().save(
        QStringLiteral(ZT4R_SCREENSHOT_DIR "/selectedChannel_meters_online_%1x.png").arg(scale)));
}

TEST_F(EditorOnlineInTheHost, AfterNewConsolePortsTheWindowsAndChangesComeBack)
{
    m_window.resize(1200, 900); // the page's whole size, whatever the screen
    goOnline();
    QWidget* window = openMainView();
    ASSERT_NE(window, nullptr);
    window->parentWidget()->move(60, 40);
    const QPoint at = window->parentWidget()->pos();
    console().sendParameterChange(kInputFader, kFader, 3, 555); // a change no file holds
    ASSERT_TRUE(waitUntil([&] { return m_session.isDirty(); }));

    const ConsolePortChoice ports { HostMIDIPorts::portId(HostVirtualConsole::kPortName, false),
        HostMIDIPorts::portId(HostVirtualConsole::kPortName, true) };
    bool ended = false;
    bool ok = false;
    QString error;
    restartForConsolePorts(*m_host, m_session, m_window.pageContainer(), ports, nullptr,
        [&](bool done, const QString& message) {
            ended = true;
            ok = done;
            error = message;
        });
    ASSERT_TRUE(waitUntil([&] { return ended; }, 2 * EditorHost::kDisposalTimeoutMs));
    ASSERT_TRUE(ok) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return selectedChannelWindows().size() == 1; }));
    EXPECT_EQ(selectedChannelWindows().front()->parentWidget()->pos(), at);
    EXPECT_TRUE(m_session.isDirty());
    EXPECT_EQ(m_host->consolePorts(), ports);
}

} // namespace
