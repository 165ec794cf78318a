// The component as a host runs it with its property page: created, initialised, its page
// activated in a host window and shown, with the window test plug-ins at hand.
#pragma once

#include "CUserInterfaceServer.h"
#include "CompIMPInitialise.h"
#include "CompIPropertyPage.h"

#include "HostDouble.h"
#include "ITestWindowsProbe.h"
#include "TAddOnDescriptor.h"
#include "TEditorWindowDescriptor.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// A window kind of the test plug-ins with its descriptor flags and caption.
inline TestWindowSpec kindWith(unsigned short flags, const char* caption = "Window")
{
    TestWindowSpec spec;
    spec.flags = flags;
    spec.caption = caption;
    return spec;
}

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the window kinds of plug-in A (b: of plug-in B); before the page is activated, so
    // that the menus are built from them.
    void windowsOfA(std::initializer_list<TestWindowSpec> specs);
    void windowsOfB(std::initializer_list<TestWindowSpec> specs);

    // The page protocol: a new page with the component, activated in the host window; Show(5)
    // with the reopen it schedules run to its end.
    void activatePage();
    void showPage();
    // Show(5) and the reopen it schedules, without a new activation.
    void deactivatePage();

    CompIMPInitialise* component() const;
    CUserInterfaceServer* server() const { return component()->clientServices(); }
    QMdiArea* workspace() const { return server()->workspace(); }
    CompIPropertyPage* page() const { return m_page; }
    TAddOnDescriptor* recordA() const;
    TAddOnDescriptor* recordB() const;
    ITestWindowsProbe* probeA() const { return m_probeA; }
    ITestWindowsProbe* probeB() const { return m_probeB; }
    QUuid idA() const;
    QUuid idB() const;
    QWidget* hostWindow() { return m_host.get(); }
    QWidget* pageContainer() const { return m_container; }

    // True when a worker thread takes and gives back the console model's lock at once.
    bool modelLockFree() const;
    // The windows of the workspace that are not hidden.
    int shownWindows() const;
    // Opens kind of plug-in A through the client services; null when none opened.
    QWidget* openA(int kind, const QRect* geometry = nullptr, bool show = true);

private:
    IMPInitialise* m_component = nullptr;
    CompIPropertyPage* m_page = nullptr;
    ITestWindowsProbe* m_probeA = nullptr;
    ITestWindowsProbe* m_probeB = nullptr;
    HostObjectDouble m_hostObject;
    EventOutputDouble m_output;
    std::unique_ptr<QMainWindow> m_host;
    QWidget* m_container = nullptr;
    int m_serverReferences = 0;
};
