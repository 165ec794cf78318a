// The host's MIDI services behind its host object: the port lists, the connections that open
// ports for a client, the delivery of incoming messages to the component's event filter on a
// thread of the host, and the sending of the component's event records.
#pragma once

#include "HostMIDIPorts.h"

#include "hostapi/IMPEventFilter.h"
#include "hostapi/MPEventRecord.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct MPPortList;

class HostMIDI : public QObject {
    Q_OBJECT
public:
    static constexpr int kWatchIntervalMs = 1000;

    explicit HostMIDI(QObject* parent = nullptr);
    // Closes every port, stops the delivery thread and frees what it still held.
    ~HostMIDI() override;

    // IMPPortList::listPorts: one direction's ports in task-allocated memory.
    HRESULT listPorts(bool output, MPPortList* out);
    // IMPPortConnection::connectPort for a client's slot: open (1) or change (3) to the port,
    // which tells the direction, or close (0) the port. E_FAIL when the port is not there or
    // does not open.
    HRESULT connectPort(int action, const GUID* port, IUnknown* client, int slot);
    // IMPEventOutput::sendEvents: each MIDI byte message record goes, with its F0 put back, to
    // the open output of its port number. 0 when every record was sent.
    HRESULT sendEvents(MPEventRecord* records, unsigned count);

    // The component's event filter, not counted; null stops delivery and returns once a
    // delivery under way has ended. Messages nobody takes are freed.
    void setEventFilter(IMPEventFilter* filter);

    // Reads the device lists again; when they changed, renumbers the open ports and emits
    // portsChanged. Runs every interval once watching.
    bool checkPorts();
    void startWatching(int intervalMs = kWatchIntervalMs);

    QList<HostMIDIPort> ports(bool output);
    // Whether a client has the port open.
    bool isOpen(const QUuid& port);
    // Messages handed to the event filter so far.
    int deliveredCount() const { return m_delivered.load(); }

signals:
    // The set of ports changed; on the thread that noticed it, or posted when noticed inside a
    // call of the component.
    void portsChanged();

private:
    struct Connection;

    bool refreshLocked();
    Connection* connectionLocked(IUnknown* client, int slot, bool create);
    void dropIfIdleLocked(Connection* connection);
    void closeLocked(Connection& connection);
    void receive(Connection& connection, const uint8_t* data, int length);
    void deliveryLoop();

    std::mutex m_lock; // ports and connections
    HostMIDIPorts m_ports;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QTimer m_watch;

    std::mutex m_queueLock;
    std::condition_variable m_queued;
    std::vector<MPEventRecord> m_queue; // owned payloads, waiting for the delivery thread
    bool m_stopping = false;
    std::atomic<quint64> m_messageNumber { 0 };

    std::mutex m_filterLock; // held while a delivery runs
    IMPEventFilter* m_filter = nullptr;
    std::atomic<int> m_delivered { 0 };
    std::thread m_delivery;
};
