// The host's MIDI ports: the machine's MIDI devices and the in-process virtual ones, each named
// by an id made from its name, so that a port keeps its id across runs.
#pragma once

#include "IMIDIPortAccessor.h"

#include <QList>
#include <QString>
#include <QUuid>

struct HostMIDIPort {
    uint32_t number; // the device position + 1, as the host's port lists give it
    QUuid id;
    QString name;
    bool operator==(const HostMIDIPort&) const = default;
};

// Not locked: its owner serialises every call.
class HostMIDIPorts : public IMIDIPortAccessor {
public:
    // A name-based (version 5) id: the same name and direction give the same id in every run.
    // The n-th device of one name (n from 1) gets "#n" added from the second on.
    static QUuid portId(const QString& name, bool output, int occurrence = 1);

    // Reads both device lists again; true when a port came, went or changed its number.
    bool refresh();
    const QList<HostMIDIPort>& ports(bool output) const { return output ? m_outputs : m_inputs; }
    // The port of id in either direction; null when not listed.
    const HostMIDIPort* find(const QUuid& id, bool* output = nullptr) const;
    // The first port of a direction with that name; null when none.
    const HostMIDIPort* findByName(const QString& name, bool output) const;

    // IMIDIPortAccessor, as the transport library reads a port set. The table is owned by the
    // host, so Release does nothing.
    void Release() override { }
    QUuid portIdentity(const QString& text, bool output) override;
    QString portName(const QUuid& id) override;
    int numberOfPlugs(bool output) override;
    const TSystemMIDIMap& plugs(bool output) override;

private:
    QList<HostMIDIPort> m_inputs;
    QList<HostMIDIPort> m_outputs;
    TSystemMIDIMap m_maps[2];
};
