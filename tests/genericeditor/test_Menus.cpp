// The menus the component builds on page activation: sort order, menu paths, separators,
// shortcuts and ids, the window commands of "&Windows", the menu routers with the keyboard's
// modifiers, window-control tags and the workspace.
#include "EditorFixture.h"

#include "ConsoleModelDouble.h"
#include "TestSupport.h"

#include "win/winuser.h"

#include <QMdiSubWindow>

#include <thread>

namespace {

// Tests the menus that page activation builds from window descriptors. A test hands its
// descriptors to a plug-in double first and only then activates the page, because the menus are
// built at that point. itemsOf() and subMenu() turn the resulting menu bar into text lists to
// compare. The doubles and the event log collect events until they are taken, so a test empties
// them before the step it wants to observe.
TestWindowSpec entry(const char* path, unsigned short group = 2100, unsigned short order = 2100,
    unsigned short flags = kWindowSingleInstance)
{
    // Group and order default to equal values, so entries that leave them out are sorted by path
    // alone.
    TestWindowSpec spec;
    spec.menuPath = path;
    spec.menuGroup = group;
    spec.menuOrder = order;
    spec.flags = flags;
    spec.caption = path;
    return spec;
}

// The texts of a menu's items, "-" for a separator and "name >" for a sub-menu.
QStringList itemsOf(const QWidget* menu)
{
    // A null menu gives an empty list, so a menu that subMenu() did not find fails the comparison
    // instead of crashing the test.
    QStringList items;
    if (!menu)
        return items;
    for (QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-")
                : action->menu()        ? action->text() + QStringLiteral(" >")
                                        : action->text());
    return items;
}

// Looks only at the direct items and matches the text exactly, mnemonic ampersand included.
QMenu* subMenu(const QWidget* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

class Menus : public EditorFixture {
protected:
    QMenuBar* bar() const { return page()->wrapper()->menuBar(); }
};

TEST_F(Menus, TheWindowsMenuHoldsItsCommandsThenTheSortedEntries)
{
    // Given in the reverse of the expected order: group 300 sorts before 2100, and within it order
    // 300 before 301, so Main View comes first and A last.
    windowsOfA(
        { entry("&Windows[/]A"), entry("&Windows[/]Selected Channel[/]Additional View", 300, 301),
            entry("&Windows[/]Selected Channel[/]Main View", 300, 300) });
    activatePage();
    QMenu* windows = subMenu(bar(), QStringLiteral("&Windows"));
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(itemsOf(windows),
        QStringList(
            { "Close", "Close All", "-", "Tile", "Cascade", "-", "Selected Channel >", "A" }));
    EXPECT_EQ(itemsOf(subMenu(windows, QStringLiteral("Selected Channel"))),
        QStringList({ "Main View", "Additional View" }));

    struct Command {
        const char* text;
        const char* keys;
        int id;
    };
    const Command commands[] = { { "Close", "Ctrl+W", 82 }, { "Close All", "Ctrl+Alt+W", 81 },
        { "Tile", "Ctrl+T", 84 }, { "Cascade", "Ctrl+Alt+T", 83 } };
    for (const Command& command : commands) {
        QAction* found = nullptr;
        for (QAction* action : windows->actions())
            if (action->text() == QLatin1String(command.text))
                found = action;
        ASSERT_NE(found, nullptr) << command.text;
        EXPECT_EQ(found->shortcut(), QKeySequence(QLatin1String(command.keys))) << command.text;
        EXPECT_EQ(found->data().toInt(), command.id) << command.text;
    }
    EXPECT_EQ(bar()->actions().first()->data().toInt(), -1) << "the path's menu id";
    EXPECT_EQ(recordA()->id, idA()) << "the plug-in is known by its descriptors' class id";
    EXPECT_EQ(probeA()->descriptorsOut(), 0);
}

struct SortCase {
    const char* name;
    std::vector<TestWindowSpec> entries;
    QStringList items; // of the "M" menu
};

class MenuSort : public Menus, public ::testing::WithParamInterface<SortCase> { };

TEST_P(MenuSort, OrdersByGroupThenOrderThenPathCharacterCodes)
{
    probeA()->setWindows(GetParam().entries.data(), int(GetParam().entries.size()));
    activatePage();
    EXPECT_EQ(itemsOf(subMenu(bar(), QStringLiteral("M"))), GetParam().items);
}

// In GroupBeforeOrder x comes last despite the lowest order, since its group is 2. Paths are
// compared as given, before empty parts are dropped: after the shared M[/] the S of Sub (83) sorts
// before the [ (91) in the path of Y, and X comes last because its path begins with [. A separator
// asked for by a menu's first item is left out.
INSTANTIATE_TEST_SUITE_P(Cases, MenuSort,
    ::testing::Values(
        SortCase { "CodesMBeforeS", { entry("M[/]Selected Channel"), entry("M[/]Master") },
            { "Master", "Selected Channel" } },
        SortCase { "UpperBeforeLower", { entry("M[/]b"), entry("M[/]a"), entry("M[/]Z") },
            { "Z", "a", "b" } },
        SortCase { "GroupBeforeOrder",
            { entry("M[/]x", 2, 1), entry("M[/]y", 1, 9), entry("M[/]z", 1, 3) },
            { "z", "y", "x" } },
        SortCase { "PathsSplitAndEmptyPartsDropped",
            { entry("Rack"), entry("[/]M[/]X"), entry("M[/][/]Y"), entry("M[/]Sub[/]Z") },
            { "Sub >", "Y", "X" } },
        SortCase { "SeparatorOnlyAfterAnItem",
            { entry("M[/]a", 1, 1, kWindowSeparatorBefore),
                entry("M[/]b", 1, 2, kWindowSeparatorBefore), entry("M[/]c", 1, 3) },
            { "a", "-", "b", "c" } }),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST_F(Menus, AnEntryWithoutAMenuPathStillRegistersItsTagAndNamesThePlugIn)
{
    TestWindowSpec tagged;
    tagged.controlTag = "Mixer___";
    TestWindowSpec shortcut = entry("Rack[/]Item");
    shortcut.shortcut = "Ctrl+5";
    shortcut.itemId = 1234;
    windowsOfB({ tagged, shortcut });
    // Drops what was logged earlier, so the control line found below comes from this activation.
    EventLog::take();
    activatePage();
    EXPECT_TRUE(EventLog::take().contains(QStringLiteral("window control Mixer___ 0 0")));
    EXPECT_EQ(recordB()->id, idB());
    QMenu* rack = subMenu(bar(), QStringLiteral("Rack"));
    ASSERT_NE(rack, nullptr);
    ASSERT_EQ(itemsOf(rack), QStringList({ "Item", "Rack Window" })) << "B's item sorts first";
    EXPECT_EQ(rack->actions().first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+5")));
    EXPECT_EQ(rack->actions().first()->data().toInt(), 1234);
}

TEST_F(Menus, AnItemChosenWithCtrlOpensTheMenuVariant)
{
    TestWindowSpec spec = entry("M[/]Item");
    spec.menuCreateKind = 7;
    windowsOfA({ spec });
    activatePage();
    showPage();
    QAction* item = subMenu(bar(), QStringLiteral("M"))->actions().first();
    probeA()->takeEvents();
    // Ctrl counts as held only during this one trigger; the second one below runs without it and
    // must create kind 1 instead of 7.
    zt4rTestSetHeldKeys({ VK_CONTROL });
    item->trigger();
    zt4rTestClearHeldKeys();
    EXPECT_TRUE(probeA()->takeEvents().contains(QStringLiteral("create 7")));
    QWidget* found = nullptr;
    EXPECT_EQ(server()->UI_findEditor(idA(), 7, &found), S_OK);
    EXPECT_NE(found, nullptr);

    item->trigger();
    EXPECT_TRUE(probeA()->takeEvents().contains(QStringLiteral("create 1")));
}

TEST_F(Menus, EachActivationBuildsTheMenusOnTheOneWorkspace)
{
    windowsOfA({ entry("M[/]Item") });
    // Starts as a value that is not null, so that the null found below must have come from the
    // call.
    QMdiArea* offThread = reinterpret_cast<QMdiArea*>(1);
    // The GUI thread waits in join() and handles no events, so createWorkspace() has to answer on
    // the calling thread without its help.
    std::thread([&] { offThread = component()->createWorkspace(nullptr); }).join();
    EXPECT_EQ(offThread, nullptr) << "none before the page";
    activatePage();
    QMdiArea* workspace = this->workspace();
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->objectName(), QStringLiteral("ZT4R"));
    std::thread([&] { offThread = component()->createWorkspace(nullptr); }).join();
    EXPECT_EQ(offThread, workspace);
    EXPECT_EQ(workspace->parentWidget(), page()->wrapper());

    probeA()->takeEvents();
    deactivatePage();
    EXPECT_TRUE(probeA()->takeEvents().contains(QStringLiteral("hostMenusChanged 1")));
    // The server stops reporting the workspace, but the component keeps it under another parent,
    // so that the next activation can take up the same object.
    EXPECT_EQ(server()->workspace(), nullptr);
    EXPECT_EQ(component()->workspace()->parentWidget(), server()->holderWidget(false))
        << "parked while the page is away";
    activatePage();
    EXPECT_EQ(this->workspace(), workspace);
    // One item and not two: the second activation must not add to the items of the first.
    EXPECT_EQ(itemsOf(subMenu(bar(), QStringLiteral("M"))), QStringList({ "Item" }));
    EXPECT_TRUE(probeA()->takeEvents().contains(QStringLiteral("hostMenusChanged 0")));
}

} // namespace
