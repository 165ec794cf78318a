/*
 * Runs a simulated console on a virtual port pair, optionally driven by a command reader. The pair
 * carries the wire and the wire carries the console, so they are built in that order and destroyed
 * in reverse. The console is started before the reader may act on it.
 */
#include "HostVirtualConsole.h"

#include "HostLog.h"

using namespace zt4r::consolesim;

HostVirtualConsole::HostVirtualConsole(ConsoleFrame frame, const QString& commands)
    : m_pair(kPortName)
    , m_wire(m_pair)
    , m_console(&m_wire)
{
    m_console.setFrame(frame);
    // A user without a console sees the meters move.
    m_console.setStreams(true);
    m_console.start();
    if (!commands.isEmpty()) {
        m_commands = std::make_unique<ConsoleCommandReader>(
            m_console, commands, [commands](const QString& report) {
                HostLog::report(
                    QStringLiteral("virtual console commands %1: %2").arg(commands, report));
            });
    }
}

HostVirtualConsole::~HostVirtualConsole()
{
    // The reader works on m_console, so it must be gone before the console stops.
    m_commands.reset();
    m_console.stop();
}

QString HostVirtualConsole::summary() const
{
    using Kind = ConsoleSysEx::Kind;
    return QStringLiteral("virtual console received %1 message(s), %2 parameter request(s), "
                          "%3 parameter change(s)")
        .arg(m_console.receivedCount())
        .arg(m_console.receivedCount(Kind::ParameterRequest))
        .arg(m_console.receivedCount(Kind::ParameterChange));
}
