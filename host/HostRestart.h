// The component started again for new console ports (it reads them when it starts), with the
// session it held carried across: its windows come back where they were, nothing is lost.
#pragma once

#include "ConsolePortChoice.h"

#include <QString>

#include <functional>

class EditorHost;
class HostSession;
class QWidget;

// On the GUI thread: the ports are stored and used from now on, the component ends, and once
// its disposal has ended (and mayStart still says so) it starts again with its page in
// pageContainer and is given the session back. done reports the outcome with a message.
void restartForConsolePorts(EditorHost& host, HostSession& session, QWidget* pageContainer,
    const ConsolePortChoice& ports, std::function<bool()> mayStart,
    std::function<void(bool ok, const QString& error)> done);
