// The fault switches of the virtual console: each is off, on for the next n times it applies,
// or on for good, with a value where the fault needs one. Thread-safe.
#pragma once

#include <QMutex>

#include <array>

namespace zt4r::consolesim {

// What a fault does and what counts as one time of it.
enum class Fault {
    Silent, // the next message that would be answered gets no answer
    Slow, // an answer leaves value ms after its message was handled
    Wire, // a message (either way) takes its length at the wire rate (value B/s, 0: 3125)
    BadSysExChecksum, // a bulk packet the console sends carries a wrong checksum
    BadImageChecksum, // a block image the console dumps fails its own checksum; the packets
                      // are sound
    DropPacket, // an answer message is not sent
    DuplicatePacket, // an answer message is sent twice
    ReorderPacket, // an answer message leaves after the next message the console sends
    StaleAcknowledgement, // an answer is held until the next message arrives, then sent
                          // before that message is handled
    Refusal, // a reply with a status carries value as its status; nothing is stored or cleared
};
constexpr int kFaultCount = int(Fault::Refusal) + 1;

class ConsoleFaults {
public:
    static constexpr int kForGood = -1;

    // times: how many times it applies (kForGood: until cleared; 0 clears it).
    void set(Fault fault, int times, int value);
    void clear(Fault fault);
    void clearAll();
    // The times left: 0 when off, kForGood when on for good.
    int timesLeft(Fault fault) const;
    bool active(Fault fault) const;
    int value(Fault fault) const;
    // One time of the fault: true when it applies, counted down.
    bool take(Fault fault);

private:
    struct Switch {
        int times = 0;
        int value = 0;
    };
    mutable QMutex m_lock;
    std::array<Switch, kFaultCount> m_switches;
};

} // namespace zt4r::consolesim
