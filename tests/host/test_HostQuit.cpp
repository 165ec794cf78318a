// The host quits right after a burst of edits: the component made, initialised on the host's
// MIDI services with the virtual console, edited through its console model as a window edits
// it, then ended in the host's order; the quit comes back, round after round, also while the
// console's changes arrive on the MIDI threads.
#include "ConsolePortChoice.h"
#include "HostObject.h"
#include "HostVirtualConsole.h"

#include "CompIMPInitialise.h"
#include "ComponentExports.h"
#include "ComponentIds.h"

#include "IMemAPI.h"
#include "TestSupport.h"
#include "mem_desc_names.h"
#include "winmm/MidiBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using zt4r::test::processEventsFor;

namespace {

// The hang caught here is threads waiting for each other at the end of the model: it lasts the
// sweep's join bound or for ever. Far below that, and far above what a loaded machine needs.
constexpr int kQuitBoundMs = 3000;

// The console keeps changing a value from a thread of its own until stopped.
class ConsoleChanges {
public:
    explicit ConsoleChanges(zt4r::consolesim::ConsoleSimulator& console)
        : m_thread([this, &console] {
            for (int value = 0; !m_stop.load(); ++value) {
                console.sendParameterChange(kScenePluginLink, kLinkNo, 0, value % 100);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        })
    {
    }
    ~ConsoleChanges()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

struct QuitCase {
    const char* name;
    bool consoleChanging;
};

class HostQuit : public ::testing::TestWithParam<QuitCase> {
protected:
    HostQuit()
    {
        zt4r::winmm::setSystemPortsListed(false);
        m_console = std::make_unique<HostVirtualConsole>();
        m_host = std::make_unique<HostObject>();
        m_host->midi().checkPorts();
        ConsolePortChoice { HostMIDIPorts::portId(HostVirtualConsole::kPortName, false),
            HostMIDIPorts::portId(HostVirtualConsole::kPortName, true) }
            .store();
    }
    ~HostQuit() override
    {
        processEventsFor(50); // the disposals' last turns
        m_host.reset();
        m_console.reset();
        zt4r::winmm::setSystemPortsListed(true);
        ConsolePortChoice {}.store();
    }

    // As the host starts the component: its class factory, then Initialise on the GUI thread
    // with the host object and its event output; incoming MIDI goes to the component.
    void start()
    {
        IClassFactory* factory = nullptr;
        ASSERT_EQ(DllGetClassObject(CLSID_CompIMPInitialise, IID_IClassFactory,
                      reinterpret_cast<void**>(&factory)),
            S_OK);
        factory->CreateInstance(nullptr, IID_IMPInitialise, reinterpret_cast<void**>(&m_component));
        factory->Release();
        ASSERT_NE(m_component, nullptr);
        m_component->QueryInterface(IID_IMPEventFilter, reinterpret_cast<void**>(&m_filter));
        uint32_t flags = 0;
        ASSERT_EQ(m_component->Initialise(
                      m_host->unknown(), m_host->eventOutput(), nullptr, nullptr, &flags),
            S_OK);
        m_host->midi().setEventFilter(m_filter);
    }

    // As a window edits: on the GUI thread, through the component's console model.
    void editBurst(int round)
    {
        IMemAPI* model = static_cast<CompIMPInitialise*>(m_component)->memAPI();
        ASSERT_NE(model, nullptr);
        for (int i = 0; i < 400; ++i)
            model->MAPI_setValue(kInputEQ, 10, short(i % 8), (round * 400 + i) % 100, 2047, 1);
    }

    // As the host quits: the intake off, Terminate, then every interface released, the
    // component's last, whose disposal releases the console model on the GUI thread.
    void quit()
    {
        zt4r::test::returnsWithin("the host's quit", kQuitBoundMs, [this] {
            m_host->midi().setEventFilter(nullptr);
            m_component->Terminate();
            m_filter->Release();
            m_filter = nullptr;
            m_component->Release();
            m_component = nullptr;
        });
    }

    std::unique_ptr<HostVirtualConsole> m_console;
    std::unique_ptr<HostObject> m_host;
    IMPInitialise* m_component = nullptr;
    IMPEventFilter* m_filter = nullptr;
};

TEST_P(HostQuit, RightAfterABurstOfEdits)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        start();
        std::unique_ptr<ConsoleChanges> changes;
        if (GetParam().consoleChanging) {
            changes = std::make_unique<ConsoleChanges>(m_console->console());
            processEventsFor(20); // the link comes up and the console's changes flow in
        }
        editBurst(round);
        quit();
        changes.reset();
        processEventsFor(20);
        EXPECT_EQ(m_host->notificationPoint().sinkCount(), 0);
        EXPECT_EQ(m_host->borrowed(), 0u);
    }
}

const QuitCase kQuitCases[] = {
    { "edits_only", false },
    { "while_the_console_sends_changes", true },
};
INSTANTIATE_TEST_SUITE_P(Table, HostQuit, ::testing::ValuesIn(kQuitCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
