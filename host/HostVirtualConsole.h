// The virtual console the host offers with --virtual-console: a console peer on a virtual MIDI
// port pair, listed among the host's ports under kPortName.
#pragma once

#include "ConsoleSimulator.h"
#include "ConsoleWire.h"
#include "winmm/VirtualMidi.h"

#include <QString>

class HostVirtualConsole {
public:
    static inline const QString kPortName = QStringLiteral("ZT4R virtual console");

    // The pair appears among the MIDI ports and the console starts its keep-alive.
    HostVirtualConsole();
    // The console stops, then its ports vanish.
    ~HostVirtualConsole();

    zt4r::consolesim::ConsoleSimulator& console() { return m_console; }
    // What the console received, in one line for the host's report.
    QString summary() const;

private:
    zt4r::winmm::VirtualPortPair m_pair;
    zt4r::consolesim::VirtualPortWire m_wire;
    zt4r::consolesim::ConsoleSimulator m_console;
};
