// The rack plug-in in the editor host: the built component loads it from its plug-in folder,
// "Windows > Rack > RACK" and Ctrl+6 open the one RACK window with its eight rack slots, the
// EXTERNAL HA tab its six units, and closing deletes the window with everything in it.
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
using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;

namespace {

class RackInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    RackInTheHost()
    {
        startHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT), [&] { return rackEntry() != nullptr; });
    }

    QAction* rackEntry() const { return menuEntry("Rack", "RACK"); }
    QList<QWidget*> rackWindows() const { return windowsNamed("Rack"); }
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

    closeWindow(rack);
}

} // namespace
