/*
 * Drives the component the way a host would, from class factory to visible page. SetUp creates and
 * initialises it against the host doubles and takes a probe from each test plug-in; a test then
 * sets the window kinds, activates the page and shows it. Windows are opened and counted through
 * the component's client services, whose workspace exists only as far as the page has brought it
 * up. TearDown goes the other way: page, probes, component, host window.
 */
#include "EditorFixture.h"

#include "ComponentExports.h"
#include "ComponentIds.h"
#include "IGenericEditorPluginInterface.h"
#include "TAddOnDescriptor.h"

#include "ConsoleModelDouble.h"
#include "TestSupport.h"

#include "IMemAPI.h"
#include "qtoptserver/CAppServer.h"
#include "win/winuser.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibrary>
#include <QMdiSubWindow>

#include <future>

namespace {

// Null when the record, its add-on or the interface is absent. Otherwise the caller owns the
// reference the query added; TearDown gives it back.
template <class Probe> Probe* probeOf(TAddOnDescriptor* record, REFIID iid)
{
    void* out = nullptr;
    if (!record || !record->addOn || record->addOn->QueryInterface(iid, &out) != S_OK)
        return nullptr;
    return static_cast<Probe*>(out);
}

TAddOnDescriptor* recordOfLibrary(CompIMPInitialise* component, const char* name)
{
    // Matches part of the file name, since the full one can carry a path and a platform's prefix
    // and suffix. Records without a library are passed over.
    for (TAddOnDescriptor* record : component->addOns())
        if (record->library && record->library->fileName().contains(QLatin1String(name)))
            return record;
    return nullptr;
}

} // namespace

void EditorFixture::SetUp()
{
    // The log is process-wide, so events left by an earlier test are thrown away here.
    EventLog::take();
    // Taken before the component exists, as the level that TearDown waits to see again.
    m_serverReferences = CAppServer::referenceCount();
    m_component = static_cast<IMPInitialise*>(
        createThroughFactory(CLSID_CompIMPInitialise, IID_IMPInitialise));
    ASSERT_NE(m_component, nullptr);
    uint32_t flags = 0;
    ASSERT_EQ(
        m_component->Initialise(m_hostObject.unknown(), &m_output, nullptr, nullptr, &flags), S_OK);
    m_probeA = probeOf<ITestWindowsProbe>(recordA(), IID_ITestWindowsProbe);
    m_probeB = probeOf<ITestWindowsProbe>(recordB(), IID_ITestWindowsProbe);
    ASSERT_NE(m_probeA, nullptr);
    ASSERT_NE(m_probeB, nullptr);

    // The host window may be closed by a test; the test run goes on.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_host = std::make_unique<QMainWindow>();
    m_container = new QWidget;
    // The main window takes ownership of the container, so m_container is not deleted separately.
    m_host->setCentralWidget(m_container);
    m_host->resize(1000, 760);
    m_host->show();
}

void EditorFixture::TearDown()
{
    zt4rTestClearGuiResources();
    zt4rTestClearHeldKeys();
    // The null checks from here on matter because gtest runs TearDown even when an assertion in
    // SetUp has failed.
    deactivatePage();
    if (m_probeA)
        m_probeA->Release();
    if (m_probeB)
        m_probeB->Release();
    m_probeA = m_probeB = nullptr;
    if (m_component) {
        m_component->Terminate();
        m_component->Release();
        m_component = nullptr;
        // Deferred deletions posted by host threads run as the event loop would run them.
        EXPECT_TRUE(zt4r::test::waitUntil([&] {
            // Deferred deletions are asked for by name, as plain event processing outside a
            // running event loop can leave them pending.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return CAppServer::referenceCount() == m_serverReferences;
        }));
    }
    m_host.reset();
}

void EditorFixture::windowsOfA(std::initializer_list<TestWindowSpec> specs)
{
    m_probeA->setWindows(specs.begin(), int(specs.size()));
}

void EditorFixture::windowsOfB(std::initializer_list<TestWindowSpec> specs)
{
    m_probeB->setWindows(specs.begin(), int(specs.size()));
}

void EditorFixture::activatePage()
{
    // An existing page is kept, so a second call activates the same one again.
    if (!m_page) {
        // The void pointer holds an IPropertyPage, so it is cast to that first; going straight to
        // the class would skip any pointer adjustment.
        m_page = static_cast<CompIPropertyPage*>(static_cast<IPropertyPage*>(
            createThroughFactory(CLSID_CompIPropertyPage, IID_IPropertyPage)));
        ASSERT_NE(m_page, nullptr);
    }
    IUnknown* objects[] = { m_component };
    ASSERT_EQ(m_page->SetObjects(1, objects), S_OK);
    const RECT rect { 0, 0, m_container->width(), m_container->height() };
    ASSERT_EQ(m_page->Activate(zt4rWindowHandle(m_container), &rect, FALSE), S_OK);
}

void EditorFixture::showPage()
{
    // Empties the probe's list, so that a message from an earlier reopen cannot end the wait
    // below. The wait takes events too, so a test does not find them afterwards.
    m_probeA->takeEvents();
    ASSERT_EQ(m_page->Show(SW_SHOW), S_OK);
    // Every reopen ends by telling the plug-ins.
    ASSERT_TRUE(zt4r::test::waitUntil(
        [&] { return m_probeA->takeEvents().contains(QStringLiteral("hostMenusChanged 2")); }));
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return workspace() && workspace()->isVisible(); }));
}

void EditorFixture::deactivatePage()
{
    // Without a page this does nothing, so a test may deactivate it and TearDown can still call
    // this.
    if (!m_page)
        return;
    m_page->Deactivate();
    m_page->Release();
    m_page = nullptr;
    zt4r::test::processEventsFor(20);
}

CompIMPInitialise* EditorFixture::component() const
{
    return static_cast<CompIMPInitialise*>(m_component);
}

TAddOnDescriptor* EditorFixture::recordA() const
{
    return recordOfLibrary(component(), "zt4r_test_windows_a");
}

TAddOnDescriptor* EditorFixture::recordB() const
{
    return recordOfLibrary(component(), "zt4r_test_windows_b");
}

QUuid EditorFixture::idA() const
{
    return QUuid::fromString(QLatin1String("{3f0c2d1e-5a4b-4c7d-9e8f-102132435465}"));
}

QUuid EditorFixture::idB() const
{
    return QUuid::fromString(QLatin1String("{4e1d3c2b-6a5f-4b8e-8d9c-213243546576}"));
}

bool EditorFixture::modelLockFree() const
{
    IMemAPI* memAPI = component()->memAPI();
    // Tried on another thread, because a recursive lock would let its holder in again and hide
    // that it is held. Trying instead of locking keeps the test from hanging, and get() waits for
    // the answer.
    return std::async(std::launch::async, [memAPI] {
        if (memAPI->MAPI_tryLock() != S_OK)
            return false;
        memAPI->MAPI_lock(false);
        return true;
    }).get();
}

int EditorFixture::shownWindows() const
{
    int count = 0;
    if (workspace())
        for (QMdiSubWindow* frame : workspace()->subWindowList())
            if (frame->widget() && !frame->widget()->isHidden())
                ++count;
    return count;
}

QWidget* EditorFixture::openA(int kind, const QRect* geometry, bool show)
{
    QWidget* window = nullptr;
    // The result code is ignored: window stays null unless the call sets it.
    server()->UI_openEditor(idA(), kind, &window, geometry, show);
    return window;
}
