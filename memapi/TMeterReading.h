// The data a meter's memory proxy receives from the model with each update: four bytes,
// {current high, current low, peak high, peak low}, each pair a level of 7 bits a byte.
#pragma once

#include <QtGlobal>

namespace TMeterReading {

inline constexpr int kBytes = 4;

// A level pair (high, low) as one number; the high byte decides, the low breaks a tie.
constexpr int level(quint8 high, quint8 low)
{
    return (int(high) << 7) | int(low);
}

inline int current(const quint8* reading)
{
    return level(reading[0], reading[1]);
}

inline int peak(const quint8* reading)
{
    return level(reading[2], reading[3]);
}

} // namespace TMeterReading
