// The grouping editors in the editor host: the built component loads the Groups menu and the
// mute, DCA and channel link plug-ins with the real loader; each Groups entry opens its window
// bound to the model, a second choice raises the same one, and a saved session reopens them.
#include "EditorHostFixture.h"
#include "TestSupport.h"

#include "win/objidl.h"
#include "win/streams.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::waitUntil;

namespace {

struct Entry {
    const char* text;
    const char* window;
    const char* boundChild; // a control that exists once the window is bound
};

const Entry kEntries[] = {
    { "Mute Group", "MuteGroupAssign", "mutg_in_cGrid" },
    { "DCA Group", "DCAMuteGroupAssign", "dcag_in_cGrid" },
    { "Channel Link", "ChannelLink", "popup_menu_52" },
};

class GroupsInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    GroupsInTheHost()
    {
        startHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT), [&] { return entry("Channel Link"); });
    }

    QAction* entry(const char* text) const { return menuEntry("Groups", QLatin1String(text)); }
    QWidget* openedBy(const Entry& e)
    {
        entry(e.text)->trigger();
        if (!waitUntil([&] { return windowsNamed(QLatin1String(e.window)).size() == 1; }))
            return nullptr;
        return windowsNamed(QLatin1String(e.window)).first();
    }
};

TEST_F(GroupsInTheHost, EachEntryOpensItsWindowAndASecondChoiceRaisesIt)
{
    for (const Entry& e : kEntries) {
        ASSERT_NE(entry(e.text), nullptr) << e.text;
        QWidget* window = openedBy(e);
        ASSERT_NE(window, nullptr) << e.text;
        EXPECT_TRUE(window->isVisible());
        EXPECT_NE(window->findChild<QWidget*>(QLatin1String(e.boundChild)), nullptr) << e.text;
        EXPECT_EQ(openedBy(e), window) << e.text;
        EXPECT_EQ(windowsNamed(QLatin1String(e.window)).size(), 1);
        EXPECT_EQ(workspace()->activeSubWindow()->widget(), window);
    }
    EXPECT_EQ(workspace()->subWindowList().size(), 3);
}

TEST_F(GroupsInTheHost, ASavedSessionReopensTheWindows)
{
    for (const Entry& e : kEntries)
        ASSERT_NE(openedBy(e), nullptr) << e.text;
    IStream* stream = CreateStreamOnByteArray();
    ASSERT_EQ(m_host->session()->Save(stream, FALSE), S_OK);
    for (const Entry& e : kEntries)
        closeWindow(windowsNamed(QLatin1String(e.window)).value(0));
    ASSERT_TRUE(workspace()->subWindowList().isEmpty());

    ASSERT_EQ(stream->Seek(LARGE_INTEGER { 0 }, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(m_host->session()->Load(stream), S_OK);
    for (const Entry& e : kEntries) {
        ASSERT_TRUE(waitUntil([&] { return windowsNamed(QLatin1String(e.window)).size() == 1; }))
            << e.text;
        EXPECT_NE(windowsNamed(QLatin1String(e.window))[0]->findChild<QWidget*>(
                      QLatin1String(e.boundChild)),
            nullptr);
    }
    stream->Release();
}

} // namespace
