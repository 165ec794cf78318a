// The host's MIDI services as the console port proxy and the event intake tests need them: a
// host object with port lists and port connections, an event output that records what it is
// sent, a host event queue, and a component initialised on such a host.
#pragma once

#include "HostDouble.h"

#include "CompIMPEventFilter.h"
#include "CompIMPInitialise.h"
#include "ModelDouble.h"
#include "TInputOutput.h"

#include "hostapi/IMPEventQueue.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

struct HostPortDouble {
    uint32_t number;
    QUuid id;
    QString name;
};

struct ConnectCall {
    int action;
    QUuid port;
    bool labelNull;
    QUuid clientClass;
    IUnknown* client;
    int slot;
    bool operator==(const ConnectCall&) const = default;
};

// The component tests' host object with port lists of its own and a port connection service.
class MIDIHostDouble : public HostObjectDouble, public IMPPortConnection {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return HostObjectDouble::AddRef(); }
    ULONG Release() override { return HostObjectDouble::Release(); }
    HRESULT listPorts(BOOL output, MPPortList* out) override;
    HRESULT connectPort(int action, const GUID* port, OLECHAR* label, const CLSID* clientClass,
        IUnknown* client, int slot) override;

    std::vector<ConnectCall> takeCalls() { return std::exchange(calls, {}); }

    std::vector<HostPortDouble> inputs;
    std::vector<HostPortDouble> outputs;
    bool offersPortList = true;
    bool offersConnection = true;
    HRESULT openResult = 0;
    std::vector<ConnectCall> calls;
};

// A record as the output received it: its fields and a copy of its data.
struct SentRecord {
    MPEventRecord record;
    QByteArray data;
};

class EventOutputRecorder : public TestUnknown<IMPEventOutput> {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT sendEvents(MPEventRecord* records, unsigned count) override;
    std::vector<SentRecord> sent() const;

    HRESULT result = 0;

private:
    mutable std::mutex m_lock;
    std::vector<SentRecord> m_sent;
};

// The host's queue of one delivery: hands its records out in order.
class EventQueueDouble : public TestUnknown<IMPEventQueue> {
public:
    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT firstEvent(
        unsigned* count, MPEventRecord* record, void** position, unsigned kindMask) override;
    HRESULT nextEvent(
        unsigned* count, MPEventRecord* record, void** position, unsigned kindMask) override;

    std::vector<MPEventRecord> records;
    size_t handedOut = 0;
    unsigned lastMask = 0;
};

// A MIDI byte message record whose payload (bytes, without F0) comes from the task allocator
// and belongs to the receiver.
MPEventRecord ownedRecord(uint32_t port, const QByteArray& bytes);

// The host's context record with the bit that lets the component take events.
struct HostContext {
    uint8_t bytes[32] = {};
    explicit HostContext(bool takeEvents = true)
    {
        bytes[kMPContextFlagsOffset] = takeEvents ? kMPContextTakeEvents : 0;
    }
};

// A component with the model double, initialised on a MIDIHostDouble with one console input
// (port 3) and output (port 4) whose ids preferences 8 and 9 name.
class ComponentOnHost : public ::testing::Test {
protected:
    static inline const QUuid kInputId { "{6f1e0c3a-1b2c-4d5e-8f90-a1b2c3d4e5f6}" };
    static inline const QUuid kOutputId { "{7a2e0c3a-1b2c-4d5e-8f90-a1b2c3d4e5f7}" };

    ComponentOnHost();
    ~ComponentOnHost() override;

    // Writes the console link's port ids into the settings the component reads.
    static void writePortPreferences(const QUuid& input, const QUuid& output);
    void initialise();

    TInputOutput* proxy() const { return m_component->proxyAt(0); }
    CompIMPEventFilter* filter() const { return m_filter; }
    ModelDouble* model() const;

    MIDIHostDouble m_host;
    EventOutputRecorder m_output;
    CompIMPInitialise* m_component = nullptr;
    CompIMPEventFilter* m_filter = nullptr;
};
