// GUIDs in the Windows layout, with conversions to and from QUuid and text.
#pragma once

#include "win/wintypes.h"

#include <QString>
#include <QUuid>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");

typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

bool IsEqualGUID(REFGUID a, REFGUID b);
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }
inline bool operator!=(const GUID& a, const GUID& b) { return !IsEqualGUID(a, b); }

extern const GUID GUID_NULL;

// Qt 6 offers the GUID constructor of QUuid only on Windows; these convert field by field.
QUuid guidToQUuid(const GUID& guid);
GUID guidFromQUuid(const QUuid& uuid);

// Braced upper-case text, "{06E607E7-36A2-4BD2-9AD7-91A19E485AC3}", as the registry keys use.
QString guidToString(const GUID& guid);
