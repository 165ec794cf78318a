// Port id -> port text ("<number>;<name>") of one direction, ordered by QUuid.
#pragma once

#include <QMap>
#include <QString>
#include <QUuid>

class TSystemMIDIMap : public QMap<QUuid, QString> {
public:
    TSystemMIDIMap();
    TSystemMIDIMap(const TSystemMIDIMap& other);
    TSystemMIDIMap& operator=(const TSystemMIDIMap& other);
    ~TSystemMIDIMap();
};
