// The set-up helpers of the patch grids: line spacing patterns.
#pragma once

#include <QString>

class CGrid;

// Sets the widths of the grid's column lines (columns) or the heights of its row lines from a
// pattern of digits repeated over count lines: "2224" makes every fourth line 4 pixels, the
// others 2. Nothing for a null grid or an empty pattern.
void setGridSpacing(CGrid* grid, const QString& pattern, int count, bool columns);
// The text setGridSpacing hands to the grid: count entries, each followed by ",".
QString gridSpacingText(const QString& pattern, int count);
