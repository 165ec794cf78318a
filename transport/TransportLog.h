// The log category of the MIDI transport library, "zt4r.transport" (debug output off by default).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTransport)
