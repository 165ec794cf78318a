// The log category of the platform layer, "zt4r.platform" (debug output off by default).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
