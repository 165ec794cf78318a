/*
 * Compares GUIDs and converts them to and from QUuid, field by field, and to text.
 */
#include "win/guid.h"

#include <cstring>

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

bool IsEqualGUID(REFGUID a, REFGUID b)
{
    // The 16 bytes asserted in guid.h leave no room for padding, so comparing raw memory compares
    // just the fields.
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

QUuid guidToQUuid(const GUID& g)
{
    return QUuid(g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                 g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

GUID guidFromQUuid(const QUuid& u)
{
    GUID g;
    g.Data1 = u.data1;
    g.Data2 = u.data2;
    g.Data3 = u.data3;
    std::memcpy(g.Data4, u.data4, sizeof(g.Data4));
    return g;
}

QString guidToString(const GUID& guid)
{
    return guidToQUuid(guid).toString(QUuid::WithBraces).toUpper();
}
