// The model's end and its rebuild with its threads at work: released or rebuilt right after
// local writes, while the change sweep's start or the writes' notifications are posted to the
// GUI thread, while incoming changes arrive on a MIDI thread or while the sweep sends, each
// comes back; and a message on its way through the port proxy holds the model lock, under
// which the component ends the proxy.
#include "ConsoleSysEx.h"
#include "ConsoleTestSupport.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace zt4r::test;

namespace {

// The hang these tests catch is threads waiting for each other: it lasts the sweep's whole join
// bound or for ever. Far below that, and far above what a loaded machine needs.
constexpr int kReturnBoundMs = 3000;

// A port that takes every message; a delay makes the sweep's sends last.
class TestPort : public TMIDIProxyInOut {
public:
    explicit TestPort(int delayMs = 0)
        : m_delayMs(delayMs)
    {
    }
    std::atomic<int> sent { 0 };
    bool outputData(int, const void*) override
    {
        if (m_delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
        ++sent;
        return true;
    }
    QUuid portId(int) override { return {}; }
    LONG selectPorts(const QUuid*, int) override { return 0; }
    void setUserFlag(bool) override { }
    bool userFlag() override { return false; }
    int read(int length, const void*, bool, bool) override { return length; }

private:
    int m_delayMs;
};

// A model made through the factory, released by the test itself.
IMemAPI* newModel()
{
    IUnknown* factory = MemAPI_Factory();
    IMemAPI* api = nullptr;
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&api));
    factory->Release(); // the model keeps the module; the next query makes a new factory
    return api;
}

// The edit of the report: the EQ value 10 of channels 0 to 7.
void writeChannels(IMemAPI* api, int value)
{
    for (short c = 0; c < 8; ++c)
        api->MAPI_setValue(kInputEQ, 10, c, value + c, 2047, 1);
}

// Delivers incoming parameter changes on a thread of its own, as the console's input does,
// until stopped; each starts the change sweep there.
class IncomingChanges {
public:
    explicit IncomingChanges(IMemAPI* api)
        : m_thread([this, api] {
            uint8_t message[ConsoleSysEx::kParameterChangeLength];
            for (int value = 0; !m_stop.load(); ++value) {
                const int n = ConsoleSysEx::buildParameterChange(message, sizeof message, 0,
                    kInputFader, kFader, short(value % 8), value % 1024);
                api->MAPI_readMIDI(message, n, false, false);
                ++delivered;
            }
        })
    {
    }
    // As the component switches its intake off before the model goes.
    void stop()
    {
        m_stop = true;
        m_thread.join();
    }
    std::atomic<int> delivered { 0 };

private:
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

enum class Moment { SweepStartPosted, IncomingOnTheMidiThread, NotificationsPosted, SweepSending };

struct ReleaseCase {
    const char* name;
    Moment moment;
};

class ModelRelease : public ::testing::TestWithParam<ReleaseCase> { };

// Five rounds of: a model, local writes, closing down, the last release (on the GUI thread,
// as the component makes it); each release comes back.
TEST_P(ModelRelease, ComesBackRightAfterLocalWrites)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        IMemAPI* api = newModel();
        ASSERT_NE(api, nullptr);
        TestPort port(GetParam().moment == Moment::SweepSending ? 1 : 0);
        api->MAPI_associate(&port, nullptr, 0, nullptr);
        std::unique_ptr<IncomingChanges> incoming;
        switch (GetParam().moment) {
        case Moment::SweepStartPosted:
            // No sweep yet: the writes leave its start posted to the GUI thread.
            writeChannels(api, round);
            break;
        case Moment::IncomingOnTheMidiThread:
            incoming = std::make_unique<IncomingChanges>(api);
            writeChannels(api, round);
            ASSERT_TRUE(waitUntil([&] { return incoming->delivered.load() > 20; }));
            writeChannels(api, round + 100);
            break;
        case Moment::NotificationsPosted:
            // Suspended notifications post every write's sweep to the GUI thread.
            api->MAPI_suspendNotifications(true);
            writeChannels(api, round);
            api->MAPI_suspendNotifications(false);
            break;
        case Moment::SweepSending:
            // Marks left for the running sweep, which sends them through the slow port.
            api->MAPI_memAPITask(nullptr);
            api->MAPI_suspendNotifications(true);
            for (short c = 0; c < 48; ++c)
                api->MAPI_setValue(kInputFader, kFader, c, 100 + round + c, 2047, 1);
            api->MAPI_suspendNotifications(false);
            api->MAPI_memAPITask(nullptr)->alert();
            ASSERT_TRUE(waitUntil([&] { return port.sent.load() > 0; }));
            writeChannels(api, round);
            break;
        }
        api->MAPI_closingDown(true);
        if (incoming)
            incoming->stop();
        ULONG count = 1;
        returnsWithin("the model's last release", kReturnBoundMs, [&] { count = api->Release(); });
        EXPECT_EQ(count, 0u);
        processEventsFor(5); // what was posted for the model finds it gone
    }
}

const ReleaseCase kReleaseCases[] = {
    { "sweep_start_posted_to_the_gui_thread", Moment::SweepStartPosted },
    { "incoming_changes_on_the_midi_thread", Moment::IncomingOnTheMidiThread },
    { "notifications_posted_to_the_gui_thread", Moment::NotificationsPosted },
    { "sweep_sending_through_a_slow_port", Moment::SweepSending },
};
INSTANTIATE_TEST_SUITE_P(Table, ModelRelease, ::testing::ValuesIn(kReleaseCases),
    [](const auto& info) { return std::string(info.param.name); });

// The rebuild a session reload makes (the session document's load comes with the documents),
// right after an edit: it comes back, and the rebuilt model's next edit reaches the console.
TEST(ModelRebuild, RightAfterAnEditComesBackAndTheSweepStartsAgain)
{
    ModelHolder holder;
    IMemAPI* api = holder.api();
    TestPort port;
    api->MAPI_associate(&port, nullptr, 0, nullptr);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // No sweep since the last rebuild: the edit leaves its start posted to the GUI thread.
        writeChannels(api, round);
        returnsWithin(
            "the model's rebuild", kReturnBoundMs, [&] { holder.model()->rebuildModel(true); });
    }
    const int before = port.sent.load();
    EXPECT_EQ(api->MAPI_setValue(kInputFader, kFader, 3, 700, 2047, 1), 0);
    EXPECT_TRUE(waitUntil([&] { return port.sent.load() > before; }));
    EXPECT_EQ(api->MAPI_getValue(kInputFader, kFader, 3, 0, nullptr), 700);
}

// A port whose send waits until the test lets it go.
class HeldPort : public TestPort {
public:
    bool outputData(int length, const void* data) override
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_inside = true;
        m_changed.notify_all();
        m_changed.wait(hold, [this] { return m_letGo; });
        return TestPort::outputData(length, data);
    }
    void waitInside()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_inside; });
    }
    void letGo()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_letGo = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_inside = false;
    bool m_letGo = false;
};

// The component detaches and ends its port proxy under the model lock: while a message from
// another thread is inside the proxy, that lock is not to be had.
TEST(ConsoleLinkSend, HoldsTheModelLockWhileThePortProxyHasTheMessage)
{
    ModelHolder holder;
    IMemAPI* api = holder.api();
    HeldPort port;
    api->MAPI_associate(&port, nullptr, 0, nullptr);
    std::thread sender([api] {
        const uint8_t message[] = { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0xF7 };
        api->MAPI_writeMIDI(message, int(sizeof message));
    });
    port.waitInside();
    const LONG locked = api->MAPI_tryLock();
    if (locked == S_OK)
        api->MAPI_lock(false);
    port.letGo();
    sender.join();
    EXPECT_NE(locked, S_OK) << "the proxy could be ended while the message is inside it";
    EXPECT_EQ(port.sent.load(), 1);
    ASSERT_EQ(api->MAPI_tryLock(), S_OK);
    api->MAPI_lock(false);
    api->MAPI_associate(nullptr, nullptr, 0, nullptr);
}

} // namespace
