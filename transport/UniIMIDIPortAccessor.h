// Port accessor over numbered system MIDI devices that remembers, in the settings, every port
// text it has seen with the id given to it, so that a device keeps its id across runs.
#pragma once

#include "IMIDIPortAccessor.h"

#include <QStringList>

class QSettings;

class UniIMIDIPortAccessor : public IMIDIPortAccessor {
public:
    UniIMIDIPortAccessor(const QString& organisation, const QString& application);

    // Fills both maps from the devices and the remembered ports.
    void init();

    // Remembers the ports not remembered yet, then deletes the accessor.
    void Release() override;
    // The id of the first port (inputs first, each in id order) whose name with its suffix
    // equals name; the suffix tells the direction, so the flag is not used.
    QUuid portIdentity(const QString& name, bool output) override;
    QString portName(const QUuid& id) override;
    int numberOfPlugs(bool output) override;
    const TSystemMIDIMap& plugs(bool output) override;

protected:
    virtual ~UniIMIDIPortAccessor();

public:
    // The name of device position device (from 0) with its direction suffix; empty when the
    // device's name cannot be read.
    virtual QString systemPortName(int device, bool output) = 0;
    // The number of devices listed for a direction.
    virtual int numberOfSystemPorts(bool output) = 0;

private:
    void fill(QSettings& settings, bool output);
    void remember(QSettings& settings, bool output);
    void alignLists(QStringList& names, QStringList& ids, bool output) const;
    TSystemMIDIMap& map(bool output) { return output ? m_outputs : m_inputs; }

    TSystemMIDIMap m_inputs;
    TSystemMIDIMap m_outputs;
    QString m_organisation;
    QString m_application;
};

// A ready accessor over the machine's MIDI devices; the caller ends it with Release.
IMIDIPortAccessor* MIDIPortAccessor(const QString& organisation, const QString& application);
