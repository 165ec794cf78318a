/*
 * Carries MIDI bytes between devices inside the process. A VirtualPortPair registers a shared pair
 * in one backend list, and opening a device there by index gives a connection that shares
 * ownership of that pair. Bytes sent by an output go to the attached peer, or without one to the
 * sinks of the open inputs; injected bytes go straight to those sinks. Where both are held,
 * peerCall is taken before lock. The pair outlives its VirtualPortPair while connections remain
 * open, and gone then tells them to carry nothing more.
 */
#include "winmm/VirtualMidi.h"

#include "winmm/MidiBackend.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace zt4r::winmm {

// One pair. Deliveries to its inputs run under lock, so once an input is removed its sink is
// not called again; calls to the peer run under peerCall, outside lock.
struct VirtualPair {
    QString name;
    std::mutex lock;
    std::vector<InputSink*> inputs;
    // Shared so that a send can copy it under lock and call it after releasing lock; the function
    // object lives through the call even if it is replaced meanwhile.
    std::shared_ptr<VirtualPortPair::PeerReceiver> peer;
    bool gone = false;
    // Recursive because a peer may, from inside its own call, send to this pair again or detach
    // itself on the same thread.
    std::recursive_mutex peerCall;
    std::mutex watcherLock; // held while the watcher runs
    VirtualPortPair::ListeningWatcher listening;

    void inputStarted()
    {
        // watcherLock is not recursive, so a watcher must not replace itself or start another
        // input of this pair from inside its call.
        std::lock_guard<std::mutex> guard(watcherLock);
        if (listening)
            listening();
    }

    void deliverToInputs(const unsigned char* data, size_t length)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (gone)
            return;
        // A sink may hold this loop up, as an input waiting for a buffer does; until it returns,
        // opening or closing any input of the pair waits too.
        for (InputSink* sink : inputs)
            sink->receive(data, length);
    }

    bool send(const unsigned char* data, size_t length)
    {
        std::shared_ptr<VirtualPortPair::PeerReceiver> receiver;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (gone)
                return false;
            receiver = peer;
        }
        if (!receiver) {
            deliverToInputs(data, length);
            return true;
        }
        // Taken only after lock is released, since a peer that injects into this pair needs lock
        // for the delivery.
        std::lock_guard<std::recursive_mutex> call(peerCall);
        (*receiver)(data, length);
        return true;
    }
};

namespace {

class VirtualInput final : public InputConnection {
public:
    VirtualInput(std::shared_ptr<VirtualPair> pair, InputSink* sink)
        : m_pair(std::move(pair))
        , m_sink(sink)
    {
        std::lock_guard<std::mutex> guard(m_pair->lock);
        m_pair->inputs.push_back(m_sink);
    }
    ~VirtualInput() override
    {
        // Waits for a delivery in progress, so the sink can be destroyed once this destructor has
        // returned.
        std::lock_guard<std::mutex> guard(m_pair->lock);
        auto& inputs = m_pair->inputs;
        inputs.erase(std::remove(inputs.begin(), inputs.end(), m_sink), inputs.end());
    }
    void started() override { m_pair->inputStarted(); }

private:
    std::shared_ptr<VirtualPair> m_pair;
    InputSink* m_sink;
};

class VirtualOutput final : public OutputConnection {
public:
    explicit VirtualOutput(std::shared_ptr<VirtualPair> pair)
        : m_pair(std::move(pair))
    {
    }
    bool send(const unsigned char* data, size_t length) override
    {
        return m_pair->send(data, length);
    }

private:
    std::shared_ptr<VirtualPair> m_pair;
};

// The pairs in creation order; inputs and outputs share the numbering.
class VirtualBackend final : public MidiBackend {
public:
    int inputCount() override { return count(); }
    int outputCount() override { return count(); }
    QString inputName(int index) override { return nameAt(index); }
    QString outputName(int index) override { return nameAt(index); }

    std::unique_ptr<InputConnection> openInput(int index, InputSink* sink) override
    {
        std::shared_ptr<VirtualPair> pair = at(index);
        if (!pair || !sink)
            return nullptr;
        return std::make_unique<VirtualInput>(pair, sink);
    }
    std::unique_ptr<OutputConnection> openOutput(int index) override
    {
        std::shared_ptr<VirtualPair> pair = at(index);
        if (!pair)
            return nullptr;
        return std::make_unique<VirtualOutput>(pair);
    }

    void add(const std::shared_ptr<VirtualPair>& pair)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pairs.push_back(pair);
    }
    void remove(const std::shared_ptr<VirtualPair>& pair)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pairs.erase(std::remove(m_pairs.begin(), m_pairs.end(), pair), m_pairs.end());
    }
    int indexOf(const std::shared_ptr<VirtualPair>& pair)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = std::find(m_pairs.begin(), m_pairs.end(), pair);
        return it == m_pairs.end() ? -1 : int(it - m_pairs.begin());
    }

private:
    int count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return int(m_pairs.size());
    }
    std::shared_ptr<VirtualPair> at(int index)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (index < 0 || index >= int(m_pairs.size()))
            return nullptr;
        // The copy keeps the pair alive for the caller even if it is removed from the list right
        // afterwards.
        return m_pairs[size_t(index)];
    }
    QString nameAt(int index)
    {
        std::shared_ptr<VirtualPair> pair = at(index);
        return pair ? pair->name : QString();
    }

    std::mutex m_lock;
    std::vector<std::shared_ptr<VirtualPair>> m_pairs;
};

VirtualBackend& backend()
{
    static VirtualBackend b;
    return b;
}

// The device number of a virtual port: the machine's ports come first when they are listed.
int deviceNumber(int virtualIndex, bool output)
{
    // An unlisted pair stays -1 and gets no offset. With two system inputs listed, virtual index 1
    // becomes input device 3.
    if (virtualIndex < 0)
        return -1;
    MidiBackend* system = systemPortsListed() ? systemBackend() : nullptr;
    int offset = system ? (output ? system->outputCount() : system->inputCount()) : 0;
    return offset + virtualIndex;
}

} // namespace

MidiBackend& virtualBackend()
{
    return backend();
}

VirtualPortPair::VirtualPortPair(const QString& name)
    : m_pair(std::make_shared<VirtualPair>())
{
    // Named before it is listed, because nameAt reads the name without taking the pair's lock.
    m_pair->name = name;
    backend().add(m_pair);
}

VirtualPortPair::~VirtualPortPair()
{
    // Unlisting comes first, so no new connection can find the pair while the rest is torn down.
    // Taking peerCall then waits for a peer call running on another thread.
    backend().remove(m_pair);
    setListeningWatcher({});
    std::lock_guard<std::recursive_mutex> call(m_pair->peerCall);
    std::lock_guard<std::mutex> guard(m_pair->lock);
    m_pair->gone = true;
    m_pair->peer.reset();
}

QString VirtualPortPair::name() const
{
    return m_pair->name;
}

int VirtualPortPair::inputDevice() const
{
    return deviceNumber(backend().indexOf(m_pair), false);
}

int VirtualPortPair::outputDevice() const
{
    return deviceNumber(backend().indexOf(m_pair), true);
}

void VirtualPortPair::attachPeer(PeerReceiver receiver)
{
    auto shared = std::make_shared<PeerReceiver>(std::move(receiver));
    std::lock_guard<std::recursive_mutex> call(m_pair->peerCall);
    std::lock_guard<std::mutex> guard(m_pair->lock);
    m_pair->peer = std::move(shared);
}

void VirtualPortPair::detachPeer()
{
    std::lock_guard<std::recursive_mutex> call(m_pair->peerCall);
    std::lock_guard<std::mutex> guard(m_pair->lock);
    m_pair->peer.reset();
}

void VirtualPortPair::setListeningWatcher(ListeningWatcher watcher)
{
    std::lock_guard<std::mutex> guard(m_pair->watcherLock);
    m_pair->listening = std::move(watcher);
}

void VirtualPortPair::inject(const unsigned char* data, size_t length)
{
    // Null or empty input is dropped here, so the sinks are not called for it.
    if (data && length)
        m_pair->deliverToInputs(data, length);
}

void VirtualPortPair::inject(const QByteArray& bytes)
{
    inject(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
}

} // namespace zt4r::winmm
