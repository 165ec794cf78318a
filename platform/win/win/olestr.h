// Conversions between QString and 0-terminated UTF-16 OLE strings.
#pragma once

#include "win/wintypes.h"

#include <QString>

// The text of a 0-terminated OLE string; a null pointer gives a null QString.
inline QString qStringFromOle(LPCOLESTR text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text)) : QString();
}

// The string's own 0-terminated UTF-16 data, valid while the string lives unchanged.
inline LPCOLESTR oleFromQString(const QString& text)
{
    return reinterpret_cast<LPCOLESTR>(text.utf16());
}

// A UTF-16 literal (u"...") as an OLE string.
inline LPCOLESTR oleLiteral(const char16_t* text)
{
    return reinterpret_cast<LPCOLESTR>(text);
}
