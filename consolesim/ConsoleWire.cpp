// The virtual console's link over a virtual port pair.
#include "ConsoleWire.h"

#include "winmm/VirtualMidi.h"

namespace zt4r::consolesim {

VirtualPortWire::VirtualPortWire(zt4r::winmm::VirtualPortPair& pair)
    : m_pair(pair)
{
}

VirtualPortWire::~VirtualPortWire()
{
    // The pair is only referenced, so it must outlive this wire. Both callbacks come out here, as
    // the pair would otherwise keep them after the wire is gone.
    m_pair.setListeningWatcher({});
    m_pair.detachPeer();
}

void VirtualPortWire::setListeningWatcher(std::function<void()> watcher)
{
    m_pair.setListeningWatcher(std::move(watcher));
}

void VirtualPortWire::send(const uint8_t* data, size_t length)
{
    m_pair.inject(data, length);
}

void VirtualPortWire::setReceiver(Receiver receiver)
{
    // Wrapped in the lambda below, an empty receiver would look callable to the pair and throw on
    // the first message.
    if (!receiver) {
        m_pair.detachPeer();
        return;
    }
    m_pair.attachPeer([receiver = std::move(receiver)](
                          const unsigned char* data, size_t length) { receiver(data, length); });
}

} // namespace zt4r::consolesim
