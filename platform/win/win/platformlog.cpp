/*
 * Defines the platform log category, which lets warnings and above through.
 */
#include "win/platformlog.h"

Q_LOGGING_CATEGORY(lcPlatform, "zt4r.platform", QtWarningMsg)
