// The unsaved-scene warning in the editor host, with the scene window and the library template
// plug-in loaded by the real loader: a STORE into the scene file makes it unsaved; closing the
// scene window then warns once with one OK button, and shutting the host down does not.
#include "EditorHostFixture.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::ScriptedDialogs;
using zt4r::test::waitUntil;

namespace {

const QString kWarning = QStringLiteral("Scene is not saved yet !");

class SceneWarningInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    SceneWarningInTheHost()
    {
        startHost(QStringLiteral(ZT4R_RUNTIME_SCENELIBRARY),
            [&] { return menuEntry("Scene", "Scene Memory"); });
    }
    QWidget* sceneWindow() const { return windowsNamed("SceneWindow").value(0); }
    // The scene library window embedded in SCENE MEMORY, once shown.
    QWidget* sceneLibrary() const
    {
        QWidget* window = sceneWindow();
        QWidget* page = window ? window->findChild<QWidget*>("page_SceneMemory") : nullptr;
        QWidget* library = page ? page->findChild<QWidget*>("PatchEditorWindow") : nullptr;
        return library && library->isVisible() ? library : nullptr;
    }
    void openSceneMemory()
    {
        menuEntry("Scene", "Scene Memory")->trigger();
        ASSERT_TRUE(waitUntil([&] { return sceneLibrary() != nullptr; }));
    }
    // STORE into the first row of the FILE list, as the user clicks it: the scene file has
    // unsaved changes.
    void storeIntoTheFile()
    {
        auto* file = sceneLibrary()->findChild<QTreeWidget*>("cListFile");
        ASSERT_NE(file, nullptr);
        ASSERT_GT(file->topLevelItemCount(), 1);
        const QRect row = file->visualItemRect(file->topLevelItem(0));
        QTest::mouseClick(file->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_TRUE(
            waitUntil([&] { return file->hasFocus() || !file->selectedItems().isEmpty(); }));
        auto* store = sceneLibrary()->findChild<QAbstractButton*>("onoffStore");
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->isEnabled());
        store->click();
    }
    static std::vector<ScriptedDialogs::Shown> warnings(const ScriptedDialogs& dialogs)
    {
        std::vector<ScriptedDialogs::Shown> out;
        for (const ScriptedDialogs::Shown& m : dialogs.messages())
            if (m.text == kWarning)
                out.push_back(m);
        return out;
    }
};

TEST_F(SceneWarningInTheHost, ClosingWithAnUnsavedSceneFileWarnsOnceWithOneOK)
{
    // Nothing stored: the window closes without a word.
    {
        ScriptedDialogs dialogs;
        openSceneMemory();
        closeWindow(sceneWindow());
        EXPECT_TRUE(dialogs.messages().empty());
    }

    ScriptedDialogs dialogs;
    openSceneMemory();
    storeIntoTheFile();
    ASSERT_TRUE(warnings(dialogs).empty()) << "the store itself asks nothing";
    QPointer<QWidget> window = sceneWindow();
    const QWidget* const closed = window.data();
    closeWindow(window);
    EXPECT_TRUE(window.isNull()) << "the close goes ahead";
    const std::vector<ScriptedDialogs::Shown> shown = warnings(dialogs);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("ZT4R"));
    EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(shown[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(shown[0].parent, closed) << "over the scene window";
}

// When the host removes its page it closes every window while the model ignores intermediate
// changes: the scene window goes without the warning, though the file is still unsaved.
TEST_F(SceneWarningInTheHost, ShuttingDownWithAnUnsavedSceneFileDoesNotWarn)
{
    openSceneMemory();
    storeIntoTheFile();
    QPointer<QWidget> window = sceneWindow();
    ScriptedDialogs dialogs;
    dialogs.answerMessage(QMessageBox::Yes);
    stopHost();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(warnings(dialogs).empty());
}

} // namespace
