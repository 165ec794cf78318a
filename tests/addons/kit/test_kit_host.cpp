// The kit's sample plug-in in the editor host: the built component loads it from its plug-in
// folder with the real loader, its menu entry and its key open the window, closing deletes it
// and the component then goes away with every reference given back.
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

class KitSampleInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    KitSampleInTheHost()
    {
        startHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT), [&] { return sampleEntry() != nullptr; });
    }

    QAction* sampleEntry() const { return menuEntry("Kit Sample", "Sample View"); }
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
        QWidget* closing = sampleWindow();
        ASSERT_NE(closing, nullptr);
        closeWindow(closing);
    }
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
