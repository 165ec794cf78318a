/*
 * Defines the category with warnings as its lowest level by default.
 */
#include "UtilitiesLog.h"

Q_LOGGING_CATEGORY(lcUtilities, "zt4r.utilities", QtWarningMsg)
