// The component object: Initialise and Terminate with the host, the console model and the
// plug-ins, and its disposal on the GUI thread in the system's order, also when the last
// release comes from a host thread or while a modal dialog runs.
#include "CUserInterfaceServer.h"
#include "CompIMPEventFilter.h"
#include "CompIMPInitialise.h"
#include "ComponentExports.h"
#include "ComponentIds.h"
#include "TAddOnDescriptor.h"
#include "TInputOutput.h"

#include "ConsoleModelDouble.h"
#include "HostDouble.h"
#include "ITestAddOnProbe.h"
#include "TestSupport.h"

#include "IGenericEditorPluginInterface.h"
#include "IMemAPI.h"
#include "qtoptserver/CAppServer.h"
#include "win/objidl.h"

#include <QCoreApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

class Component : public ::testing::Test {
protected:
    void SetUp() override
    {
        EventLog::take();
        ConsoleFactorySettings::available = true;
        ConsoleFactorySettings::refusal = S_OK;
        m_serverReferences = CAppServer::referenceCount();
    }
    void TearDown() override
    {
        // As a host ends: Terminate gives back the sink its connection point holds.
        if (m_component) {
            m_component->Terminate();
            release();
        }
        ConsoleFactorySettings::available = true;
        ConsoleFactorySettings::refusal = S_OK;
    }

    // A new component through its class factory, with every plug-in reporting to the log.
    void create()
    {
        m_component = static_cast<IMPInitialise*>(
            createThroughFactory(CLSID_CompIMPInitialise, IID_IMPInitialise));
        ASSERT_NE(m_component, nullptr);
        for (TAddOnDescriptor* descriptor : self()->addOns()) {
            ITestAddOnProbe* probe = nullptr;
            if (descriptor->addOn->QueryInterface(
                    IID_ITestAddOnProbe, reinterpret_cast<void**>(&probe))
                == S_OK) {
                probe->setRecorder([](const char* event) {
                    EventLog::add(QStringLiteral("plug-in ") + QLatin1String(event));
                });
                probe->Release();
            }
        }
    }
    CompIMPInitialise* self() const { return static_cast<CompIMPInitialise*>(m_component); }

    HRESULT initialise(uint32_t flags = 0)
    {
        uint32_t word = flags;
        return m_component->Initialise(m_host.unknown(), &m_output, nullptr, nullptr, &word);
    }

    // The last release on the calling (GUI) thread, then the turns that end the disposal.
    void release()
    {
        EXPECT_EQ(m_component->Release(), 0u);
        m_component = nullptr;
        EXPECT_TRUE(waitUntilGone());
    }
    bool waitUntilGone()
    {
        return zt4r::test::waitUntil(
            [&] { return CAppServer::referenceCount() == m_serverReferences; });
    }

    // Initialised and terminated, as a host leaves it before its last release; the log empty.
    void createTerminated()
    {
        create();
        ASSERT_EQ(initialise(), S_OK);
        ASSERT_EQ(m_component->Terminate(), S_OK);
        EventLog::take();
    }
    // The plug-ins, the model and its factory go in this order.
    static QStringList disposalOrder()
    {
        return { QStringLiteral("plug-in destroyed"), QStringLiteral("model released"),
            QStringLiteral("factory released") };
    }

    static int servicesCalls(const QStringList& events)
    {
        return int(events.count(QStringLiteral("plug-in setServices")));
    }

    IMPInitialise* m_component = nullptr;
    HostObjectDouble m_host;
    EventOutputDouble m_output;
    int m_serverReferences = 0;
};

TEST_F(Component, LoadsThePlugInsBesideItsFile)
{
    create();
    // Three real plug-ins: the recording one and the two that offer windows; the other two
    // files offer none.
    ASSERT_EQ(self()->addOns().size(), 3);
    EXPECT_EQ(self()->useCount(), 1);
    EXPECT_EQ(self()->memAPI(), nullptr) << "the model comes with Initialise";
}

TEST_F(Component, FlagsKeepOnlyTheHostBit)
{
    create();
    const struct {
        uint32_t in, out;
    } cases[] = { { 0xFFFFFFFFu, 0x40u }, { 0u, 0u }, { 0x40u, 0x40u }, { 0xBFu, 0u } };
    for (const auto& c : cases) {
        uint32_t word = c.in;
        EXPECT_EQ(
            m_component->Initialise(m_host.unknown(), &m_output, nullptr, nullptr, &word), S_OK);
        EXPECT_EQ(word, c.out) << std::hex << c.in;
    }
}

TEST_F(Component, InitialiseRefusesAMissingHostOrFlagsWord)
{
    create();
    uint32_t word = 0xFFFFFFFFu;
    EXPECT_EQ(m_component->Initialise(nullptr, &m_output, nullptr, nullptr, &word), E_INVALIDARG);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_EQ(m_component->Initialise(m_host.unknown(), &m_output, nullptr, nullptr, nullptr),
        E_INVALIDARG);
    EXPECT_EQ(self()->memAPI(), nullptr);
    EXPECT_EQ(m_host.count(), 1u);
    EXPECT_EQ(m_host.point.advises, 0);
}

TEST_F(Component, InitialiseBindsTheModelProxyAndPlugInsAndAdvisesTheHost)
{
    create();
    ASSERT_EQ(initialise(), S_OK);
    IMemAPI* memAPI = self()->memAPI();
    ASSERT_NE(memAPI, nullptr);

    TInputOutput* proxy = self()->proxyAt(0);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(self()->proxyAt(1), nullptr);
    EXPECT_EQ(memAPI->MAPI_ioProxy(0), proxy);
    EXPECT_NE(memAPI->MAPI_prefs(), nullptr);
    EXPECT_EQ(memAPI->MAPI_cs(), static_cast<IClientServices*>(self()->clientServices()));
    EXPECT_FALSE(self()->isDocumentDirty()) << "the document starts clean";
    EXPECT_EQ(servicesCalls(EventLog::take()), 1);

    // The host keeps the sink; the sink counts on the component.
    EXPECT_EQ(m_host.point.advises, 1);
    EXPECT_NE(m_host.point.sink, nullptr);
    EXPECT_EQ(self()->useCount(), 2);
    EXPECT_EQ(m_host.count(), 3u) << "the component holds the host object, its proxy the port list";
    EXPECT_EQ(m_output.count(), 2u) << "and the port service";

    IMPEventFilter* filter = nullptr;
    ASSERT_EQ(
        m_component->QueryInterface(IID_IMPEventFilter, reinterpret_cast<void**>(&filter)), S_OK);
    EXPECT_TRUE(static_cast<CompIMPEventFilter*>(filter)->isEnabled());
    EXPECT_EQ(static_cast<CompIMPEventFilter*>(filter)->proxyAt(0), proxy);
    filter->Release();
}

TEST_F(Component, TerminateGivesBackTheHostAndKeepsTheModel)
{
    create();
    ASSERT_EQ(initialise(), S_OK);
    IMemAPI* memAPI = self()->memAPI();
    EventLog::take();

    EXPECT_EQ(m_component->Terminate(), S_OK);
    EXPECT_EQ(m_host.point.unadvises, 1);
    EXPECT_EQ(m_host.point.lastUnadvised, 7u);
    EXPECT_EQ(m_host.point.sink, nullptr);
    EXPECT_EQ(self()->useCount(), 1);
    EXPECT_EQ(m_host.count(), 1u);
    EXPECT_EQ(m_output.count(), 1u);
    EXPECT_EQ(self()->proxyAt(0), nullptr);
    EXPECT_EQ(memAPI->MAPI_ioProxy(0), nullptr);
    EXPECT_EQ(memAPI->MAPI_prefs(), nullptr);
    EXPECT_EQ(self()->memAPI(), memAPI);

    // Again: the host is advised anew, but no proxy and no second hand-out of services.
    ASSERT_EQ(initialise(), S_OK);
    EXPECT_EQ(self()->memAPI(), memAPI);
    EXPECT_EQ(self()->proxyAt(0), nullptr);
    EXPECT_EQ(m_host.point.advises, 2);
    EXPECT_EQ(servicesCalls(EventLog::take()), 0);
    EXPECT_EQ(m_component->Terminate(), S_OK);
}

TEST_F(Component, InitialiseWhileInitialisedTerminatesFirst)
{
    create();
    ASSERT_EQ(initialise(), S_OK);
    ASSERT_EQ(initialise(), S_OK);
    EXPECT_EQ(m_host.point.unadvises, 1);
    EXPECT_EQ(m_host.point.advises, 2);
    EXPECT_EQ(m_host.count(), 2u);
    EXPECT_EQ(m_component->Terminate(), S_OK);
}

TEST_F(Component, WithoutAModelNoProxyIsMadeButTheHostIsAdvised)
{
    const struct {
        bool factory;
        HRESULT refusal, expected;
    } cases[] = { { false, S_OK, E_UNEXPECTED }, { true, E_NOINTERFACE, E_NOINTERFACE } };
    for (const auto& c : cases) {
        ConsoleFactorySettings::available = c.factory;
        ConsoleFactorySettings::refusal = c.refusal;
        create();
        EXPECT_EQ(initialise(), c.expected);
        EXPECT_EQ(self()->memAPI(), nullptr);
        EXPECT_EQ(self()->proxyAt(0), nullptr);
        EXPECT_EQ(m_host.count(), 2u) << "the host object stays held";
        EXPECT_NE(m_host.point.sink, nullptr) << "and advised";
        EXPECT_EQ(servicesCalls(EventLog::take()), 0);
        EXPECT_EQ(m_component->Terminate(), S_OK);
        release();
    }
}

TEST_F(Component, DocumentDirtyFlagFollowsTheConsoleDocument)
{
    create();
    self()->setDocumentDirty(true);
    EXPECT_FALSE(self()->isDocumentDirty()) << "no document before Initialise";
    ASSERT_EQ(initialise(), S_OK);
    self()->setDocumentDirty(true);
    EXPECT_TRUE(self()->isDocumentDirty());
    self()->setDocumentDirty(false);
    EXPECT_FALSE(self()->isDocumentDirty());
}

TEST_F(Component, MenuPhasesReachEveryPlugIn)
{
    create();
    self()->notifyMenusChanged(0);
    self()->notifyMenusChanged(2);
    EXPECT_EQ(EventLog::take(),
        (QStringList { QStringLiteral("plug-in hostMenusChanged 0"),
            QStringLiteral("plug-in hostMenusChanged 2") }));
}

TEST_F(Component, ServicesAreHandedOutOnceEvenWithoutAModel)
{
    create();
    self()->bindServices(self()->clientServices()); // before Initialise: no model, no call
    ASSERT_EQ(initialise(), S_OK);
    EXPECT_EQ(servicesCalls(EventLog::take()), 0);
}

TEST_F(Component, DisposalOnTheGuiThreadEndsInOrderAfterOneTimerTurn)
{
    ASSERT_NO_FATAL_FAILURE(createTerminated());
    EXPECT_EQ(m_component->Release(), 0u);
    m_component = nullptr;
    // The plug-ins, the model and its factory go at once, in this order ...
    EXPECT_EQ(EventLog::take(), disposalOrder());
    EXPECT_EQ(CAppServer::referenceCount(), m_serverReferences + 1);
    // ... and the component itself on the zero-delay timer.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(CAppServer::referenceCount(), m_serverReferences);
}

TEST_F(Component, TheLastReleaseTerminatesAStillInitialisedComponent)
{
    create();
    ASSERT_EQ(initialise(), S_OK);
    // The host's connection point holds the sink: give it back as a host does at Terminate.
    m_host.point.Unadvise(7);
    release();
    EXPECT_EQ(m_host.count(), 1u);
    EXPECT_EQ(m_output.count(), 1u);
}

TEST_F(Component, ALastReleaseOnAHostThreadWaitsForTheGuiThread)
{
    ASSERT_NO_FATAL_FAILURE(createTerminated());
    std::atomic<bool> returned { false };
    std::atomic<int> remaining { -1 };
    std::thread host([&] {
        remaining = int(m_component->Release());
        returned = true;
    });
    // The release returns only once the GUI thread has finished the disposal.
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return returned.load(); }));
    host.join();
    m_component = nullptr;
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(CAppServer::referenceCount(), m_serverReferences);
    EXPECT_EQ(EventLog::take(), disposalOrder());
}

TEST_F(Component, AHostThreadStopsWaitingForABusyGuiThread)
{
    ASSERT_NO_FATAL_FAILURE(createTerminated());
    // The GUI thread joins the host thread and handles no events meanwhile.
    std::thread host([&] { m_component->Release(); });
    host.join();
    m_component = nullptr;
    EXPECT_TRUE(EventLog::events().isEmpty()) << "nothing was disposed yet";
    // The disposal finishes when the GUI thread comes back to its events.
    EXPECT_TRUE(waitUntilGone());
    EXPECT_EQ(EventLog::take(), disposalOrder());
}

TEST_F(Component, AnOpenModalDialogIsCancelledBeforeTheDisposal)
{
    ASSERT_NO_FATAL_FAILURE(createTerminated());
    QDialog dialog;
    QStringList eventsWhileOpen;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(m_component->Release(), 0u);
        m_component = nullptr;
        eventsWhileOpen = EventLog::events();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(eventsWhileOpen.isEmpty()) << "nothing goes while the dialog runs";
    EXPECT_TRUE(waitUntilGone());
    EXPECT_EQ(EventLog::take(), disposalOrder());
}

} // namespace
