// Log category of the editor host application, and its messages to the user.
#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcHost)

namespace HostLog {
// A line on standard error, prefixed with the program's name.
void report(const QString& text);
// A result code as text: S_OK, S_FALSE or 0x%08X.
QString resultText(long result);
}
