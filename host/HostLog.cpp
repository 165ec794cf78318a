/*
 * Writes the host's messages to standard error, flushing after each, and spells result codes.
 */
#include "HostLog.h"

#include <cstdio>

Q_LOGGING_CATEGORY(lcHost, "zt4r.host", QtWarningMsg)

namespace HostLog {

void report(const QString& text)
{
    std::fprintf(stderr, "zt4r_host: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString resultText(long result)
{
    if (result == 0)
        return QStringLiteral("S_OK");
    if (result == 1)
        return QStringLiteral("S_FALSE");
    // The cast cuts a sign-extended 64-bit long back to 32 bits: E_FAIL gives 0x80004005.
    return QStringLiteral("0x")
        + QString::number(quint32(result), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

} // namespace HostLog
