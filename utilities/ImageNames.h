// The names of the pictures painted for screens at 200 %: "name.png" is "name@2x.png" there.
#pragma once

#include <QString>

namespace NS_Utilities {

inline QString twiceTheSizeName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QLatin1String mark("@2x");
    return dot < 0 ? name + mark : name.left(dot) + mark + name.mid(dot);
}

} // namespace NS_Utilities
