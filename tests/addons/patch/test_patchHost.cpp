// The patch plug-ins in the editor host: the built component loads them from its plug-in folder,
// Windows > Patch Editor offers the six tabs of the one "Patch Editor" window, each item opens
// only its own page; online a click on the INPUT PATCH grid reaches the virtual console and the
// console's change shows in the grid.
#include "CGrid.h"
#include "CQKTabWidget.h"
#include "ConsolePortChoice.h"
#include "EditorHostFixture.h"
#include "HostMIDIPorts.h"
#include "HostVirtualConsole.h"
#include "TestSupport.h"
#include "mem_desc_names.h"
#include "winmm/MidiBackend.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;

namespace {

// The four ASCII characters are packed with the first in the highest byte: 0x2D is '-', 0x34 is
// '4', 0x38 is '8' and 0x20 is the space.
constexpr int32_t kModelName48 = 0x2D343820; // "-48 "

// The constructor does the whole set-up, so a test body starts with the host window already
// requested. Offline, m_console stays null; online, the console is made before the host and
// outlives it.
class PatchInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    explicit PatchInTheHost(bool online = false)
    {
        if (online) {
            zt4r::winmm::setSystemPortsListed(false);
            m_console = std::make_unique<HostVirtualConsole>();
            // Set before the host is created, so the host cannot read another model name while it
            // connects.
            m_console->console().setValue(kBackupModelName, kModelName2, 0, kModelName48);
        }
        createHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT));
        if (online) {
            m_host->midi().checkPorts();
            m_host->setRunConsolePorts(
                ConsolePortChoice { HostMIDIPorts::portId(HostVirtualConsole::kPortName, false),
                    HostMIDIPorts::portId(HostVirtualConsole::kPortName, true) });
        }
        // The condition waits for the Patch Editor menu, because entry() uses patchMenu() without
        // a null check.
        showHost([&] { return patchMenu() != nullptr; });
    }
    ~PatchInTheHost() override
    {
        // The host stops while the console still exists. The system ports are listed again after
        // the console is gone, and just in the online case that hid them.
        stopHost();
        if (m_console) {
            m_console.reset();
            zt4r::winmm::setSystemPortsListed(true);
        }
    }

    QMenu* patchMenu() const
    {
        for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>()) {
            if (menu->title() == "Patch Editor")
                return menu;
        }
        return nullptr;
    }
    QAction* entry(const char* text) const
    {
        // The text must match exactly; an unknown item gives null.
        for (QAction* action : patchMenu()->actions()) {
            if (action->text() == QLatin1String(text))
                return action;
        }
        return nullptr;
    }
    QWidget* patchWindow() const
    {
        // Null while no such window exists, which lets open() poll for it.
        const QList<QWidget*> found = windowsNamed("Patch Editor");
        return found.isEmpty() ? nullptr : found.first();
    }
    int shownTab() const
    {
        auto* tabs = patchWindow()->findChild<CQKTabWidget*>("TabWidget");
        // -2 stands for a window without a tab widget, so it equals none of the tabs 0 to 5 that
        // the tests expect.
        return tabs ? tabs->tabId() : -2;
    }
    int pages(const char* name) const
    {
        return int(patchWindow()->findChildren<QWidget*>(QLatin1String(name)).size());
    }
    void open(const char* text, int tab, const char* pageName)
    {
        entry(text)->trigger();
        // The window is tested first because shownTab() and pages() dereference it. A count of 1
        // proves that the page was made and not made twice. A failed ASSERT here leaves open() but
        // not the calling test.
        ASSERT_TRUE(waitUntil(
            [&] { return patchWindow() != nullptr && shownTab() == tab && pages(pageName) == 1; }));
    }

    std::unique_ptr<HostVirtualConsole> m_console;
};

TEST_F(PatchInTheHost, OneWindowWithSixTabs)
{
    const char* const items[] = { "Input Patch", "Output Patch", "Input Insert Patch",
        "Output Insert Patch", "Direct Out Patch", "Patch List" };
    for (const char* item : items)
        ASSERT_NE(entry(item), nullptr) << item;
    EXPECT_EQ(entry("Input Patch")->shortcut(), QKeySequence("Ctrl+5"));

    open("Output Patch", 1, "O_Patch");
    EXPECT_EQ(patchWindow()->windowTitle(), "Patch Editor");
    EXPECT_EQ(patchWindow()->size(), QSize(860, 594));
    // Only the page asked for is made.
    EXPECT_EQ(pages("I_Patch"), 0);

    open("Direct Out Patch", 4, "D_Patch");
    open("Input Insert Patch", 2, "II_Patch");
    open("Output Insert Patch", 3, "OI_Patch");
    // The patch list page's plug-in is not there: its tab shows an empty page.
    entry("Patch List")->trigger();
    // open() is not used because there is no page widget to count.
    ASSERT_TRUE(waitUntil([&] { return shownTab() == 5; }));
    // The shortcut needs an active window. Ctrl+5 belongs to Input Patch, so tab 0 must come up
    // and its page is made for the first time.
    m_window.activateWindow();
    QTest::keyClick(&m_window, Qt::Key_5, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shownTab() == 0 && pages("I_Patch") == 1; }));
    open("Output Patch", 1, "O_Patch");
    EXPECT_EQ(windowsNamed("Patch Editor").size(), 1);
    EXPECT_EQ(pages("O_Patch"), 1);
}

// TEST_F needs a fixture with a default constructor, so this class fixes the online flag.
class PatchOnlineInTheHost : public PatchInTheHost {
protected:
    PatchOnlineInTheHost()
        : PatchInTheHost(true)
    {
    }
};

TEST_F(PatchOnlineInTheHost, EditsReachTheConsoleAndItsChangesShow)
{
    auto& console = m_console->console();
    // A parameter request shows that the host has begun to talk to the console; the pause after it
    // lets more of that exchange pass before the page is opened.
    ASSERT_TRUE(waitUntil(
        [&] { return console.receivedCount(ConsoleSysEx::Kind::ParameterRequest) > 0; }, 5000));
    processEventsFor(300);
    open("Input Patch", 0, "I_Patch");
    auto* grid = patchWindow()->findChild<CGrid*>("patchGrid");
    ASSERT_NE(grid, nullptr);
    // The rows must be there before cellRect(6, 2) can aim the click.
    ASSERT_TRUE(waitUntil([&] { return grid->lineCount() == 56; }));
    const QPoint at = grid->cellRect(6, 2).center();
    QTest::mouseMove(grid, at);
    QTest::mouseClick(grid, Qt::LeftButton, {}, at);
    // Sources count from 1 and columns from 0: column 6 in row 2 stores 6 + 1 = 7 in channel 2.
    EXPECT_TRUE(waitUntil([&] { return console.value(kPatchInInput, kPatchIn, 2) == 7; }));
    // The same rule backwards: source 40 on channel 9 lights column 39 in row 9.
    console.sendParameterChange(kPatchInInput, kPatchIn, 9, 40);
    EXPECT_TRUE(waitUntil([&] { return grid->isCellOn(39, 9); }));
}

} // namespace
