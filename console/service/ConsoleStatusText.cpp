// The texts of the console's status codes and of the link's own failure codes.
#include "ConsoleStatusText.h"

#include <QHash>

#include <cstdint>

QString consoleStatusText(long code)
{
    // Built once, on the first call, and shared by later ones. The two codes written in hex pass
    // through int32_t first, so they become negative whatever the width of long: 0x80004003 is
    // stored as -2147467261. Without that step a 64-bit long would hold 2147500035, and a
    // sign-extended status code would miss its row.
    static const QHash<long, QString> kTexts = {
        { -1, QStringLiteral("Parameter out of range error.") },
        { -2, QStringLiteral("Checksum error.") },
        { -3, QStringLiteral("Not available error.") },
        { -4, QStringLiteral("Same parameter error.") },
        { -5, QStringLiteral("Read only error.") },
        { -6, QStringLiteral("Data size error.") },
        { -7, QStringLiteral("Different kind error.") },
        { -8, QStringLiteral("Cancel error.") },
        { -9, QStringLiteral("Version error.") },
        { -10, QStringLiteral("Edit flag error.") },
        { -11, QStringLiteral("Protected error.") },
        { -12, QStringLiteral("Effect not available error.") },
        { -14, QStringLiteral("Effect disappeared error.") },
        { -15, QStringLiteral("Not enough memory error.") },
        { -16, QStringLiteral("Not enough buffer error.") },
        { -17, QStringLiteral("Farmat error.") },
        { -18, QStringLiteral("Parameter locked error.") },
        { -19, QStringLiteral("Processed by exception error.") },
        { -20, QStringLiteral("Replaced same time error.") },
        { -21, QStringLiteral("Event number overflow error.") },
        { -22, QStringLiteral("Redirect to another CPU error.") },
        { long(int32_t(0x80004003)), QStringLiteral("NULL pointer error.") },
        { 9, QStringLiteral("Invalid data length error.") },
        { 1413, QStringLiteral("Invalid index error.") },
        { 23, QStringLiteral("Checksum error.") },
        { long(int32_t(0x80004005)), QStringLiteral("Failure error.") },
        { 1460, QStringLiteral("Timeout error.") },
        { -666, QStringLiteral("Initializaton (power up) sequence.") },
        { -665, QStringLiteral("Data load operation from external source.") },
        { -664, QStringLiteral("Admin password error.") },
    };
    // Code -3 gives "Not available error. (-3)". A code without a row, such as 0 or -13, gives
    // "unknown error" with its number, so the code itself is not lost. The texts hold no % marks,
    // so the second arg() can only fill the %2 of the pattern.
    return QStringLiteral("%1 (%2)")
        .arg(kTexts.value(code, QStringLiteral("unknown error")))
        .arg(code);
}
