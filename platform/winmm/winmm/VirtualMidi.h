// In-process virtual MIDI port pairs: what the pair's output device sends comes back at its
// input device, or goes to a peer that plays the other end of the cable.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

namespace zt4r::winmm {

struct VirtualPair;

// A pair of devices, one input and one output, both named name, listed after the machine's
// ports in creation order while the object lives. Without a peer, every message sent to the
// output arrives at the input.
class VirtualPortPair {
public:
    // Receives every message sent to the output device while attached: a short message's
    // bytes, or a long message's buffer as it was sent. Runs on the sender's thread, one call
    // at a time; it may inject into this or any other pair.
    using PeerReceiver = std::function<void(const unsigned char* data, size_t length)>;
    // Called when an input of the pair starts listening, on the starting thread while it
    // holds that input; it must not block (it may queue work for another thread).
    using ListeningWatcher = std::function<void()>;

    explicit VirtualPortPair(const QString& name);
    ~VirtualPortPair(); // the devices vanish; handles still open stop carrying anything
    VirtualPortPair(const VirtualPortPair&) = delete;
    VirtualPortPair& operator=(const VirtualPortPair&) = delete;

    QString name() const;
    // The pair's device numbers for midiInOpen / midiOutOpen (port number = device + 1);
    // -1 while the pair is not listed.
    int inputDevice() const;
    int outputDevice() const;

    // The output goes to receiver in place of the input. Attaching again replaces the peer.
    void attachPeer(PeerReceiver receiver);
    // Back to the loopback; a call to the peer in progress on another thread ends first.
    void detachPeer();
    // Replaces the watcher of inputs that start listening; an empty one removes it and returns
    // once no call to the old one is in progress.
    void setListeningWatcher(ListeningWatcher watcher);

    // Bytes arriving at the input device as from a cable: any mix of messages, System
    // Exclusive whole or in pieces, real-time bytes anywhere, running status. Delivered to
    // every open input of the pair before the call returns.
    void inject(const unsigned char* data, size_t length);
    void inject(const QByteArray& bytes);

private:
    std::shared_ptr<VirtualPair> m_pair;
};

} // namespace zt4r::winmm
