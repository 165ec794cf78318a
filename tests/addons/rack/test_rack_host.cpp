// The rack plug-in in the editor host: the built component loads it from its plug-in folder,
// "Windows > Rack > RACK" and Ctrl+6 open the one RACK window with its eight rack slots, the
// EXTERNAL HA tab its six units, and closing deletes the window with everything in it.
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

using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;

namespace {

class RackInTheHost : public ::testing::Test {
protected:
    RackInTheHost()
    {
        QString error;
        EXPECT_TRUE(m_library.load(QStringLiteral(ZT4R_RUNTIME_COMPONENT), &error))
            << error.toStdString();
        m_host = std::make_unique<EditorHost>(m_library, kComponentClassId);
        EXPECT_TRUE(m_host->start(&error)) << error.toStdString();
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        EXPECT_TRUE(m_host->showPage(m_window.pageContainer(), &error)) << error.toStdString();
        EXPECT_TRUE(waitUntil([&] { return workspace() != nullptr && rackEntry() != nullptr; }));
    }
    ~RackInTheHost() override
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
    QAction* rackEntry() const
    {
        for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>()) {
            if (menu->title() != "Rack")
                continue;
            for (QAction* action : menu->actions()) {
                if (action->text() == "RACK")
                    return action;
            }
        }
        return nullptr;
    }
    QList<QWidget*> rackWindows() const
    {
        QList<QWidget*> found;
        for (QMdiSubWindow* frame : workspace()->subWindowList()) {
            if (frame->widget() && frame->widget()->objectName() == "Rack")
                found << frame->widget();
        }
        return found;
    }
    static int count(QWidget* in, const char* className)
    {
        int n = 0;
        for (QWidget* w : in->findChildren<QWidget*>()) {
            if (QLatin1String(w->metaObject()->className()) == QLatin1String(className)
                && w->isVisible())
                ++n;
        }
        return n;
    }

    ComponentLibrary m_library;
    std::unique_ptr<EditorHost> m_host;
    std::unique_ptr<HostMainWindow> m_windowHolder = std::make_unique<HostMainWindow>();
    HostMainWindow& m_window = *m_windowHolder;
};

TEST_F(RackInTheHost, CtrlSixOpensTheOneRackWithItsSlotsAndUnits)
{
    EXPECT_EQ(rackEntry()->shortcut(), QKeySequence("Ctrl+6"));
    m_window.activateWindow();
    QTest::keyClick(&m_window, Qt::Key_6, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return rackWindows().size() == 1; }));
    QWidget* rack = rackWindows().first();
    EXPECT_EQ(rack->size(), QSize(640, 704));
    ASSERT_TRUE(waitUntil([&] { return count(rack, "GEQEffectRack") == 8; }));
    EXPECT_EQ(count(rack, "ExternalHARack"), 0);

    rackEntry()->trigger();
    processEventsFor(50);
    EXPECT_EQ(rackWindows().size(), 1) << "single instance";

    QMetaObject::invokeMethod(rack, "tabChanged", Q_ARG(int, 1));
    ASSERT_TRUE(waitUntil([&] { return count(rack, "ExternalHARack") == 6; }));

    QPointer<QWidget> closing = rack;
    for (QMdiSubWindow* frame : workspace()->subWindowList()) {
        if (frame->widget() == rack)
            frame->close();
    }
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closing.isNull();
    }));
}

} // namespace
