/*
 * Defines the lcTransport category behind the transport's qCDebug and qCWarning calls.
 */
#include "TransportLog.h"

Q_LOGGING_CATEGORY(lcTransport, "zt4r.transport", QtWarningMsg)
