// The kit's sample plug-in in the editor host: the built component loads it from its plug-in
// folder with the real loader, its menu entry and its key open the window, closing deletes it
// and the component then goes away with every reference given back.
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

class KitSampleInTheHost : public ::testing::Test {
protected:
    KitSampleInTheHost()
    {
        QString error;
        EXPECT_TRUE(m_library.load(QStringLiteral(ZT4R_RUNTIME_COMPONENT), &error))
            << error.toStdString();
        m_host = std::make_unique<EditorHost>(m_library, kComponentClassId);
        EXPECT_TRUE(m_host->start(&error)) << error.toStdString();
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        EXPECT_TRUE(m_host->showPage(m_window.pageContainer(), &error)) << error.toStdString();
        EXPECT_TRUE(waitUntil([&] { return workspace() != nullptr && sampleEntry() != nullptr; }));
    }
    ~KitSampleInTheHost() override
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
    QAction* sampleEntry() const
    {
        for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>()) {
            if (menu->title() != "Kit Sample")
                continue;
            for (QAction* action : menu->actions()) {
                if (action->text() == "Sample View")
                    return action;
            }
        }
        return nullptr;
    }
    QWidget* sampleWindow() const
    {
        for (QMdiSubWindow* frame : workspace()->subWindowList()) {
            if (frame->widget() && frame->widget()->objectName() == "kitSampleWindow")
                return frame->widget();
        }
        return nullptr;
    }
    void closeSampleWindow()
    {
        QPointer<QWidget> closing = sampleWindow();
        ASSERT_NE(closing, nullptr);
        for (QMdiSubWindow* frame : workspace()->subWindowList()) {
            if (frame->widget() == closing)
                frame->close();
        }
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return closing.isNull();
        }));
    }

    ComponentLibrary m_library;
    std::unique_ptr<EditorHost> m_host;
    std::unique_ptr<HostMainWindow> m_windowHolder = std::make_unique<HostMainWindow>();
    HostMainWindow& m_window = *m_windowHolder;
};

TEST_F(KitSampleInTheHost, TheMenuEntryAndTheKeyOpenTheWindow)
{
    EXPECT_EQ(sampleEntry()->shortcut(), QKeySequence("Ctrl+Shift+9"));
    sampleEntry()->trigger();
    ASSERT_TRUE(waitUntil([&] { return sampleWindow() != nullptr; }));
    EXPECT_EQ(sampleWindow()->windowTitle(), "Kit Sample");
    EXPECT_EQ(sampleWindow()->size(), QSize(160, 80));
    QWidget* button = sampleWindow()->findChild<QWidget*>("phaseOnOff");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden()) << "bound to the model";
    closeSampleWindow();

    m_window.activateWindow();
    QTest::keyClick(&m_window, Qt::Key_9, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([&] { return sampleWindow() != nullptr; }));
    closeSampleWindow();
}

} // namespace
