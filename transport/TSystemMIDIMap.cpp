/*
 * Supplies the port map's default construction, copying and destruction, and the name lookup over
 * a pair of maps.
 */
#include "TSystemMIDIMap.h"

#include "IMIDIPortAccessor.h"

TSystemMIDIMap::TSystemMIDIMap() = default;
TSystemMIDIMap::TSystemMIDIMap(const TSystemMIDIMap& other) = default;
TSystemMIDIMap& TSystemMIDIMap::operator=(const TSystemMIDIMap& other) = default;
TSystemMIDIMap::~TSystemMIDIMap() = default;

QString portNameIn(const TSystemMIDIMap& inputs, const TSystemMIDIMap& outputs, const QUuid& id)
{
    for (const TSystemMIDIMap* map : { &inputs, &outputs }) {
        auto found = map->constFind(id);
        // An entry with an empty text still counts as found, so the placeholder is not returned
        // for it.
        if (found != map->constEnd())
            return found.value();
    }
    return QStringLiteral("<unknown port name>");
}
