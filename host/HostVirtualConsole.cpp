#include "HostVirtualConsole.h"

HostVirtualConsole::HostVirtualConsole()
    : m_pair(kPortName)
    , m_wire(m_pair)
    , m_console(&m_wire)
{
    // A user without a console sees the meters move.
    m_console.setStreams(true);
    m_console.start();
}

HostVirtualConsole::~HostVirtualConsole()
{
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
