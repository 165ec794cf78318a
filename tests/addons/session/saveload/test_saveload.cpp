// The save/load plug-in over the real console model: its kinds, Help through the host, the
// deferred file command's model lock (given back after the command and by a helper destroyed
// before it ran), a cancelled Save, and a failed Save's message.
#include "ConsoleTestSupport.h"
#include "SaveLoadAddOn.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace zt4r::test;

namespace {

// Services that record the help documents asked for.
class HelpServices : public RecordingServices {
public:
    QStringList help;
    LONG UI_showHelp(const QString& document) override
    {
        help << document;
        return S_OK;
    }
};

class SaveLoadTest : public ::testing::Test {
protected:
    SaveLoadTest() { m_addOn->setServices(m_model.api(), &m_services); }
    ~SaveLoadTest() override { m_addOn->Release(); }

    // True when another thread gets the model lock at once.
    bool workerGetsTheLock()
    {
        LONG got = E_FAIL;
        std::thread worker([&] {
            got = m_model.api()->MAPI_tryLock();
            if (got == S_OK)
                m_model.api()->MAPI_lock(false);
        });
        worker.join();
        return got == S_OK;
    }

    ModelHolder m_model;
    HelpServices m_services;
    ScriptedDialogs m_dialogs;
    SaveLoadAddOn* m_addOn = TComObjectBlock::create<SaveLoadAddOn>(nullptr);
};

TEST_F(SaveLoadTest, EightKindsWithTheirMenuEntriesAndKeys)
{
    LONG err = -1;
    EXPECT_EQ(m_addOn->windowCount(&err), 8);
    const char* paths[] = { "&File[/]New Session", "&File[/]Open Session...",
        "&File[/]Save Session...", "&File[/]Save Session As...", "&Help[/]Help", "&Edit[/]Undo",
        "&Edit[/]Redo", "&View[/]N/A" };
    const char* keys[] = { "Ctrl+N", "Ctrl+O", "Ctrl+S", "", "F1", "Ctrl+Z", "Ctrl+Y", "" };
    for (int kind = 1; kind <= 8; ++kind) {
        TEditorWindowDescriptor* d = m_addOn->windowDescriptor(kind, &err);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(*d->menuPath, paths[kind - 1]);
        EXPECT_EQ(d->shortcut ? d->shortcut->toString() : QString(), keys[kind - 1]);
        EXPECT_EQ(d->flags, 0x11);
        m_addOn->freeWindowDescriptor(d);
    }
    EXPECT_EQ(m_addOn->windowDescriptor(9, &err), nullptr);
    EXPECT_EQ(err, E_FAIL);
}

TEST_F(SaveLoadTest, HelpGoesToTheHostAndNoCommandOpensAWindow)
{
    LONG err = -1;
    EXPECT_EQ(m_addOn->createWindow(5, &err), nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m_services.help, QStringList({ "QK_ZT4R" }));
    EXPECT_EQ(m_addOn->createWindow(8, &err), nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m_addOn->createWindow(9, &err), nullptr);
    EXPECT_EQ(err, E_FAIL);
    // Nothing to undo yet: the model's answer comes back.
    EXPECT_EQ(m_addOn->createWindow(6, &err), nullptr);
    EXPECT_EQ(err, E_FAIL);
}

TEST_F(SaveLoadTest, WithoutServicesEveryCommandFails)
{
    SaveLoadAddOn* bare = TComObjectBlock::create<SaveLoadAddOn>(nullptr);
    bare->setServices(m_model.api(), nullptr);
    LONG err = 0;
    EXPECT_EQ(bare->createWindow(5, &err), nullptr);
    EXPECT_EQ(err, E_FAIL);
    bare->Release();
}

TEST_F(SaveLoadTest, AHelperDestroyedBeforeItRanGivesTheLockBack)
{
    auto* helper = new SaveLoadHelper(m_model.api(), nullptr, SaveLoadHelper::Save);
    EXPECT_TRUE(helper->holdsLock());
    EXPECT_FALSE(workerGetsTheLock());
    delete helper;
    EXPECT_TRUE(workerGetsTheLock());
    EXPECT_TRUE(m_dialogs.shown().empty());
}

// Save asks for a name; cancelled: nothing shown, the lock given back.
TEST_F(SaveLoadTest, ACancelledSaveShowsNothingAndGivesTheLockBack)
{
    QPointer<SaveLoadHelper> helper
        = new SaveLoadHelper(m_model.api(), nullptr, SaveLoadHelper::SaveAs);
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return helper.isNull();
    }));
    EXPECT_TRUE(workerGetsTheLock());
    ASSERT_EQ(m_dialogs.shown().size(), 1u);
    EXPECT_EQ(m_dialogs.shown()[0].kind, "save");
    EXPECT_TRUE(m_dialogs.messages().empty());
}

// A file that cannot be written: "Action failed!" with the code in decimal.
TEST_F(SaveLoadTest, AFailedSaveShowsTheActionFailedMessage)
{
    m_dialogs.answerFile(QStringLiteral("/nonexistent-folder/session.wrb"));
    QPointer<SaveLoadHelper> helper
        = new SaveLoadHelper(m_model.api(), nullptr, SaveLoadHelper::SaveAs);
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return helper.isNull();
    }));
    EXPECT_TRUE(workerGetsTheLock());
    bool found = false;
    for (const auto& m : m_dialogs.messages())
        found = found || m.text.startsWith("Action failed!\n\n[error:-");
    EXPECT_TRUE(found);
}

} // namespace
