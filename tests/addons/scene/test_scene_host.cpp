// The scene window in the editor host: the built component loads the scene and recall safe
// plug-ins with the real loader; the three Scene entries and Ctrl+9 open one window whose page
// follows the entry, RECALL SAFE showing the recall safe editor bound to the model.
#include "EditorHostFixture.h"
#include "TestSupport.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::waitUntil;

namespace {

class SceneInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    SceneInTheHost()
    {
        startHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT), [&] { return entry("Fade Time"); });
    }

    QAction* entry(const QString& text) const { return menuEntry("Scene", text); }
    QList<QWidget*> sceneWindows() const { return windowsNamed("SceneWindow"); }
    QWidget* visiblePage() const
    {
        QWidget* stack = sceneWindows().value(0)->findChild<QWidget*>("widgetStack");
        for (const char* name : { "page_SceneMemory", "page_RecallSafe", "page_FadeTime" }) {
            QWidget* page = stack->findChild<QWidget*>(name);
            if (page && page->isVisible())
                return page;
        }
        return nullptr;
    }
};

TEST_F(SceneInTheHost, EntriesOpenOneWindowOnTheirPage)
{
    ASSERT_NE(entry("Scene Memory"), nullptr);
    ASSERT_NE(entry("Recall Safe"), nullptr);
    EXPECT_EQ(entry("Scene Memory")->shortcut(), QKeySequence("Ctrl+9"));
    entry("Scene Memory")->trigger();
    const bool opened = waitUntil([&] { return sceneWindows().size() == 1; });
    ASSERT_TRUE(opened);
    EXPECT_EQ(sceneWindows()[0]->size(), QSize(912, 644));
    EXPECT_EQ(visiblePage()->objectName(), "page_SceneMemory");
    // No library plug-in here: the page stays empty and RECALL SAFE works all the same.
    EXPECT_TRUE(visiblePage()->findChildren<QWidget*>().isEmpty());

    entry("Recall Safe")->trigger();
    ASSERT_TRUE(waitUntil([&] { return visiblePage()->objectName() == "page_RecallSafe"; }));
    EXPECT_EQ(sceneWindows().size(), 1);
    QWidget* recallSafe = visiblePage()->findChild<QWidget*>("RecallSafe");
    ASSERT_NE(recallSafe, nullptr);
    EXPECT_TRUE(recallSafe->isVisible());
    EXPECT_NE(recallSafe->findChild<QWidget*>("name_edit_56"), nullptr) << "bound rows";

    entry("Fade Time")->trigger();
    ASSERT_TRUE(waitUntil([&] { return visiblePage()->objectName() == "page_FadeTime"; }));
    EXPECT_EQ(sceneWindows().size(), 1);

    QPointer<QWidget> closing = sceneWindows()[0];
    for (QMdiSubWindow* frame : workspace()->subWindowList())
        frame->close();
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closing.isNull();
    }));

    // The key opens a new window, on SCENE MEMORY.
    m_window.activateWindow();
    QTest::keyClick(&m_window, Qt::Key_9, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return sceneWindows().size() == 1; }));
    EXPECT_EQ(visiblePage()->objectName(), "page_SceneMemory");
}

} // namespace
