// The console's value tables: the text tables windows show values with, the value curves that
// map real numbers to values, and the fader law of fader positions.
#pragma once

#include <QList>
#include <QStringList>

namespace ValueTables {

constexpr int kMaxVariants = 4;
constexpr int kFaderValues = 1024;

// The texts of a table in one variant; a missing variant gives variant 0. Null for an id
// that names no table.
const QStringList* texts(int id, int variant);

// Mantissa n (modulo 40) of the 40 frequencies of one decade, in 1/100 (100 to 950).
int frequencyMantissa(int n);

// The points of a value curve; null for a curve without a table.
const QList<float>* curve(int id);

// The index whose curve point is nearest to x (on equal distance the larger point wins); the
// last index beyond the end. NaN gives 0.
int nearestIndex(const QList<float>& points, float x);

// The level of a fader value (0 to 1023) in 1/100 dB; value 0 (minus infinity) gives
// kMinusInfinity.
constexpr int kMinusInfinity = -14100;
int faderLevel(int value);

// The fader law between a control with `steps` positions (1 to 255) and fader values 0 to
// 1023. Only the low eight bits of position and steps count.
unsigned faderPositionToValue(int position, int steps);
int faderValueToPosition(unsigned value, int steps);

} // namespace ValueTables
