/*
 * Defines the log category; by default only warnings and worse pass.
 */
#include "GenericEditorLog.h"

Q_LOGGING_CATEGORY(lcComponent, "zt4r.component", QtWarningMsg)
