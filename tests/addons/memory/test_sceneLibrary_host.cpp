// The scene library window in the editor host: the real loader loads the scene window and the
// library template plug-in; SCENE MEMORY shows the scene library window bound to the model.
#include "EditorHostFixture.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::waitUntil;

namespace {

class SceneLibraryInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    SceneLibraryInTheHost()
    {
        startHost(QStringLiteral(ZT4R_RUNTIME_SCENELIBRARY),
            [&] { return menuEntry("Scene", "Scene Memory"); });
    }
};

TEST_F(SceneLibraryInTheHost, SceneMemoryPageShowsTheBoundSceneLibrary)
{
    menuEntry("Scene", "Scene Memory")->trigger();
    ASSERT_TRUE(waitUntil([&] { return windowsNamed("SceneWindow").size() == 1; }));
    QWidget* page = windowsNamed("SceneWindow")[0]->findChild<QWidget*>("page_SceneMemory");
    ASSERT_NE(page, nullptr);
    QWidget* library = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        library = page->findChild<QWidget*>("PatchEditorWindow");
        return library && library->isVisible();
    }));
    const struct {
        const char* name;
        int rows;
    } lists[] = { { "cListInternal", 301 }, { "cListInternal2", 301 }, { "cListFile", 300 },
        { "cListFile2", 300 } };
    for (const auto& l : lists) {
        auto* list = library->findChild<QTreeWidget*>(l.name);
        ASSERT_NE(list, nullptr) << l.name;
        EXPECT_EQ(list->topLevelItemCount(), l.rows) << l.name;
    }
    for (const char* detail : { "cListInternal2", "cListFile2" }) {
        auto* list = library->findChild<QTreeWidget*>(detail);
        EXPECT_TRUE(list->isColumnHidden(0) && list->isColumnHidden(1)) << detail;
        EXPECT_EQ(list->columnCount(), 14) << detail;
    }
    // The rows of a pair stand level in the host's fonts too.
    for (auto [number, detail] : { std::pair { "cListInternal", "cListInternal2" },
             std::pair { "cListFile", "cListFile2" } }) {
        auto* a = library->findChild<QTreeWidget*>(number);
        auto* b = library->findChild<QTreeWidget*>(detail);
        EXPECT_EQ(a->mapTo(library, a->visualItemRect(a->topLevelItem(30)).topLeft()).y(),
            b->mapTo(library, b->visualItemRect(b->topLevelItem(30)).topLeft()).y())
            << number;
    }
    auto* protect = library->findChild<QPushButton*>("onoffProtect");
    ASSERT_NE(protect, nullptr);
    EXPECT_TRUE(protect->isVisible());
    // Bound: the console pair reads the scenes of the model (scene 000 holds the initial data).
    auto* console = library->findChild<QTreeWidget*>("cListInternal");
    EXPECT_FALSE(console->topLevelItem(0)->text(1).trimmed().isEmpty());

    QWidget* scene = windowsNamed("SceneWindow")[0];
    const QPixmap grab = scene->grab();
    QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
    const QString scale = QStringLiteral("%1x").arg(qRound(qApp->devicePixelRatio() * 100) / 100.0);
    EXPECT_TRUE(
        grab.save(QStringLiteral(ZT4R_SCREENSHOT_DIR "/scenelib_hostPage_%1.png").arg(scale)));
}

} // namespace
