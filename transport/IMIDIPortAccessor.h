// The ports a proxy can use, named by QUuid, one map per direction.
#pragma once

#include "TSystemMIDIMap.h"

// No virtual destructor: an accessor always ends through Release.
class IMIDIPortAccessor {
public:
    virtual void Release() = 0;
    // The id of the port the text names, or the null id when none matches.
    virtual QUuid portIdentity(const QString& text, bool output) = 0;
    // The full port text of id (inputs searched first), or "<unknown port name>".
    virtual QString portName(const QUuid& id) = 0;
    virtual int numberOfPlugs(bool output) = 0;
    virtual const TSystemMIDIMap& plugs(bool output) = 0;

protected:
    ~IMIDIPortAccessor() = default;
};

// portName over an accessor's two maps: the port text of id in inputs, else in outputs, else
// "<unknown port name>".
QString portNameIn(const TSystemMIDIMap& inputs, const TSystemMIDIMap& outputs, const QUuid& id);
