// The editor host with every plug-in of the build, online with the virtual console: each window
// that embeds other windows as its pages stays in front and active while its pages are made,
// by menu, key, tab click or a change at the console, and leaves no frame without a window in
// the workspace.
#include "CQKTabWidget.h"
#include "ConsoleSysEx.h"
#include "EditorHostFixture.h"
#include "HostSession.h"
#include "Screenshots.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "mem_desc_names.h"
#include "win/shellapi.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
using zt4r::test::ScriptedDialogs;
using zt4r::test::waitUntil;

namespace {

class WorkspaceInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    WorkspaceInTheHost()
    {
        createOnlineHost(QStringLiteral(ZT4R_BUILT_COMPONENT));
        showHost([&] { return menuEntry("Patch Editor", "Input Patch") != nullptr; });
        waitUntilOnline();
    }

    // The shown windows of a caption, the one opened first first.
    QList<QWidget*> windowsTitled(const QString& title) const
    {
        QList<QWidget*> found;
        for (QMdiSubWindow* frame : workspace()->subWindowList())
            if (frame->widget() && frame->isVisible() && frame->widget()->windowTitle() == title)
                found << frame->widget();
        return found;
    }
    QWidget* windowTitled(const QString& title) const { return windowsTitled(title).value(0); }
    // The topmost shown frame below the windows that stay on top (the master window).
    QWidget* frontWindow() const
    {
        QWidget* front = nullptr;
        for (QMdiSubWindow* frame : workspace()->subWindowList(QMdiArea::StackingOrder))
            if (frame->isVisible() && !(frame->windowFlags() & Qt::WindowStaysOnTopHint))
                front = frame->widget();
        return front;
    }
    QWidget* activeWindow() const
    {
        QMdiSubWindow* frame = workspace()->activeSubWindow();
        return frame ? frame->widget() : nullptr;
    }
    // The workspace's frames that hold no window of their own.
    QStringList emptyFrames() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList empty;
        for (QMdiSubWindow* frame : workspace()->findChildren<QMdiSubWindow*>())
            if (!frame->widget() || frame->widget()->parentWidget() != frame)
                empty << frame->windowTitle();
        return empty;
    }
    // The window stays in front and active after what was done, and no frame is left empty.
    void expectInFront(QWidget* window, const char* after)
    {
        SCOPED_TRACE(after);
        processEventsFor(150);
        EXPECT_EQ(activeWindow(), window)
            << "active: "
            << (activeWindow() ? activeWindow()->windowTitle() : QString()).toStdString();
        EXPECT_EQ(frontWindow(), window);
        EXPECT_EQ(emptyFrames(), QStringList());
    }
    void pressCtrl(Qt::Key key)
    {
        m_window.activateWindow();
        QTest::keyClick(&m_window, key, Qt::ControlModifier);
    }
    // The shown one of the RACK window's widgets of that name (a slot's face), or null.
    QWidget* shownInRack(const char* name) const
    {
        QWidget* found = nullptr;
        if (QWidget* rack = windowTitled("Rack"))
            for (QWidget* w : rack->findChildren<QWidget*>(QLatin1String(name)))
                if (w->isVisible())
                    found = w;
        return found;
    }
    // A double-click on the shown 31-band GEQ face opens the free rack module window; with its
    // GEQ editor's LIBRARY button, once it can be pressed.
    QWidget* freeModuleFromTheGEQFace(QWidget** library)
    {
        QWidget* face = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (face = shownInRack("pixmapSwitcher_31GEQ")); }));
        if (!face)
            return nullptr;
        QTest::mouseDClick(face, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return windowTitled("Rack Module Editor") != nullptr; }));
        QWidget* module = windowTitled("Rack Module Editor");
        if (!module)
            return nullptr;
        EXPECT_TRUE(waitUntil([&] {
            *library = module->findChild<QWidget*>("library");
            return *library && (*library)->isVisible() && (*library)->isEnabled();
        }));
        return module;
    }
    void shoot(QWidget* window, const QString& state)
    {
        zt4r::test::shootChecked(*window->parentWidget(), QStringLiteral(ZT4R_SCREENSHOT_DIR),
            QStringLiteral("workspace"), state, window->parentWidget()->size());
    }
};

// A tab window: the Windows submenu that opens it, its entry for the last page, its key and
// its tab row.
struct TabWindow {
    const char* title;
    const char* submenu;
    const char* lastPageEntry;
    Qt::Key key;
    const char* tabs;
    int pages;
};

const TabWindow kTabWindows[] = {
    { "Patch Editor", "Patch Editor", "Patch List", Qt::Key_5, "TabWidget", 6 },
    { "Meter", "Meter", "Output Meter", Qt::Key_7, "TabWidget", 2 },
    { "Scene", "Scene", "Fade Time", Qt::Key_9, "SceneTab", 3 },
    { "Library", "Library", "GEQ Library", Qt::Key_4, "libTab", 5 },
};

TEST_F(WorkspaceInTheHost, WindowsThatEmbedPagesStayInFrontAndLeaveNoEmptyFrame)
{
    for (const TabWindow& t : kTabWindows) {
        SCOPED_TRACE(t.title);
        pressCtrl(t.key);
        ASSERT_TRUE(waitUntil([&] { return windowTitled(t.title) != nullptr; }));
        QWidget* window = windowTitled(t.title);
        auto* tabs = window->findChild<CQKTabWidget*>(t.tabs);
        ASSERT_NE(tabs, nullptr);
        ASSERT_TRUE(waitUntil([&] { return tabs->tabId() == 0; }));
        expectInFront(window, "the key");
        menuEntry(t.submenu, t.lastPageEntry)->trigger();
        ASSERT_TRUE(waitUntil([&] { return tabs->tabId() == t.pages - 1; }));
        expectInFront(window, "the last page's menu entry");
        for (int page = 0; page < t.pages; ++page) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
            ASSERT_TRUE(waitUntil([&] { return tabs->tabId() == page; }));
            expectInFront(window, qPrintable(QStringLiteral("tab %1").arg(page)));
            shoot(window, QStringLiteral("%1_%2").arg(QLatin1String(t.title)).arg(page));
        }
    }

    // The RACK window holds its slots; a rack module window makes its editor when the
    // console mounts a unit on its rack, and the effect editor makes its AMB-7 page.
    pressCtrl(Qt::Key_6);
    ASSERT_TRUE(waitUntil([&] { return windowTitled("Rack") != nullptr; }));
    expectInFront(windowTitled("Rack"), "RACK");
    menuEntry("Rack", "1 - BLANK")->trigger();
    ASSERT_TRUE(waitUntil([&] { return windowTitled("Rack Module Editor [Locked]") != nullptr; }));
    QWidget* module = windowTitled("Rack Module Editor [Locked]");
    expectInFront(module, "the rack module window");
    console().sendParameterChange(kRackMount, kRackMountType, 0, 1);
    ASSERT_TRUE(waitUntil([&] {
        return module->findChild<QWidget*>("page_frame")->findChild<QWidget*>("band_fader_1");
    }));
    expectInFront(module, "the GEQ mounted");
    shoot(module, QStringLiteral("rackModule_geq"));

    // A double-click on the rack's slot opens the free window, whose GEQ editor's LIBRARY
    // button opens the library window on its GEQ page.
    QWidget* library = nullptr;
    QWidget* free = freeModuleFromTheGEQFace(&library);
    ASSERT_TRUE(free && library);
    expectInFront(free, "the free rack module window");
    QTest::mouseClick(library, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        auto* tabs = windowTitled("Library")->findChild<CQKTabWidget*>("libTab");
        return tabs->tabId() == 4;
    }));
    expectInFront(windowTitled("Library"), "the GEQ editor's LIBRARY button");

    console().sendParameterChange(kRackMount, kRackMountType, 4, 3);
    QAction* fifth = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        emit menu("Rack")->aboutToShow();
        for (QAction* a : menu("Rack")->actions())
            if (a->text().startsWith("5 - ") && a->text() != "5 - BLANK")
                fifth = a;
        return fifth != nullptr;
    }));
    fifth->trigger();
    ASSERT_TRUE(waitUntil(
        [&] { return windowsTitled("Rack Module Editor [Locked]").value(1) != nullptr; }));
    QWidget* effectModule = windowsTitled("Rack Module Editor [Locked]").value(1);
    expectInFront(effectModule, "the effect editor");
    // AMB-7 HALL is the effect type 45; its window is the editor's add-on page.
    QWidget* type = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (type = effectModule->findChild<QWidget*>("effect_type")); }));
    QMetaObject::invokeMethod(type, "setRawSelection", Q_ARG(int, 45));
    ASSERT_TRUE(waitUntil([&] { return effectModule->findChild<QWidget*>("AMB-7 HALL"); }));
    expectInFront(effectModule, "the effect editor with its AMB-7 page");
    shoot(effectModule, QStringLiteral("rackModule_amb7"));
}

// Closing the active window hands the focus to the window that was active before it, not to
// the first window opened: by its key and by its frame's close, also for the Library window a
// rack module window opened.
enum class CloseBy { CtrlW, Frame };

struct CloseCase {
    const char* label;
    CloseBy by;
};

class WindowOrderInTheHost : public WorkspaceInTheHost,
                             public ::testing::WithParamInterface<CloseCase> {
protected:
    void closeActive(QWidget* window)
    {
        const QString title = window->windowTitle();
        if (GetParam().by == CloseBy::CtrlW)
            pressCtrl(Qt::Key_W);
        else
            window->parentWidget()->close();
        ASSERT_TRUE(waitUntil([&] { return windowsTitled(title).isEmpty(); }));
    }
    QWidget* openBy(const char* submenu, const char* entry, const char* title)
    {
        QAction* action = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            emit menu(submenu)->aboutToShow(); // a menu may name its entries as it opens
            return (action = menuEntry(submenu, entry)) != nullptr;
        })) << entry;
        if (!action)
            return nullptr;
        action->trigger();
        EXPECT_TRUE(waitUntil([&] {
            return windowTitled(title) != nullptr && activeWindow() == windowTitled(title);
        })) << title;
        return windowTitled(title);
    }
};

TEST_P(WindowOrderInTheHost, ClosingAWindowActivatesTheOneActiveBeforeIt)
{
    QWidget* first = openBy("Overview", "CH 1-16", "CH 1-16");
    QWidget* second = openBy("Overview", "MIX", "MIX");
    QWidget* third = openBy("Overview", "MATRIX", "MATRIX");
    ASSERT_TRUE(first && second && third);
    closeActive(third);
    expectInFront(second, "the third window closed");

    // The Library window a rack module's GEQ editor opened goes back to that module window.
    console().sendParameterChange(kRackMount, kRackMountType, 0, 1);
    pressCtrl(Qt::Key_6);
    ASSERT_TRUE(waitUntil([&] { return windowTitled("Rack") != nullptr; }));
    QWidget* library = nullptr;
    QWidget* module = freeModuleFromTheGEQFace(&library);
    ASSERT_TRUE(module && library);
    expectInFront(module, "the rack module window");
    QTest::mouseClick(library, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == windowTitled("Library"); }));
    closeActive(windowTitled("Library"));
    expectInFront(module, "the Library window closed");
}

INSTANTIATE_TEST_SUITE_P(Closes, WindowOrderInTheHost,
    ::testing::Values(CloseCase { "CtrlW", CloseBy::CtrlW }, CloseCase { "Frame", CloseBy::Frame }),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.label); });

// The window commands' keys act on the first window opened from the "&Windows" menu into an
// empty workspace, without the menu being opened again.
TEST_F(WorkspaceInTheHost, TheWindowKeysWorkOnTheFirstWindowOpenedFromTheMenu)
{
    for (QMdiSubWindow* frame : workspace()->subWindowList())
        if (frame->widget() && frame->isVisible())
            closeWindow(frame->widget()); // the master window too: the workspace shows nothing
    QMenu* windows = menu("&Windows");
    ASSERT_NE(windows, nullptr);
    emit windows->aboutToShow(); // the menu opened on the empty workspace, to pick an entry
    menuEntry("Overview", "MIX")->trigger();
    ASSERT_TRUE(waitUntil([&] { return windowTitled("MIX") != nullptr; }));
    // Tile and Cascade first, Close All last: each needs the window.
    for (const char* text : { "Tile", "Cascade", "Close" }) {
        SCOPED_TRACE(text);
        QAction* command = nullptr;
        for (QAction* action : windows->actions())
            if (action->text() == QLatin1String(text))
                command = action;
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(command->isEnabled());
        int triggered = 0;
        const auto counting = QObject::connect(command, &QAction::triggered, [&] { ++triggered; });
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        QTest::keySequence(&m_window, command->shortcut());
        EXPECT_TRUE(waitUntil([&] { return triggered >= 1; }));
        processEventsFor(100);
        QObject::disconnect(counting);
        EXPECT_EQ(triggered, 1) << command->shortcut().toString().toStdString();
    }
    EXPECT_TRUE(waitUntil([&] { return windowTitled("MIX") == nullptr; })) << "Ctrl+W closed it";
}

// A double-click on an effect slot opens the free rack module window on that rack; the console
// is sent only the selection of that rack, whatever it had selected before (rack 1 holding a
// GEQ, rack 6 the effect clicked).
struct SelectionCase {
    const char* label;
    int geq, eff; // kKeySelectGEQ and kKeySelectEff before the double-click
    QList<QPair<int, int>> sent; // (parameter, value) of kBackupKeySelect, in order
};

class EffectSlotInTheHost : public WorkspaceInTheHost,
                            public ::testing::WithParamInterface<SelectionCase> {
protected:
    QList<QPair<int, int>> selectionsSent()
    {
        QList<QPair<int, int>> sent;
        for (const QByteArray& m : console().received(ConsoleSysEx::Kind::ParameterChange)) {
            const auto t = ConsoleSysEx::recognise(m.constData(), int(m.size()), false, 0);
            ConsoleSysEx::TParameterMessage p;
            if (ConsoleSysEx::readParameter(t, &p) && p.element == kBackupKeySelect
                && (p.parameter == kKeySelectEff || p.parameter == kKeySelectGEQ))
                sent << qMakePair(int(p.parameter), int(ConsoleSysEx::parameterValue(p, 0)));
        }
        return sent;
    }
};

TEST_P(EffectSlotInTheHost, ADoubleClickSendsOnlyTheSlotsSelection)
{
    const SelectionCase& c = GetParam();
    console().sendParameterChange(kRackMount, kRackMountType, 0, 1);
    console().sendParameterChange(kRackMount, kRackMountType, 5, 3);
    console().sendParameterChange(kBackupKeySelect, kKeySelectGEQ, 0, c.geq);
    console().sendParameterChange(kBackupKeySelect, kKeySelectEff, 0, c.eff);
    pressCtrl(Qt::Key_6);
    ASSERT_TRUE(waitUntil([&] { return windowTitled("Rack") != nullptr; }));
    QWidget* face = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (face = shownInRack("pixmapSwitcher_effect")); }));
    // What the editor sent before is answered and in, so that only the double-click's
    // messages are counted.
    processEventsFor(200);
    ASSERT_TRUE(console().waitIdle());
    processEventsFor(100);
    console().clearReceived();
    QTest::mouseDClick(face, Qt::LeftButton, {}, QPoint(60, 30));
    ASSERT_TRUE(waitUntil([&] { return windowTitled("Rack Module Editor") != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return selectionsSent() == c.sent; }));
    processEventsFor(400); // the window's rebinding after its 100 ms sends nothing more
    EXPECT_EQ(selectionsSent(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(Selections, EffectSlotInTheHost,
    ::testing::Values(SelectionCase { "NothingSelected", 0, 0, { { kKeySelectEff, 1 } } },
        SelectionCase { "Rack1sGEQAndUnit2", 1, 1, { { kKeySelectGEQ, 0 } } },
        SelectionCase { "Rack2sGEQ", 3, 0, { { kKeySelectEff, 1 }, { kKeySelectGEQ, 0 } } }),
    [](const ::testing::TestParamInfo<SelectionCase>& info) {
        return std::string(info.param.label);
    });

// Quitting with unsaved changes: Save goes through the editor's own Save Session, which asks for
// a name the first time; the session ends only once it is saved, and a saved one asks nothing.
TEST_F(WorkspaceInTheHost, SaveAtQuitSavesAsFileSaveSessionDoes)
{
    // Channel 1's ON switch in the CH 1-16 window opened at the start.
    QWidget* channels = windowTitled("CH 1-16");
    ASSERT_NE(channels, nullptr);
    QWidget* on = channels->findChild<QWidget*>("ChannelStrip1")->findChild<QWidget*>("onofOn");
    ASSERT_NE(on, nullptr);
    QTest::mouseClick(on, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_host->sessionDirty(); }));
    HostSession session([this] { return m_host->session(); });
    const QString path = QDir(zt4r::test::tempRoot()).filePath(QStringLiteral("quit.WRB"));
    QFile::remove(path);
    {
        ScriptedDialogs noName;
        noName.answerMessage(QMessageBox::Save);
        EXPECT_FALSE(session.maySessionEnd(&m_window)) << "no name given: the editor stays";
        ASSERT_EQ(noName.shown().size(), 2u);
        EXPECT_EQ(noName.shown()[1].kind, "save");
        EXPECT_EQ(noName.shown()[1].caption, "Choose a filename to save under");
        EXPECT_TRUE(m_host->sessionDirty());
    }
    {
        ScriptedDialogs named;
        named.answerMessage(QMessageBox::Save);
        named.answerFile(path);
        EXPECT_TRUE(session.maySessionEnd(&m_window));
        EXPECT_TRUE(named.allAnswersUsed());
        EXPECT_TRUE(QFileInfo(path).size() > 0) << "the session's file";
        EXPECT_FALSE(m_host->sessionDirty());
    }
    ScriptedDialogs none;
    EXPECT_TRUE(session.maySessionEnd(&m_window));
    EXPECT_TRUE(none.shown().empty()) << "a saved session asks nothing";
}

// F1 asks the desktop to open the user guide that the build wrote beside the component.
TEST_F(WorkspaceInTheHost, F1OpensTheGuideBesideTheComponent)
{
    std::vector<TShellExecuteCall> calls;
    zt4rTestSetShellOpenHook([&](const TShellExecuteCall& call) {
        calls.push_back(call);
        return true;
    });
    ScriptedDialogs dialogs;
    m_window.activateWindow();
    QTest::keyClick(&m_window, Qt::Key_F1);
    const bool asked = waitUntil([&] { return !calls.empty(); });
    zt4rTestSetShellOpenHook({});
    ASSERT_TRUE(asked);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, "open");
    const QFileInfo guide(
        QFileInfo(QStringLiteral(ZT4R_BUILT_COMPONENT)).dir().filePath("QK_ZT4R.pdf"));
    EXPECT_EQ(QFileInfo(calls[0].localPath).canonicalFilePath(), guide.canonicalFilePath());
    QFile pdf(guide.filePath());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_GE(bytes.count("/Type /Page\n"), 3) << "the whole guide, on pages";
    EXPECT_TRUE(dialogs.messages().empty()) << "no failure message";
}

} // namespace
