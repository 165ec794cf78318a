// The Selected Channel window's library buttons in the editor host with the real library
// plug-ins: each opens the one library window at its library, and the dynamics buttons tell
// the DYNAMICS page's list which processor they are for.
#include "EditorHostFixture.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::waitUntil;

namespace {

class LibraryButtonsInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    LibraryButtonsInTheHost()
    {
        m_expectReferencesReleased = false;
        startHost(QStringLiteral(ZT4R_RUNTIME_SELECTED_CHANNEL_LIBRARY),
            [&] { return menuEntry("Selected Channel", "Main View") != nullptr; });
    }
    QWidget* libraryWindow() const { return windowsNamed("Library Window").value(0); }
    QWidget* embedded(const char* page) const
    {
        QWidget* window = libraryWindow();
        QWidget* p = window ? window->findChild<QWidget*>(QLatin1String(page)) : nullptr;
        return p ? p->findChild<QWidget*>("Library list window", Qt::FindDirectChildrenOnly)
                 : nullptr;
    }
};

TEST_F(LibraryButtonsInTheHost, EachButtonOpensItsPageAndTheDynamicsListTakesItsProcessor)
{
    menuEntry("Selected Channel", "Main View")->trigger();
    ASSERT_TRUE(
        waitUntil([&] { return !windowsOfClass("selectedChannelIEditorExtensions").isEmpty(); }));
    QWidget* channel = windowsOfClass("selectedChannelIEditorExtensions").value(0);
    ASSERT_NE(channel, nullptr);
    const struct {
        const char* button;
        const char* page;
        int dynamicsId; // -1: not asked for
    } clicks[] = { { "gateLibraryButton", "page_Dynamics", 0 },
        { "compLibraryButton", "page_Dynamics", 1 }, { "eqLibraryButton", "page_InputEq", -1 },
        { "gateLibraryButton", "page_Dynamics", 0 } };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.button);
        auto* button = channel->findChild<QAbstractButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        // Right after the click returns: the page's list is there and took the processor.
        QWidget* list = embedded(c.page);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->parentWidget()->isVisible());
        if (c.dynamicsId >= 0) {
            EXPECT_EQ(list->property("dynamicsId").toInt(), c.dynamicsId);
        }
        EXPECT_EQ(windowsNamed("Library Window").size(), 1);
    }
}

} // namespace
