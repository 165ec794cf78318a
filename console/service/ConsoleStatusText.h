// The texts of the console's status codes and of the link's own failure codes.
#pragma once

#include <QString>

// "<text> (<code>)", or "unknown error (<code>)" for a code without a text.
QString consoleStatusText(long code);
