// The log categories of the console library: "zt4r.console" for the model, "zt4r.link" for
// the messages to and from the console (both off by default).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcConsole)
Q_DECLARE_LOGGING_CATEGORY(lcLink)
