// The scene window in the editor host: the built component loads the scene and recall safe
// plug-ins with the real loader; the three Scene entries and Ctrl+9 open one window whose page
// follows the entry, RECALL SAFE showing the recall safe editor bound to the model.
#include "ComponentLibrary.h"
#include "EditorHost.h"
#include "HostMainWindow.h"
#include "TestSupport.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using zt4r::test::waitUntil;

namespace {

class SceneInTheHost : public ::testing::Test {
protected:
    SceneInTheHost()
    {
        QString error;
        EXPECT_TRUE(m_library.load(QStringLiteral(ZT4R_RUNTIME_COMPONENT), &error))
            << error.toStdString();
        m_host = std::make_unique<EditorHost>(m_library, kComponentClassId);
        EXPECT_TRUE(m_host->start(&error)) << error.toStdString();
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        EXPECT_TRUE(m_host->showPage(m_window.pageContainer(), &error)) << error.toStdString();
        EXPECT_TRUE(waitUntil([&] { return workspace() != nullptr && entry("Fade Time"); }));
    }
    ~SceneInTheHost() override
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
    }

    QMdiArea* workspace() const { return m_window.pageContainer()->findChild<QMdiArea*>(); }
    QAction* entry(const QString& text) const
    {
        for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>()) {
            if (menu->title() != "Scene")
                continue;
            for (QAction* action : menu->actions()) {
                if (action->text() == text)
                    return action;
            }
        }
        return nullptr;
    }
    QList<QWidget*> sceneWindows() const
    {
        QList<QWidget*> out;
        for (QMdiSubWindow* frame : workspace()->subWindowList()) {
            if (frame->widget() && frame->widget()->objectName() == "SceneWindow")
                out << frame->widget();
        }
        return out;
    }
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

    ComponentLibrary m_library;
    std::unique_ptr<EditorHost> m_host;
    std::unique_ptr<HostMainWindow> m_windowHolder = std::make_unique<HostMainWindow>();
    HostMainWindow& m_window = *m_windowHolder;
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
