/*
 * Defines two log categories that by default pass warnings and worse.
 */
#include "ConsoleLog.h"

Q_LOGGING_CATEGORY(lcConsole, "zt4r.console", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLink, "zt4r.link", QtWarningMsg)
