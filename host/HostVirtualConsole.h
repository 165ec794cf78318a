// The virtual console the host offers with --virtual-console: a console peer on a virtual MIDI
// port pair, listed among the host's ports under kPortName, of the frame --virtual-console-frame
// names, performing the lines of --virtual-console-commands as a user at its surface would.
#pragma once

#include "ConsoleCommandReader.h"
#include "ConsoleSimulator.h"
#include "ConsoleWire.h"
#include "winmm/VirtualMidi.h"

#include <QString>

#include <memory>

class HostVirtualConsole {
public:
    static inline const QString kPortName = QStringLiteral("ZT4R virtual console");

    // The pair appears among the MIDI ports and the console starts its keep-alive; with a
    // command file or pipe, its lines are performed from then on (what goes wrong in them is
    // reported in the host's log).
    explicit HostVirtualConsole(
        zt4r::consolesim::ConsoleFrame frame = zt4r::consolesim::ConsoleFrame::Channels48,
        const QString& commands = {});
    // The commands stop, the console stops, then its ports vanish.
    ~HostVirtualConsole();

    zt4r::consolesim::ConsoleSimulator& console() { return m_console; }
    // What the console received, in one line for the host's report.
    QString summary() const;

private:
    zt4r::winmm::VirtualPortPair m_pair;
    zt4r::consolesim::VirtualPortWire m_wire;
    zt4r::consolesim::ConsoleSimulator m_console;
    std::unique_ptr<zt4r::consolesim::ConsoleCommandReader> m_commands;
};
