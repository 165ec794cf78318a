// The set-up helpers of the patch grids: line spacing patterns.
#include "PatchGridSetup.h"

#include "CGrid.h"

QString gridSpacingText(const QString& pattern, int count)
{
    QString text;
    if (pattern.isEmpty())
        return text;
    text.reserve(2 * qMax(0, count));
    for (int i = 0; i < count; ++i) {
        text += pattern.at(i % pattern.size());
        text += QLatin1Char(',');
    }
    return text;
}

void setGridSpacing(CGrid* grid, const QString& pattern, int count, bool columns)
{
    if (!grid || pattern.isEmpty())
        return;
    const QString text = gridSpacingText(pattern, count);
    if (columns)
        grid->setGridWidths(text);
    else
        grid->setGridHeights(text);
}
