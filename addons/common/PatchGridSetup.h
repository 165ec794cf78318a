// The set-up helpers of the patch grids: line spacing patterns and port address lines.
#pragma once

#include "IMemAPI.h"

#include <QString>

class CGrid;

// Sets the widths of the grid's column lines (columns) or the heights of its row lines from a
// pattern of digits repeated over count lines: "2224" makes every fourth line 4 pixels, the
// others 2. Nothing for a null grid or an empty pattern.
void setGridSpacing(CGrid* grid, const QString& pattern, int count, bool columns);
// The text setGridSpacing hands to the grid: count entries, each followed by ",".
QString gridSpacingText(const QString& pattern, int count);

// One group of a port address table: the element's channels, the consecutive parameters per
// channel from the key's parameter, and the two extra arguments of every address line.
struct TPortGroup {
    int channels;
    int parameters;
    int x1;
    int x2;
};

// Appends the address lines of the first count keys (resolved) to the grid: key by key, channel
// by channel, parameter by parameter, which is the grid's column order. Returns the number of
// lines added; nothing for a null grid or table. The lines end at a key not resolved.
int appendPortAddresses(
    CGrid* grid, const IMemAPI::TSymbolicAddress* keys, const TPortGroup* groups, int count);
// The lines appendPortAddresses adds for the first count groups.
int portAddressCount(const TPortGroup* groups, int count);
