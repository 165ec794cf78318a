// The byte link between the virtual console and the editor: an interface, and its form over
// a virtual port pair of the in-process MIDI loopback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zt4r::winmm {
class VirtualPortPair;
}

namespace zt4r::consolesim {

// Carries whole messages both ways. send() goes towards the editor's input; the receiver gets
// every message the editor sends, on the editor's sending thread.
class IConsoleWire {
public:
    using Receiver = std::function<void(const uint8_t* data, size_t length)>;

    virtual ~IConsoleWire() = default;
    virtual void send(const uint8_t* data, size_t length) = 0;
    // Replaces the receiver; an empty one stops delivery. Returns once no call to the old
    // receiver is in progress.
    virtual void setReceiver(Receiver receiver) = 0;
    // Called when the editor starts listening at its end (it must not block); an empty one
    // removes it and returns once no call to the old one is in progress. A wire that cannot
    // tell never calls it.
    virtual void setListeningWatcher(std::function<void()>) { }
};

// The console end of a virtual port pair: the pair's output (what the editor sends) comes to
// the receiver, send() arrives at the pair's input as from a cable.
class VirtualPortWire final : public IConsoleWire {
public:
    explicit VirtualPortWire(zt4r::winmm::VirtualPortPair& pair);
    ~VirtualPortWire() override;

    void send(const uint8_t* data, size_t length) override;
    void setReceiver(Receiver receiver) override;
    void setListeningWatcher(std::function<void()> watcher) override;

private:
    zt4r::winmm::VirtualPortPair& m_pair;
};

} // namespace zt4r::consolesim
