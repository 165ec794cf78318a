// The log category of the utilities library, "zt4r.utilities" (debug output off by default).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUtilities)
