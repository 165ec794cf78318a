// The main window that lives inside a host window: attachment by handle, detaching from any
// thread, the host's frame and its MDI case, and the host's activation reported.
#include "qtoptserver/CForeignWindowWrapper.h"

#include "TestSupport.h"

#include "win/winuser.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Drives CForeignWindowWrapper against Qt widgets that play the host: a test builds a wrapper on a
// widget's handle and reads back its parent widget, attached window and frame. Activation events
// sent to the host come back through recordActivation into this list, which is file-wide because
// the callback is a plain function with no state of its own. SetUp empties it so no test sees
// another's entries.
std::vector<int> s_activations;

void recordActivation(QObject*, int activation)
{
    s_activations.push_back(activation);
}

class ForeignWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_activations.clear();
        // Owned by m_host. The wrappers are locals of the tests, so they are gone before m_host
        // deletes its children; one still parented here would be deleted twice.
        m_container = new QWidget(&m_host);
        m_host.resize(600, 400);
    }
    QWidget m_host;
    QWidget* m_container;
};

TEST_F(ForeignWindow, AttachesToTheWindowItsHandleNames)
{
    const QPoint at(5, 6);
    const QSize size(300, 200);
    CForeignWindowWrapper wrapper(zt4rWindowHandle(m_container), &at, &size, recordActivation);
    EXPECT_EQ(wrapper.parentWidget(), m_container);
    EXPECT_EQ(wrapper.pos(), at);
    EXPECT_EQ(wrapper.size(), size);
    EXPECT_EQ(wrapper.attachedWindow(), zt4rWindowHandle(m_container));
    EXPECT_EQ(wrapper.frameWindow(), zt4rWindowHandle(&m_host));
    EXPECT_FALSE(wrapper.frameIsMDIChild());

    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&m_host, &activate);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&m_host, &deactivate);
    // The events went to m_host, not to the container: the wrapper follows its frame, and reports
    // 1 for activation and 0 for deactivation.
    EXPECT_EQ(s_activations, std::vector<int>({ 1, 0 }));

    wrapper.mySetParent(nullptr, nullptr, nullptr, false);
    EXPECT_EQ(wrapper.parentWidget(), nullptr);
    EXPECT_EQ(wrapper.attachedWindow(), nullptr);
    QCoreApplication::sendEvent(&m_host, &activate);
    EXPECT_EQ(s_activations.size(), 2u) << "a detached wrapper hears nothing of its old host";
}

TEST_F(ForeignWindow, AnUnknownHandleAttachesNothing)
{
    QWidget* gone = new QWidget;
    // Taken while the widget still lives, so this value did name a window once.
    const HWND stale = zt4rWindowHandle(gone);
    delete gone;
    for (HWND handle : { HWND(nullptr), stale, reinterpret_cast<HWND>(0x10) }) {
        CForeignWindowWrapper wrapper(handle, nullptr, nullptr, recordActivation);
        EXPECT_EQ(wrapper.parentWidget(), nullptr);
        EXPECT_EQ(wrapper.attachedWindow(), nullptr);
        EXPECT_EQ(wrapper.frameWindow(), nullptr);
    }
}

TEST_F(ForeignWindow, AHostInsideAnMdiChildCountsThatChildAsItsFrame)
{
    QMdiArea area;
    auto* page = new QWidget;
    // The area wraps the page in a sub-window, and that wrapper, not the top-level area, must
    // count as the frame.
    QMdiSubWindow* child = area.addSubWindow(page);
    CForeignWindowWrapper wrapper(zt4rWindowHandle(page), nullptr, nullptr, recordActivation);
    EXPECT_TRUE(wrapper.frameIsMDIChild());
    EXPECT_EQ(wrapper.frameWindow(), zt4rWindowHandle(child));
    area.setActiveSubWindow(child);
    EXPECT_EQ(reinterpret_cast<HWND>(
                  SendMessageW(GetParent(wrapper.frameWindow()), WM_MDIGETACTIVE, 0, 0)),
        wrapper.frameWindow());
}

TEST_F(ForeignWindow, DetachesFromAnyThreadAtOnceAndLeavesOnTheGuiThread)
{
    CForeignWindowWrapper wrapper(zt4rWindowHandle(m_container), nullptr, nullptr, nullptr);
    wrapper.show();
    // The join ends before the GUI event loop turns again, which is why the parent is still in
    // place two lines down.
    std::thread([&] { wrapper.myRemoveParent(); }).join();
    EXPECT_EQ(wrapper.attachedWindow(), nullptr) << "marked at once";
    EXPECT_EQ(wrapper.parentWidget(), m_container) << "the widget is left to the GUI thread";
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return wrapper.parentWidget() == nullptr; }));
    EXPECT_TRUE(wrapper.isHidden());
}

} // namespace
