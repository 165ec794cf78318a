// The set-up helpers of the patch grids: line spacing patterns and port address lines.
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

int appendPortAddresses(
    CGrid* grid, const IMemAPI::TSymbolicAddress* keys, const TPortGroup* groups, int count)
{
    if (!grid || !keys || !groups)
        return 0;
    int added = 0;
    for (int i = 0; i < count; ++i) {
        // An unresolved key would patch element 0xFFFF, and skipping it would shift the later
        // columns onto the wrong ports: the lines end there.
        if (keys[i].element == 0xFFFF)
            break;
        for (int j = 0; j < groups[i].channels; ++j) {
            for (int k = 0; k < groups[i].parameters; ++k) {
                grid->appendAddress(short(keys[i].element), short(keys[i].parameter + k), short(j),
                    groups[i].x1, groups[i].x2);
                ++added;
            }
        }
    }
    return added;
}

int portAddressCount(const TPortGroup* groups, int count)
{
    int lines = 0;
    for (int i = 0; groups && i < count; ++i)
        lines += groups[i].channels * groups[i].parameters;
    return lines;
}
