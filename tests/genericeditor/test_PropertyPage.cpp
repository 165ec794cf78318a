// The property page: its answers, show, hide and move, and the page removal with its snapshot,
// from the GUI thread and from a host thread.
#include "EditorFixture.h"

#include "ComponentExports.h"
#include "ComponentIds.h"
#include "TestSupport.h"

#include "win/objbase.h"
#include "win/objidl.h"
#include "win/olestr.h"
#include "win/winuser.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>

#include <atomic>
#include <thread>

namespace {

// Drives the property page through its COM interface and checks its answers, what stays visible
// and what is torn down. Tests using activatePage() and showPage() work on the fixture's page;
// tests using newPage() make the SetObjects, Activate and Release calls they need themselves.
// openKeys() lists the windows that are not hidden, so the round trip can compare the state before
// Deactivate with the state after the second Show. Where a host thread calls the page, the test
// keeps the GUI thread handling events before it looks for the effect.
class PropertyPage : public EditorFixture {
protected:
    // A page of its own, outside the fixture's protocol.
    IPropertyPage* newPage()
    {
        // The cast from an untyped pointer is only right because the same interface is asked for
        // by IID_IPropertyPage. The caller owns the reference and ends with Release().
        auto* page = static_cast<IPropertyPage*>(
            createThroughFactory(CLSID_CompIPropertyPage, IID_IPropertyPage));
        EXPECT_NE(page, nullptr);
        return page;
    }
    static SIZE pageSize(IPropertyPage* page)
    {
        // cb is compared with a fixed number, not with sizeof, so the expected value does not
        // follow the structure layout of the build. The strings belong to the caller after the
        // call; CoTaskMemFree accepts null, so an absent doc string or help file needs no check.
        PROPPAGEINFO info {};
        EXPECT_EQ(page->GetPageInfo(&info), S_OK);
        EXPECT_EQ(info.cb, 28u);
        EXPECT_EQ(qStringFromOle(info.pszTitle), QStringLiteral("ZT4R"));
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);
        return info.size;
    }
    QStringList openKeys() const
    {
        QStringList keys;
        // isHidden() looks at the widget's own state, so a window still counts when only a parent
        // is hidden. A frame without a widget is skipped before it is used.
        for (QMdiSubWindow* frame : workspace()->subWindowList())
            if (frame->widget() && !frame->widget()->isHidden())
                keys << frame->widget()->objectName();
        // Sorted so that two lists compare equal whatever order the windows were opened in.
        keys.sort();
        return keys;
    }
};

TEST_F(PropertyPage, PageInfoHasADefinedSizeBeforeAndAfterTheComponent)
{
    IPropertyPage* page = newPage();
    EXPECT_EQ(page->GetPageInfo(nullptr), E_INVALIDARG);
    SIZE size = pageSize(page);
    EXPECT_EQ(size.cx, 996) << "before SetObjects";
    EXPECT_EQ(size.cy, 716);
    IUnknown* objects[] = { static_cast<IMPInitialise*>(component()) };
    page->SetObjects(1, objects);
    // A RECT holds edges, so the size is 810 - 10 = 800 by 610 - 10 = 600. The page was never
    // activated here: Move alone must be enough to change the reported size.
    const RECT rect { 10, 10, 810, 610 };
    EXPECT_EQ(page->Move(&rect), S_OK);
    size = pageSize(page);
    EXPECT_EQ(size.cx, 800);
    EXPECT_EQ(size.cy, 600);
    page->Release();
}

TEST_F(PropertyPage, AnswersOfAPageWithoutWindow)
{
    IPropertyPage* page = newPage();
    MSG message {};
    EXPECT_EQ(page->TranslateAccelerator(&message), E_NOTIMPL);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED);
    // Starts non-null so that the check below proves the refused QueryInterface cleared it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(page->QueryInterface(IID_IPersistStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // Two objects or none leave the page without one: activation creates nothing.
    IUnknown* objects[]
        = { static_cast<IMPInitialise*>(component()), static_cast<IMPInitialise*>(component()) };
    EXPECT_EQ(page->SetObjects(2, objects), S_OK);
    EXPECT_EQ(page->SetObjects(1, nullptr), S_OK);
    const RECT rect { 0, 0, 400, 300 };
    EXPECT_EQ(page->Activate(zt4rWindowHandle(pageContainer()), &rect, FALSE), S_OK);
    EXPECT_EQ(static_cast<CompIPropertyPage*>(page)->wrapper(), nullptr);
    EXPECT_EQ(component()->workspace(), nullptr);
    page->Release();
}

TEST_F(PropertyPage, ShowHidesKeepingWindowsAndMenusAndRefusesOtherCommands)
{
    activatePage();
    showPage();
    ASSERT_NE(openA(1), nullptr) << "plug-in A's default window kinds";
    QPointer<CForeignWindowWrapper> wrapper = page()->wrapper();
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->parentWidget(), pageContainer());
    EXPECT_EQ(page()->Show(SW_HIDE), S_OK);
    EXPECT_FALSE(wrapper->isVisible());
    EXPECT_EQ(shownWindows(), 2) << "the default window and the one opened";
    EXPECT_FALSE(wrapper->menuBar()->actions().isEmpty());
    // The refused command comes while the page is hidden, and the SW_SHOW after it must still
    // work.
    EXPECT_EQ(page()->Show(2), E_INVALIDARG);
    EXPECT_EQ(page()->Show(SW_SHOW), S_OK);
    EXPECT_TRUE(wrapper->isVisible());
}

TEST_F(PropertyPage, TheFirstShowOpensTheDefaultWindows)
{
    activatePage();
    showPage();
    EXPECT_EQ(openKeys(), QStringList({ "window 3" })) << "plug-in A's kind flagged 0x40";
}

// Activate, Show(5), Deactivate, Activate, Show(5): the same windows in a new wrapper.
class PageRoundTrip : public PropertyPage, public ::testing::WithParamInterface<bool> { };

TEST_P(PageRoundTrip, BringsTheSameWindowsBackInANewWrapper)
{
    const bool fromHostThread = GetParam();
    activatePage();
    showPage();
    ASSERT_NE(openA(1), nullptr);
    ASSERT_NE(openA(4), nullptr);
    const QStringList before = openKeys();
    // The default window from the first show plus the two opened above.
    ASSERT_EQ(before.size(), 3);
    // A QPointer turns null when its object is deleted, which is how the test sees the wrapper go.
    QPointer<CForeignWindowWrapper> first = page()->wrapper();

    if (fromHostThread) {
        // The host thread waits for the GUI thread, which keeps handling events meanwhile.
        std::atomic<bool> done { false };
        std::thread host([&] {
            EXPECT_EQ(page()->Deactivate(), S_OK);
            done = true;
        });
        EXPECT_TRUE(zt4r::test::waitUntil([&] { return done.load(); }, 30000));
        // Joining before the flag is set would block the GUI thread that Deactivate is waiting
        // for.
        host.join();
    } else
        EXPECT_EQ(page()->Deactivate(), S_OK);
    EXPECT_FALSE(first) << "the wrapper goes on the GUI thread on both roads";
    EXPECT_EQ(server()->workspace(), nullptr);
    EXPECT_TRUE(modelLockFree());

    activatePage();
    ASSERT_NE(page()->wrapper(), nullptr);
    EXPECT_NE(page()->wrapper(), first.data());
    EXPECT_FALSE(page()->wrapper()->menuBar()->actions().isEmpty()) << "menus rebuilt";
    showPage();
    EXPECT_EQ(openKeys(), before);
    EXPECT_TRUE(modelLockFree());
}

INSTANTIATE_TEST_SUITE_P(Threads, PageRoundTrip, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "HostThread" : "GuiThread");
    });

TEST_F(PropertyPage, HostThreadCallsReturnAtOnceAndRunOnTheGuiThread)
{
    IPropertyPage* page = newPage();
    IUnknown* objects[] = { static_cast<IMPInitialise*>(component()) };
    page->SetObjects(1, objects);
    const RECT rect { 0, 0, 640, 480 };
    const HWND container = zt4rWindowHandle(pageContainer());
    HRESULT activated = E_FAIL, shown = E_FAIL, moved = E_FAIL;
    // join() keeps the GUI thread from handling events, so a call that waited for it would never
    // return. The local rectangle is gone once the lambda ends, so the width of 500 seen later
    // also shows that Move kept the values, not the pointer.
    std::thread([&] {
        activated = page->Activate(container, &rect, TRUE);
        shown = page->Show(7);
        const RECT smaller { 0, 0, 500, 400 };
        moved = page->Move(&smaller);
    }).join();
    EXPECT_EQ(activated, S_OK);
    EXPECT_EQ(shown, S_OK) << "an invalid command is refused on the GUI thread only";
    EXPECT_EQ(moved, S_OK);
    auto* self = static_cast<CompIPropertyPage*>(page);
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return self->wrapper() != nullptr; }));
    // 500 comes from Move and 640 from Activate, so the later call has to take effect last.
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return self->wrapper()->width() == 500; }));
    EXPECT_EQ(page->Deactivate(), S_OK);
    page->Release();
}

} // namespace

namespace {

TEST_F(PropertyPage, TheHostBecomingActiveFocusesTheActiveEditorWindow)
{
    activatePage();
    showPage();
    QWidget* window = openA(1);
    ASSERT_NE(window, nullptr);
    window->setFocusPolicy(Qt::StrongFocus);
    QApplication::setActiveWindow(hostWindow());
    // With no focus widget in the window, the active editor window takes the focus.
    while (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    CompIPropertyPage::hostFocusChanged(page()->wrapper(), 1);
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return QApplication::focusWidget() == window; }));

    // A focus change still queued when the wrapper goes finds nothing to do.
    CompIPropertyPage::hostFocusChanged(page()->wrapper(), 1);
    deactivatePage();
    // Gives the queued focus change time to run after its wrapper has been deleted.
    zt4r::test::processEventsFor(20);
}

} // namespace
