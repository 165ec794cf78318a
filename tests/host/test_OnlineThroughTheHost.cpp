// The console link end to end through the host, headless: the host's MIDI services and the
// virtual console it offers, the component with its event intake and console port proxy, and
// the console model. The link goes online, changes travel both ways without echo, a silent
// console takes it offline, a port that goes and comes back is selected again, and a
// synchronisation through the component's services brings the console's memory.
#include "ConsolePortChoice.h"
#include "HostObject.h"
#include "HostVirtualConsole.h"

#include "CompIMPInitialise.h"
#include "ComponentExports.h"
#include "ComponentIds.h"
#include "TInputOutput.h"

#include "IMemAPI.h"
#include "TestSupport.h"
#include "hostapi/IMPServices.h"
#include "mem_desc_names.h"
#include "winmm/MidiBackend.h"

#include <gtest/gtest.h>

#include <memory>

using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;
using Kind = ConsoleSysEx::Kind;

namespace {

// The console's model name as the virtual console holds it: "-48 " marks a 48-channel frame.
constexpr int32_t kModelName = 0x2D343820;

class OnlineThroughTheHost : public ::testing::Test {
protected:
    const QUuid kInput = HostMIDIPorts::portId(HostVirtualConsole::kPortName, false);
    const QUuid kOutput = HostMIDIPorts::portId(HostVirtualConsole::kPortName, true);

    OnlineThroughTheHost()
    {
        zt4r::winmm::setSystemPortsListed(false);
        m_console = std::make_unique<HostVirtualConsole>();
        m_console->console().setValue(kBackupModelName, kModelName2, 0, kModelName);
        m_host = std::make_unique<HostObject>();
        m_host->midi().checkPorts();
        ConsolePortChoice { kInput, kOutput }.store();

        // As the host creates the component: its class factory, then Initialise on the GUI
        // thread with the host object and its event output.
        IClassFactory* factory = nullptr;
        EXPECT_EQ(DllGetClassObject(CLSID_CompIMPInitialise, IID_IClassFactory,
                      reinterpret_cast<void**>(&factory)),
            S_OK);
        factory->CreateInstance(nullptr, IID_IMPInitialise, reinterpret_cast<void**>(&m_component));
        factory->Release();
        m_component->QueryInterface(IID_IMPEventFilter, reinterpret_cast<void**>(&m_filter));
        uint32_t flags = 0;
        EXPECT_EQ(m_component->Initialise(
                      m_host->unknown(), m_host->eventOutput(), nullptr, nullptr, &flags),
            S_OK);
        m_host->midi().setEventFilter(m_filter);
        m_model = self()->memAPI();
    }
    ~OnlineThroughTheHost() override
    {
        m_host->midi().setEventFilter(nullptr);
        m_component->Terminate();
        m_filter->Release();
        m_component->Release();
        processEventsFor(100); // the disposal's last turns
        m_host.reset();
        m_console.reset();
        zt4r::winmm::setSystemPortsListed(true);
        ConsolePortChoice {}.store();
    }

    CompIMPInitialise* self() const { return static_cast<CompIMPInitialise*>(m_component); }
    zt4r::consolesim::ConsoleSimulator& console() { return m_console->console(); }
    int value(short element, short parameter, short channel) const
    {
        return m_model->MAPI_getValue(element, parameter, channel, 0, nullptr);
    }
    // Online, and the model has its first answers from the console.
    void goOnline()
    {
        ASSERT_TRUE(waitUntil([&] { return m_model->MAPI_online() == 3u; }, 5000));
        ASSERT_TRUE(
            waitUntil([&] { return value(kBackupModelName, kModelName2, 0) == kModelName; }, 5000));
        processEventsFor(200); // the rest of the first answers
    }

    std::unique_ptr<HostVirtualConsole> m_console;
    std::unique_ptr<HostObject> m_host;
    IMPInitialise* m_component = nullptr;
    IMPEventFilter* m_filter = nullptr;
    IMemAPI* m_model = nullptr;
};

} // namespace

TEST_F(OnlineThroughTheHost, KeepAliveTakesTheLinkOnlineAndTheModelAsksForItsParameters)
{
    EXPECT_TRUE(m_host->midi().isOpen(kInput));
    EXPECT_TRUE(m_host->midi().isOpen(kOutput));
    ASSERT_TRUE(waitUntil([&] { return m_model->MAPI_online() == 3u; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return console().receivedCount(Kind::ParameterRequest) > 0; }));
    EXPECT_TRUE(
        waitUntil([&] { return value(kBackupModelName, kModelName2, 0) == kModelName; }, 5000));
    // The host counts a batch once the component has taken it, after the model stored it.
    EXPECT_TRUE(waitUntil([&] { return m_host->midi().deliveredCount() > 1; }));
}

TEST_F(OnlineThroughTheHost, ChangesTravelBothWaysAndNothingIsEchoed)
{
    goOnline();
    console().clearReceived();
    console().sendParameterChange(kScenePluginLink, kLinkNo, 0, 42);
    ASSERT_TRUE(waitUntil([&] { return value(kScenePluginLink, kLinkNo, 0) == 42; }));
    processEventsFor(300);
    EXPECT_EQ(console().receivedCount(Kind::ParameterChange), 0) << "the change came back";

    const int fader = value(kInputFader, kFader, 5) == 700 ? 701 : 700;
    EXPECT_EQ(m_model->MAPI_setValue(kInputFader, kFader, 5, fader, 2047, 1), 0);
    ASSERT_TRUE(waitUntil([&] { return console().value(kInputFader, kFader, 5) == fader; }));
    processEventsFor(300);
    EXPECT_EQ(value(kInputFader, kFader, 5), fader);
    EXPECT_EQ(console().value(kScenePluginLink, kLinkNo, 0), 42);
}

TEST_F(OnlineThroughTheHost, ASilentConsoleTakesTheLinkOfflineAfterTheTimeOut)
{
    goOnline();
    console().setSilent(true);
    processEventsFor(1500);
    EXPECT_EQ(m_model->MAPI_online(), 3u) << "offline before the model's time-out";
    ASSERT_TRUE(waitUntil([&] { return (m_model->MAPI_online() & 2u) == 0; }, 10000));
    EXPECT_EQ(m_model->MAPI_online(), 1u) << "the user still works online";

    console().setSilent(false);
    EXPECT_TRUE(waitUntil([&] { return m_model->MAPI_online() == 3u; }, 5000));
}

TEST_F(OnlineThroughTheHost, APortThatGoesAndComesBackIsSelectedAgain)
{
    goOnline();
    TInputOutput* proxy = self()->proxyAt(0);
    ASSERT_NE(proxy, nullptr);

    m_console.reset(); // the virtual console's ports vanish
    EXPECT_TRUE(m_host->midi().checkPorts());
    EXPECT_FALSE(m_host->midi().isOpen(kInput));
    EXPECT_FALSE(m_host->midi().isOpen(kOutput));
    EXPECT_FALSE(proxy->isOpen(0));
    EXPECT_EQ(proxy->portId(0), kInput) << "the console's ports are still wanted";

    m_console = std::make_unique<HostVirtualConsole>();
    EXPECT_TRUE(m_host->midi().checkPorts());
    EXPECT_TRUE(m_host->midi().isOpen(kInput));
    EXPECT_TRUE(m_host->midi().isOpen(kOutput));
    EXPECT_TRUE(proxy->isOpen(0));
    EXPECT_TRUE(proxy->isOpen(1));

    console().sendParameterChange(kScenePluginLink, kLinkNo, 0, 17);
    EXPECT_TRUE(waitUntil([&] { return value(kScenePluginLink, kLinkNo, 0) == 17; }));
    const int fader = value(kInputFader, kFader, 2) == 300 ? 301 : 300;
    m_model->MAPI_setValue(kInputFader, kFader, 2, fader, 2047, 1);
    EXPECT_TRUE(waitUntil([&] { return console().value(kInputFader, kFader, 2) == fader; }));
}

TEST_F(OnlineThroughTheHost, ASynchronisationFromTheConsoleBringsItsMemory)
{
    goOnline();
    // Held by the console only: nothing tells the model of it but the synchronisation.
    const int fader = value(kInputFader, kFader, 7) == 777 ? 778 : 777;
    console().setValue(kInputFader, kFader, 7, fader);
    ASSERT_NE(value(kInputFader, kFader, 7), fader);

    IMPServices* services = nullptr;
    ASSERT_EQ(
        m_component->QueryInterface(IID_IMPServices, reinterpret_cast<void**>(&services)), S_OK);
    EXPECT_EQ(services->TotalRecall(false, nullptr, 0), S_OK);
    services->Release();
    EXPECT_EQ(value(kInputFader, kFader, 7), fader);
    EXPECT_EQ(console().value(kInputFader, kFader, 7), fader);
}
