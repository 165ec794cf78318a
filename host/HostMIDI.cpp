/*
 * Joins MIDI transports to the component's event interface in both directions. Incoming SysEx is
 * copied and queued by receive on a transport's thread, then handed to the event filter by the
 * delivery thread; outgoing events are rebuilt as whole messages in sendEvents and passed to a
 * transport on the caller's thread. Three locks divide the state: m_lock covers ports and
 * connections, m_queueLock the queue and the stop flag, m_filterLock the filter for the length of
 * a delivery. Functions whose names end in Locked expect m_lock to be held.
 */
#include "HostMIDI.h"

#include "HostLog.h"

#include "MPPortList.h"
#include "TMIDITransport.h"

#include "hostapi/IMPEventQueue.h"
#include "hostapi/IMPPortConnection.h"
#include "win/objbase.h"

#include <QByteArray>

#include <cstring>

namespace {

using Lock = std::lock_guard<std::mutex>;

// The context record handed with every delivery: the component takes events while bit 0x40 of
// its byte 24 is set.
struct DeliveryContext {
    uint8_t bytes[32] = {};
    DeliveryContext() { bytes[kMPContextFlagsOffset] = kMPContextTakeEvents; }
};

// One delivery's records as the host's event queue hands them out, in order. A record's
// payload belongs to the component from the moment it is handed out.
class DeliveryQueue final : public IMPEventQueue {
public:
    // Only a reference to the batch is kept, so the vector must outlive this queue and keep its
    // size.
    explicit DeliveryQueue(const std::vector<MPEventRecord>& records)
        : m_records(records)
        , m_handed(records.size(), false)
    {
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The queue is a local variable of deliveryLoop, so the counts are constants and Release
    // destroys nothing. The pointer must not be kept after ProcessEvents returns.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE firstEvent(
        unsigned* count, MPEventRecord* record, void** position, unsigned mask) override
    {
        if (!count || !record || !position)
            return E_POINTER;
        // Starts again at the first record, so a second pass with another mask can reach kinds
        // that the first one skipped.
        m_next = 0;
        return handOut(count, record, position, mask);
    }
    HRESULT STDMETHODCALLTYPE nextEvent(
        unsigned* count, MPEventRecord* record, void** position, unsigned mask) override
    {
        if (!count || !record || !position)
            return E_POINTER;
        return handOut(count, record, position, mask);
    }
    bool handed(size_t index) const { return m_handed[index]; }

private:
    // The position is the next record's index + 1; null after the last.
    HRESULT handOut(unsigned* count, MPEventRecord* record, void** position, unsigned mask)
    {
        *count = 0;
        // Take three records, the second of a kind outside the mask. The first call hands out
        // index 0 and gives position 2; the next skips index 1, hands out index 2 and gives a null
        // position.
        while (m_next < m_records.size()) {
            const size_t index = m_next++;
            // Every bit of the kind has to be in the mask, not just one of them.
            if (MPEventKind(m_records[index]) & ~mask)
                continue; // a kind the caller did not ask for stays with the host
            *record = m_records[index];
            m_handed[index] = true;
            *count = 1;
            break;
        }
        *position = m_next < m_records.size() ? reinterpret_cast<void*>(m_next + 1) : nullptr;
        // A count of 0 can follow a non-null position, namely when the records left are all of
        // kinds not asked for.
        return S_OK;
    }

    const std::vector<MPEventRecord>& m_records;
    std::vector<bool> m_handed;
    size_t m_next = 0;
};

} // namespace

// A client's slot: one transport with at most one input and one output open.
struct HostMIDI::Connection final : TMIDIReaderRefConInterface {
    Connection(HostMIDI* host, IUnknown* client, int slot, TMIDITransport* transport)
        : host(host)
        , client(client)
        , slot(slot)
        , transport(transport)
    {
    }
    // The transport's pusher thread hands over whole messages, SysEx from F0 through F7.
    int read(int length, const void* data, bool, bool) override
    {
        host->receive(*this, static_cast<const uint8_t*>(data), length);
        // The whole length is reported as taken even when receive drops the message.
        return length;
    }

    HostMIDI* host;
    IUnknown* client; // not counted: only compared
    int slot;
    TMIDITransport* transport; // one reference
    QUuid inputId;
    QUuid outputId;
    // The ids tell what was opened, the numbers where it is now. A port that vanishes keeps its id
    // with the number 0 and gets a number again once refreshLocked finds it. The numbers are
    // atomic because receive reads them without m_lock.
    std::atomic<uint32_t> inputNumber { 0 };
    std::atomic<uint32_t> outputNumber { 0 };
};

HostMIDI::HostMIDI(QObject* parent)
    : QObject(parent)
{
    m_ports.refresh();
    connect(&m_watch, &QTimer::timeout, this, [this] { checkPorts(); });
    m_delivery = std::thread([this] { deliveryLoop(); });
}

HostMIDI::~HostMIDI()
{
    // The order matters: closing the connections ends the supply of messages, then the delivery
    // thread is stopped and joined, and only after that can the queue be freed without its lock.
    m_watch.stop();
    {
        Lock lock(m_lock);
        for (std::unique_ptr<Connection>& connection : m_connections)
            closeLocked(*connection);
        m_connections.clear();
    }
    {
        Lock lock(m_queueLock);
        // Set under the queue's lock, so that the delivery thread cannot miss it between testing
        // its condition and going to sleep.
        m_stopping = true;
    }
    m_queued.notify_all();
    m_delivery.join();
    for (MPEventRecord& record : m_queue)
        CoTaskMemFree(const_cast<uint8_t*>(record.data));
}

bool HostMIDI::refreshLocked()
{
    if (!m_ports.refresh())
        return false;
    for (std::unique_ptr<Connection>& connection : m_connections) {
        const HostMIDIPort* input = m_ports.find(connection->inputId);
        const HostMIDIPort* output = m_ports.find(connection->outputId);
        connection->inputNumber.store(input ? input->number : 0);
        connection->outputNumber.store(output ? output->number : 0);
    }
    qCDebug(lcHost) << "MIDI ports changed";
    return true;
}

bool HostMIDI::checkPorts()
{
    bool changed;
    {
        Lock lock(m_lock);
        changed = refreshLocked();
    }
    // Emitted with m_lock free, since a directly connected slot that calls ports or isOpen would
    // otherwise block on a mutex its own thread holds.
    if (changed)
        emit portsChanged();
    return changed;
}

void HostMIDI::startWatching(int intervalMs)
{
    m_watch.start(intervalMs);
}

QList<HostMIDIPort> HostMIDI::ports(bool output)
{
    Lock lock(m_lock);
    return m_ports.ports(output);
}

bool HostMIDI::isOpen(const QUuid& port)
{
    Lock lock(m_lock);
    // The comparison goes by id, so a port that was opened and has since vanished still counts as
    // open.
    for (const std::unique_ptr<Connection>& connection : m_connections) {
        if (connection->inputId == port || connection->outputId == port)
            return true;
    }
    return false;
}

HRESULT HostMIDI::listPorts(bool output, MPPortList* out)
{
    if (!out)
        return E_POINTER;
    out->count = 0;
    out->entries = nullptr;
    bool changed;
    {
        Lock lock(m_lock);
        changed = refreshLocked();
        TMIDITransport::MIDIPorts(&m_ports, output, out);
    }
    // The caller is reading the ports now; it hears of the change once its call has ended.
    if (changed)
        QMetaObject::invokeMethod(this, &HostMIDI::portsChanged, Qt::QueuedConnection);
    return S_OK;
}

// Client and slot together identify a connection. The result is null when there is none and create
// is false, or when the transport is not valid.
HostMIDI::Connection* HostMIDI::connectionLocked(IUnknown* client, int slot, bool create)
{
    for (std::unique_ptr<Connection>& connection : m_connections) {
        if (connection->client == client && connection->slot == slot)
            return connection.get();
    }
    if (!create)
        return nullptr;
    TMIDITransport& transport = MIDITransportInstance(&m_ports);
    if (!transport.valid())
        return nullptr;
    m_connections.push_back(std::make_unique<Connection>(this, client, slot, &transport));
    Connection* connection = m_connections.back().get();
    // The observer is the connection itself; being held by unique_ptr, it keeps its address when
    // the vector grows.
    transport.registerMIDIobserver(connection);
    return connection;
}

void HostMIDI::closeLocked(Connection& connection)
{
    // Closing the input ends the transport's pusher, so the connection is not read again.
    connection.transport->closeInput();
    connection.transport->closeOutput();
    connection.transport->Release();
    connection.transport = nullptr;
}

// Removes the connection once neither direction has an id. The pointer may dangle afterwards, so
// callers must not use it again.
void HostMIDI::dropIfIdleLocked(Connection* connection)
{
    if (!connection->inputId.isNull() || !connection->outputId.isNull())
        return;
    closeLocked(*connection);
    std::erase_if(m_connections,
        [connection](const std::unique_ptr<Connection>& c) { return c.get() == connection; });
}

// The port's id decides the direction; action only tells closing from opening, and MPPortChange is
// handled just like MPPortOpen.
HRESULT HostMIDI::connectPort(int action, const GUID* port, IUnknown* client, int slot)
{
    if (!port)
        return E_POINTER;
    const QUuid id = guidToQUuid(*port);
    HRESULT result = S_OK;
    bool changed;
    {
        Lock lock(m_lock);
        // Transports open by number, not by id, so the numbers have to be current before the
        // lookup.
        changed = refreshLocked();
        switch (action) {
        case MPPortClose: {
            Connection* connection = connectionLocked(client, slot, false);
            result = S_FALSE; // nothing of this client had the port open
            if (connection && connection->inputId == id) {
                connection->transport->closeInput();
                connection->inputId = QUuid();
                connection->inputNumber.store(0);
                result = S_OK;
            }
            if (connection && connection->outputId == id) {
                connection->transport->closeOutput();
                connection->outputId = QUuid();
                connection->outputNumber.store(0);
                result = S_OK;
            }
            if (connection)
                dropIfIdleLocked(connection);
            break;
        }
        case MPPortOpen:
        case MPPortChange: {
            bool output = false;
            const HostMIDIPort* found = m_ports.find(id, &output);
            // Closing needs no such lookup, so a port that has vanished can still be closed, but
            // only a present one can be opened.
            if (!found) {
                result = E_FAIL;
                break;
            }
            const uint32_t number = found->number;
            Connection* connection = connectionLocked(client, slot, true);
            if (!connection) {
                result = E_OUTOFMEMORY;
                break;
            }
            // Opening a direction closes what was open in it first.
            const bool opened = output ? connection->transport->openOutput(int(number)) != nullptr
                                       : connection->transport->openInput(int(number)) != nullptr;
            (output ? connection->outputId : connection->inputId) = opened ? id : QUuid();
            (output ? connection->outputNumber : connection->inputNumber)
                .store(opened ? number : 0);
            result = opened ? S_OK : E_FAIL;
            qCDebug(lcHost) << (opened ? "opened" : "could not open")
                            << (output ? "output" : "input") << found->name;
            // After a failed open this direction's id is null, so the connection goes too unless
            // the other direction is in use. That includes one created just above.
            dropIfIdleLocked(connection);
            break;
        }
        default:
            result = E_INVALIDARG;
        }
    }
    if (changed)
        QMetaObject::invokeMethod(this, &HostMIDI::portsChanged, Qt::QueuedConnection);
    return result;
}

HRESULT HostMIDI::sendEvents(MPEventRecord* records, unsigned count)
{
    if (!records && count)
        return E_POINTER;
    // A bad record does not stop the rest: each one is tried, and the result keeps the last
    // failure, or S_OK if there was none.
    HRESULT result = S_OK;
    for (unsigned i = 0; i < count; ++i) {
        const MPEventRecord& record = records[i];
        const uint8_t* data = record.data;
        if (MPEventKind(record) != kMPEventKindMIDI || !data || record.length == 0) {
            result = E_INVALIDARG;
            continue;
        }
        // The component's data live only during this call: copied, with the F0 in front.
        QByteArray message;
        // Data 7E 7F F7 of length 3 becomes the four bytes F0 7E 7F F7.
        message.reserve(int(record.length) + 1);
        message.append(char(0xF0));
        message.append(reinterpret_cast<const char*>(data), int(record.length));

        TMIDITransport* transport = nullptr;
        {
            Lock lock(m_lock);
            for (const std::unique_ptr<Connection>& connection : m_connections) {
                // The first connection with this output number serves, whichever client opened it.
                if (connection->outputNumber.load() == record.port) {
                    transport = connection->transport;
                    // The extra reference keeps the transport alive if its connection is closed
                    // meanwhile, which allows outputData to run without m_lock and not hold up
                    // other calls.
                    transport->AddRef();
                    break;
                }
            }
        }
        if (!transport) {
            result = E_FAIL;
            continue;
        }
        if (!transport->outputData(int(message.size()), message.constData()))
            result = E_FAIL;
        // The reference is given back under m_lock, just as it was taken and as closeLocked
        // releases its own.
        Lock lock(m_lock);
        transport->Release();
    }
    return result;
}

// Runs on the transport's thread and must not take m_lock: closeInput is called with that lock
// held and ends this very thread, so waiting for it here could deadlock.
void HostMIDI::receive(Connection& connection, const uint8_t* data, int length)
{
    // Only System Exclusive messages travel to the component, without their F0.
    if (!data || length < 2 || data[0] != 0xF0) {
        qCDebug(lcHost) << "not delivered: a message that is no SysEx";
        return;
    }
    const uint32_t port = connection.inputNumber.load();
    // Number 0 means that the input is closed or its port has vanished, and the message is
    // dropped.
    if (port == 0)
        return;
    // F0 7E 7F F7, of length 4, gives the three bytes 7E 7F F7. The check for a length of at least
    // 2 above keeps the payload from being empty.
    auto* payload = static_cast<uint8_t*>(CoTaskMemAlloc(size_t(length - 1)));
    if (!payload)
        return;
    std::memcpy(payload, data + 1, size_t(length - 1));
    MPEventRecord record;
    std::memset(&record, 0, sizeof record);
    record.type = 0;
    record.flags = 1; // the payload belongs to the receiver
    record.port = port;
    // One count runs across all ports, and a message dropped above uses up no number.
    record.number = m_messageNumber.fetch_add(1);
    record.one = 1;
    record.length = uint32_t(length - 1);
    record.data = payload;
    {
        Lock lock(m_queueLock);
        m_queue.push_back(record);
    }
    m_queued.notify_one();
}

void HostMIDI::setEventFilter(IMPEventFilter* filter)
{
    // deliveryLoop holds this lock throughout ProcessEvents, so the call waits for a running
    // delivery and must not be made from inside one. The filter is not counted here: its owner has
    // to set null before releasing it.
    Lock lock(m_filterLock);
    m_filter = filter;
}

void HostMIDI::deliveryLoop()
{
    for (;;) {
        std::vector<MPEventRecord> batch;
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping comes before delivering, even when messages are waiting.
            if (m_stopping)
                return; // the destructor frees what is left
            // The swap empties the queue in one step, so transport threads can add to it while
            // this batch is being delivered.
            batch.swap(m_queue);
        }
        DeliveryQueue queue(batch);
        {
            Lock lock(m_filterLock);
            // Without a filter no record gets marked as handed out, and the loop below frees the
            // whole batch.
            if (m_filter) {
                DeliveryContext context;
                m_filter->ProcessEvents(&queue, context.bytes);
            }
        }
        // What the component was not handed stays the host's, and goes.
        int handed = 0;
        for (size_t i = 0; i < batch.size(); ++i) {
            // A payload handed out belongs to the component now; freeing it here as well would
            // free it twice.
            if (queue.handed(i))
                ++handed;
            else
                CoTaskMemFree(const_cast<uint8_t*>(batch[i].data));
        }
        m_delivered.fetch_add(handed);
    }
}
