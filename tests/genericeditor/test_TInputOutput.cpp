// The console port proxy over the host's MIDI services: the port lists and maps, selecting and
// re-selecting ports through the host's connection service, the records it sends, what it
// hands the model, and the host's port-change notification.
#include "MIDIHostDouble.h"

#include "CompIMPNotificationSink.h"
#include "ComponentIds.h"

#include "TestSupport.h"
#include "hostapi/MPMSG.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Checks the port proxy from three sides: the calls it makes to the host's connection service, the
// records it puts on the event output and the bytes it gives the model. The host double logs
// connection calls, and takeCalls() returns the log and empties it, so a test that calls it first
// sees only what it causes itself. In the arrays and index arguments 0 is the input port and 1 the
// output port. PortProxy initialises the component in SetUp; the last two tests use
// ComponentOnHost directly because they must withdraw a host service before initialise().
const QUuid kKeyboardId("{11111111-0000-4000-8000-000000000001}");
const QUuid kSpareOutId("{22222222-0000-4000-8000-000000000002}");
// Kept out of the host's lists, to stand for a port that is selected but not there.
const QUuid kUnlistedId("{33333333-0000-4000-8000-000000000003}");

class PortProxy : public ComponentOnHost {
protected:
    void SetUp() override
    {
        // Added before initialise(), so the proxy knows this port without a refresh.
        m_host.outputs.push_back({ 6, kSpareOutId, "Spare Out" });
        initialise();
    }
    ConnectCall call(int action, const QUuid& port) const
    {
        // Only the action and the port differ between the expected calls. The rest must match each
        // time, so comparing logs also checks that the proxy names the component's class id and
        // pointer.
        return { action, port, true, guidToQUuid(CLSID_CompIMPInitialise),
            static_cast<IMPInitialise*>(m_component), -1 };
    }
    void select(const QUuid& input, const QUuid& output)
    {
        const QUuid ports[2] = { input, output };
        // 0 is expected even when the host refuses to open a port; the refusal shows only in
        // isOpen().
        EXPECT_EQ(proxy()->selectPorts(ports, 0), 0);
    }
    HRESULT notifyPortsChanged()
    {
        // Takes the same way in as a host, through QueryInterface, and can run on either thread.
        // The message is a local, gone when this returns, so work done later cannot rely on it.
        void* sink = nullptr;
        m_component->QueryInterface(IID_IMPNotificationSink, &sink);
        tagMPMSG message { GUID_MPPortsChanged };
        const HRESULT result = static_cast<IMPNotificationSink*>(sink)->OnNotify(&message);
        static_cast<IMPNotificationSink*>(sink)->Release();
        return result;
    }
};

} // namespace

TEST_F(PortProxy, InitialiseOpensThePortsOfPreferences8And9)
{
    // The order is part of the check: output first, then input.
    EXPECT_EQ(m_host.takeCalls(),
        (std::vector<ConnectCall> { call(MPPortOpen, kOutputId), call(MPPortOpen, kInputId) }));
    EXPECT_EQ(proxy()->portId(0), kInputId);
    EXPECT_EQ(proxy()->portId(1), kOutputId);
    EXPECT_EQ(proxy()->inputPortNumber(), 3u);
    EXPECT_EQ(proxy()->outputPortNumber(), 4u);
    EXPECT_TRUE(proxy()->isOpen(0));
    EXPECT_TRUE(proxy()->isOpen(1));
}

TEST_F(PortProxy, PortMapsNamesAndIdentities)
{
    TInputOutput* io = proxy();
    EXPECT_EQ(io->numberOfPlugs(false), 2);
    EXPECT_EQ(io->numberOfPlugs(true), 2);
    EXPECT_EQ(io->plugs(false).value(kInputId), QStringLiteral("3;Console In"));
    EXPECT_EQ(io->portName(kKeyboardId), QStringLiteral("1;Keyboard"));
    EXPECT_EQ(io->portName(kSpareOutId), QStringLiteral("6;Spare Out"));
    EXPECT_EQ(io->portName(kUnlistedId), QStringLiteral("<unknown port name>"));
    // A port is found by its full "number;name" text and only in the right direction. The same
    // text looked up as an output, or the name without its number, gives a null id.
    EXPECT_EQ(io->portIdentity(QStringLiteral("3;Console In"), false), kInputId);
    EXPECT_TRUE(io->portIdentity(QStringLiteral("3;Console In"), true).isNull());
    EXPECT_TRUE(io->portIdentity(QStringLiteral("Console In"), false).isNull());
    EXPECT_EQ(io->portIdentity(QStringLiteral("4;Console Out"), true), kOutputId);
    // Only 0 and 1 are ports; an index on either side gives a null id instead of failing.
    EXPECT_TRUE(io->portId(-1).isNull());
    EXPECT_TRUE(io->portId(2).isNull());
    EXPECT_FALSE(io->userFlag());
    io->setUserFlag(true);
    EXPECT_TRUE(io->userFlag());
}

// Each step starts from the state the one before it left, so the order matters. A new listed id is
// a change while a port is open but an open while none is, and the refused open near the end
// follows a closed port for that reason.
TEST_F(PortProxy, SelectingOpensChangesAndClosesThroughTheHost)
{
    m_host.takeCalls();
    select(kInputId, kOutputId); // the same ids again: nothing
    EXPECT_TRUE(m_host.takeCalls().empty());

    select(kInputId, kSpareOutId); // another listed port while open: change, no close
    EXPECT_EQ(m_host.takeCalls(), (std::vector<ConnectCall> { call(MPPortChange, kSpareOutId) }));
    EXPECT_EQ(proxy()->outputPortNumber(), 6u);

    select(kInputId, QUuid()); // a null id while open: the previous port closes
    EXPECT_EQ(m_host.takeCalls(), (std::vector<ConnectCall> { call(MPPortClose, kSpareOutId) }));
    EXPECT_FALSE(proxy()->isOpen(1));
    EXPECT_EQ(proxy()->outputPortNumber(), 0u);

    select(kInputId, kUnlistedId); // closed and not listed: nothing, the id is kept
    EXPECT_TRUE(m_host.takeCalls().empty());
    EXPECT_EQ(proxy()->portId(1), kUnlistedId);

    m_host.openResult = E_FAIL; // the host refuses to open
    select(kInputId, kOutputId);
    EXPECT_EQ(m_host.takeCalls(), (std::vector<ConnectCall> { call(MPPortOpen, kOutputId) }));
    EXPECT_FALSE(proxy()->isOpen(1));
    // A refused open keeps the id and the number. That lets the next select of the same id try
    // again, whereas the same id on an open port does nothing.
    EXPECT_EQ(proxy()->outputPortNumber(), 4u);
    EXPECT_EQ(proxy()->portId(1), kOutputId);

    m_host.openResult = 1; // positive results open too
    select(kInputId, kOutputId);
    EXPECT_TRUE(proxy()->isOpen(1));
}

TEST_F(PortProxy, SendsASysExAsOneRecordWithoutItsF0)
{
    const uint8_t message[10] = { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x02, 0x03, 0x04, 0xF7 };
    ASSERT_TRUE(proxy()->outputData(10, message));
    // The message goes out twice so that the running numbers of two records can be compared.
    ASSERT_TRUE(proxy()->outputData(10, message));
    const std::vector<SentRecord> sent = m_output.sent();
    ASSERT_EQ(sent.size(), 2u);
    const MPEventRecord& record = sent[0].record;
    EXPECT_EQ(MPEventKind(record), kMPEventKindMIDI);
    EXPECT_EQ(record.port, 4u);
    EXPECT_EQ(record.one, 1u);
    EXPECT_EQ(record.length, 9u);
    // The pointer and the running number are read by value: their fields are not aligned.
    const uint8_t* data = record.data;
    // The record points into the caller's buffer just past the F0, so the length is 10 - 1 = 9.
    // Nothing is copied, and the buffer must stay valid while the record is being sent.
    EXPECT_EQ(data, message + 1);
    EXPECT_EQ(sent[0].data, QByteArray(reinterpret_cast<const char*>(message + 1), 9));
    // The fields are joined with OR, so the result is 0 only if each of them is 0.
    EXPECT_EQ(record.reserved4 | record.reserved8 | record.reserved16 | record.reserved20
            | record.reserved36,
        0u);
    const quint64 first = record.number;
    const quint64 second = sent[1].record.number;
    EXPECT_EQ(second, first + 1);

    // Anything but SysEx is accepted and not sent.
    const uint8_t note[3] = { 0x90, 0x40, 0x7F };
    EXPECT_TRUE(proxy()->outputData(3, note));
    EXPECT_EQ(m_output.sent().size(), 2u);

    m_output.result = E_FAIL;
    EXPECT_FALSE(proxy()->outputData(10, message));
}

TEST_F(PortProxy, SendsNothingWithoutAnOutputPort)
{
    const uint8_t message[4] = { 0xF0, 0x43, 0x10, 0xF7 };
    proxy()->refreshPorts(); // the numbers are gone until the next select
    EXPECT_FALSE(proxy()->outputData(4, message));
    // The ids are unchanged, yet selecting them again is what brings the port numbers back.
    select(kInputId, kOutputId);
    EXPECT_TRUE(proxy()->outputData(4, message));
    select(kInputId, QUuid());
    EXPECT_FALSE(proxy()->outputData(4, message));
    EXPECT_FALSE(proxy()->outputData(0, message));
    EXPECT_EQ(m_output.sent().size(), 1u);
}

TEST_F(PortProxy, ReadHandsTheBytesToTheModel)
{
    std::vector<std::pair<QByteArray, bool>> reads;
    model()->onRead = [&](const void* data, int length, bool afterStatus, bool) {
        reads.emplace_back(QByteArray(static_cast<const char*>(data), length), afterStatus);
        // Refuses exactly the two-byte read. The proxy answers with the length for an accepted
        // read and with 0 for a refused one.
        return length == 2 ? E_FAIL : S_OK;
    };
    EXPECT_EQ(proxy()->read(3, "\x43\x10\xF7", true, false), 3);
    EXPECT_EQ(proxy()->read(2, "\x43\xF7", true, false), 0); // refused by the model
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0], std::make_pair(QByteArray("\x43\x10\xF7"), true));
    // The callback refers to the local vector, so it is removed before that vector goes away.
    model()->onRead = nullptr;

    // A second proxy that was never given a model takes no bytes and answers 0.
    TInputOutput unbound(m_component, &m_output, 1);
    EXPECT_EQ(unbound.read(3, "\x43\x10\xF7", true, false), 0);
}

TEST_F(PortProxy, APortThatGoesIsClosedAndOpenedWhenItComesBack)
{
    m_host.takeCalls();
    // Copied, because erase() destroys the element and the port comes back later with the same id.
    const auto console = m_host.outputs[0];
    m_host.outputs.erase(m_host.outputs.begin());
    EXPECT_EQ(notifyPortsChanged(), S_OK); // on the GUI thread: at once
    EXPECT_EQ(m_host.takeCalls(), (std::vector<ConnectCall> { call(MPPortClose, kOutputId) }));
    EXPECT_FALSE(proxy()->isOpen(1));
    EXPECT_EQ(proxy()->portId(1), kOutputId); // still wanted
    EXPECT_TRUE(proxy()->isOpen(0));

    // Back with another number, reported from a host thread.
    m_host.outputs.push_back({ 8, console.id, console.name });
    HRESULT fromHostThread = S_OK;
    // The GUI thread is blocked in join(), so the notification must return without waiting for it.
    // S_FALSE tells that the work is still to come, and it runs while waitUntil handles events.
    // The port is recognised by its id, since its number has changed from 4 to 8.
    std::thread([&] { fromHostThread = notifyPortsChanged(); }).join();
    EXPECT_EQ(fromHostThread, S_FALSE);
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return proxy()->isOpen(1); }, 3000));
    EXPECT_EQ(m_host.takeCalls(), (std::vector<ConnectCall> { call(MPPortOpen, kOutputId) }));
    EXPECT_EQ(proxy()->outputPortNumber(), 8u);
}

TEST_F(PortProxy, OtherNotificationsGoToTheModel)
{
    void* sink = nullptr;
    m_component->QueryInterface(IID_IMPNotificationSink, &sink);
    tagMPMSG other { { 0x1234, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 1 } } };
    // Neither an unfamiliar message nor a null one may touch the ports, which the call log at the
    // end confirms.
    EXPECT_EQ(static_cast<IMPNotificationSink*>(sink)->OnNotify(&other), S_FALSE);
    EXPECT_EQ(static_cast<IMPNotificationSink*>(sink)->OnNotify(nullptr), S_FALSE);
    static_cast<IMPNotificationSink*>(sink)->Release();
    EXPECT_TRUE(m_host.takeCalls().size() == 2u); // only Initialise's opens
}

TEST_F(PortProxy, TerminateClosesOutputThenInput)
{
    m_host.takeCalls();
    m_component->Terminate();
    // Closing follows the same order as opening, output before input.
    EXPECT_EQ(m_host.takeCalls(),
        (std::vector<ConnectCall> { call(MPPortClose, kOutputId), call(MPPortClose, kInputId) }));
}

TEST_F(ComponentOnHost, WithoutAPortListNoPortIsFound)
{
    // Must be set before initialise(), which is when the proxy first looks for the host's ports.
    m_host.offersPortList = false;
    initialise();
    EXPECT_EQ(proxy()->numberOfPlugs(false), 0);
    EXPECT_EQ(proxy()->numberOfPlugs(true), 0);
    EXPECT_FALSE(proxy()->isOpen(0));
    // The wanted id is kept although no port could be found for it, and the host is never asked to
    // open it.
    EXPECT_EQ(proxy()->portId(1), kOutputId);
    EXPECT_TRUE(m_host.calls.empty());
    const uint8_t message[4] = { 0xF0, 0x43, 0x10, 0xF7 };
    EXPECT_FALSE(proxy()->outputData(4, message));
}

TEST_F(ComponentOnHost, WithoutAConnectionServiceSelectionsFollowTheList)
{
    m_host.offersConnection = false;
    initialise();
    EXPECT_TRUE(m_host.calls.empty());
    // With no service to ask, a port counts as open simply because it is in the list. Selecting an
    // id that is not listed therefore closes it and sets its number to 0.
    EXPECT_TRUE(proxy()->isOpen(0));
    EXPECT_EQ(proxy()->inputPortNumber(), 3u);
    const QUuid ports[2] = { kUnlistedId, kOutputId };
    proxy()->selectPorts(ports, 0);
    EXPECT_FALSE(proxy()->isOpen(0));
    EXPECT_EQ(proxy()->inputPortNumber(), 0u);
    EXPECT_TRUE(m_host.calls.empty());
}
