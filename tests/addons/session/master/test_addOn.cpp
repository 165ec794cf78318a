// The master plug-in object: its kinds and descriptors, the Synchronization menu over the
// online states, the Offline Edit switch and when the synchronisation dialog can be made.
#include "AskUser2SyncIEditorExtensions.h"
#include "MasterAddOn.h"
#include "MasterTestDoubles.h"

#include <QAction>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// Wires a fresh add-on to a scripted model and to services that own a real Synchronization menu.
// Tests set m_model.online directly, call the add-on, and read the outcome from its return values,
// the model and the menu's actions.
class MasterAddOnTest : public ::testing::Test {
protected:
    MasterAddOnTest() { m_addOn->setServices(&m_model, &m_services); }
    // The add-on is released in the destructor body, while the model and services it was given
    // still exist; members are destroyed only after the body.
    ~MasterAddOnTest() override
    {
        m_addOn->Release();
    }

    SyncModel m_model;
    MenuServices m_services;
    MasterAddOn* m_addOn = TComObjectBlock::create<MasterAddOn>(nullptr);
};

TEST_F(MasterAddOnTest, ThreeKindsWithTheirMenuEntriesAndKeys)
{
    LONG err = -1;
    EXPECT_EQ(m_addOn->windowCount(&err), 3);
    EXPECT_EQ(err, 0);
    struct Row {
        int kind;
        const char* path;
        const char* key;
        int group;
        int order;
        unsigned flags;
        const char* tag;
    };
    for (const Row& r : { Row { 1, "&Windows[/]Master", "Ctrl+1", 300, 100, 0xC1, "MASTER__" },
             Row { 2, "&Synchronization[/]Offline Edit", "", 400, 200, 0x01, "" },
             Row { 3, "&Synchronization[/]Re-Synchronize...", "Ctrl+0", 400, 100, 0x28, "" } }) {
        TEditorWindowDescriptor* d = m_addOn->windowDescriptor(r.kind, &err);
        ASSERT_NE(d, nullptr) << r.kind;
        EXPECT_EQ(err, 0);
        EXPECT_EQ(d->classId, guidToQUuid(MasterAddOn::kClassId));
        EXPECT_EQ(d->menuPath ? *d->menuPath : QString(), r.path);
        EXPECT_EQ(d->shortcut ? d->shortcut->toString() : QString(), r.key) << r.kind;
        EXPECT_EQ(d->menuGroup, r.group);
        EXPECT_EQ(d->menuOrder, r.order);
        EXPECT_EQ(d->flags, r.flags) << r.kind;
        // The tag may fill all eight characters, as "MASTER__" does, leaving no room for a
        // terminator, so the length is capped at 8.
        EXPECT_EQ(QString::fromLatin1(d->controlTag, int(qstrnlen(d->controlTag, 8))), r.tag);
        EXPECT_EQ(m_addOn->freeWindowDescriptor(d), 0);
    }
    // The values just outside the valid kinds 1 to 3.
    for (int kind : { 0, 4 }) {
        EXPECT_EQ(m_addOn->windowDescriptor(kind, &err), nullptr);
        EXPECT_EQ(err, E_FAIL);
        EXPECT_EQ(m_addOn->createWindow(kind, &err), nullptr);
        EXPECT_EQ(err, E_FAIL);
    }
    EXPECT_EQ(m_addOn->freeWindowDescriptor(nullptr), E_FAIL);
}

// One online state and what must follow from it. Offline Edit is checked while bit 0 is clear,
// Re-Synchronize needs both bits set, and toggled is the state with bit 0 flipped: 2 (binary 10)
// becomes 3 (binary 11).
struct OnlineCase {
    unsigned state;
    bool offlineChecked;
    bool resyncEnabled;
    unsigned toggled;
};

class MasterMenuStates : public MasterAddOnTest,
                         public ::testing::WithParamInterface<OnlineCase> { };

TEST_P(MasterMenuStates, TheMenuFollowsTheStateAndOfflineEditFlipsBitZero)
{
    const OnlineCase& c = GetParam();
    m_model.online = c.state;
    // The descriptor is requested only for its effect: the menu object is expected to exist
    // afterwards. It is freed at once.
    m_addOn->freeWindowDescriptor(m_addOn->windowDescriptor(MasterAddOn::kOfflineEdit, nullptr));
    ASSERT_NE(m_addOn->menuObject(), nullptr);
    // The positions follow the order in which MenuServices adds its two actions.
    QAction* resync = m_services.menu.actions().at(0);
    QAction* offline = m_services.menu.actions().at(1);
    // The menu is never opened here, so the signal that refreshes its entries is sent by hand.
    emit m_services.menu.aboutToShow();
    EXPECT_EQ(offline->isChecked(), c.offlineChecked);
    EXPECT_EQ(resync->isEnabled(), c.resyncEnabled);

    LONG err = -1;
    QWidget* dialog = m_addOn->createWindow(MasterAddOn::kSyncDialog, &err);
    EXPECT_EQ(dialog != nullptr, c.state == 3);
    EXPECT_EQ(err, c.state == 3 ? 0 : E_FAIL);
    EXPECT_TRUE(!dialog || qobject_cast<AskUser2SyncIEditorExtensions*>(dialog));
    delete dialog;

    // Offline Edit is a command in the guise of a window kind: a null window with err 0 means it
    // ran, unlike the null with E_FAIL of a refused kind.
    EXPECT_EQ(m_addOn->createWindow(MasterAddOn::kOfflineEdit, &err), nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m_model.online, c.toggled);
    emit m_services.menu.aboutToShow();
    EXPECT_EQ(offline->isChecked(), !(c.toggled & 1));
    EXPECT_EQ(resync->isEnabled(), c.toggled == 3);
}

// The four cases cover every combination of the two bits.
INSTANTIATE_TEST_SUITE_P(States, MasterMenuStates,
    ::testing::Values(OnlineCase { 0, true, false, 1 }, OnlineCase { 1, false, false, 0 },
        OnlineCase { 2, true, false, 3 }, OnlineCase { 3, false, true, 2 }),
    [](const auto& info) { return "State" + std::to_string(info.param.state); });

// This add-on never gets setServices. The toggle must still report 0, while no menu object appears
// and the synchronisation dialog is refused.
TEST_F(MasterAddOnTest, WithoutTheModelNothingToggles)
{
    MasterAddOn* bare = TComObjectBlock::create<MasterAddOn>(nullptr);
    LONG err = -1;
    EXPECT_EQ(bare->createWindow(MasterAddOn::kOfflineEdit, &err), nullptr);
    EXPECT_EQ(err, 0);
    bare->freeWindowDescriptor(bare->windowDescriptor(MasterAddOn::kOfflineEdit, nullptr));
    EXPECT_EQ(bare->menuObject(), nullptr);
    EXPECT_EQ(bare->createWindow(MasterAddOn::kSyncDialog, &err), nullptr);
    EXPECT_EQ(err, E_FAIL);
    bare->Release();
}

} // namespace
