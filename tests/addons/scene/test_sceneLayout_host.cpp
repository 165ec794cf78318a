// The scene window's page in the session's layout, in the editor host with the real loader: a
// session saved with the window on RECALL SAFE opens again there, the recall safe editor
// embedded and bound once.
#include "EditorHostFixture.h"
#include "HostSession.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::waitUntil;

namespace {

// The host starts anew for each test, in the fixture's constructor, before the test body runs.
class SceneLayoutInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    SceneLayoutInTheHost()
    {
        // The condition turns true once the Scene menu has its Recall Safe entry, which the test
        // triggers without a null check.
        startHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT),
            [&] { return menuEntry("Scene", "Recall Safe") != nullptr; });
    }
    QWidget* sceneWindow() const { return windowsNamed("SceneWindow").value(0); }
    QString visiblePage() const
    {
        // Each step tolerates a missing widget, so the waits may poll this while the window is
        // closed or still being built: they get an empty string, which matches no page name.
        QWidget* window = sceneWindow();
        QWidget* stack = window ? window->findChild<QWidget*>("widgetStack") : nullptr;
        for (const char* name : { "page_SceneMemory", "page_RecallSafe", "page_FadeTime" }) {
            QWidget* page = stack ? stack->findChild<QWidget*>(name) : nullptr;
            if (page && page->isVisible())
                return QLatin1String(name);
        }
        return QString();
    }

    HostSession m_session { [this] { return m_host ? m_host->session() : nullptr; } };
    QTemporaryDir m_dir;
};

TEST_F(SceneLayoutInTheHost, ASessionSavedOnRecallSafeOpensThereAgain)
{
    menuEntry("Scene", "Recall Safe")->trigger();
    ASSERT_TRUE(waitUntil([&] { return visiblePage() == "page_RecallSafe"; }));
    const QString path = m_dir.filePath("scene.zt4rsession");
    QString error;
    ASSERT_TRUE(m_session.save(path, &error)) << error.toStdString();

    // The guarded pointer turns null when the window is destroyed, which tells a deleted window
    // from one that is only hidden.
    QPointer<QWidget> closing = sceneWindow();
    workspace()->closeAllSubWindows();
    ASSERT_TRUE(waitUntil([&] {
        // Deferred deletions are delivered by hand, so that the old window is gone before the
        // session opens. Were it still there, it could satisfy the page check below or count as a
        // second window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closing.isNull();
    }));
    ASSERT_TRUE(m_session.open(path, &error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return visiblePage() == "page_RecallSafe"; }));
    EXPECT_EQ(windowsNamed("SceneWindow").size(), 1);
    QWidget* page = sceneWindow()->findChild<QWidget*>("page_RecallSafe");
    // A count instead of a plain lookup, since a second embedding on reopening would otherwise go
    // unnoticed.
    EXPECT_EQ(page->findChildren<QWidget*>("RecallSafe").size(), 1) << "embedded once";
    EXPECT_NE(page->findChild<QWidget*>("name_edit_56"), nullptr) << "bound rows";
}

} // namespace
