/*
 * Builds the table of MIDI ports from the system's device lists and answers look-ups in it.
 * refresh() fills the table: it reads both directions, compares them with what is kept and, on a
 * difference, replaces the lists and rebuilds the two maps derived from them. The look-ups read
 * the lists or the maps, so they give the state of the last refresh, not the machine's present
 * one.
 */
#include "HostMIDIPorts.h"

#include "winmm/mmsystem.h"

#include <QHash>

namespace {

// The namespace of the host's port ids, {5b0d7c1e-8a43-5f29-b6d1-3e9f40a2c7d8}; constant, so
// that ids made during static initialisation are right too.
constexpr QUuid kPortNamespace(
    0x5b0d7c1e, 0x8a43, 0x5f29, 0xb6, 0xd1, 0x3e, 0x9f, 0x40, 0xa2, 0xc7, 0xd8);

QString deviceName(UINT device, bool output)
{
    if (output) {
        MIDIOUTCAPSW caps;
        if (midiOutGetDevCapsW(device, &caps, sizeof caps) == MMSYSERR_NOERROR)
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(caps.szPname));
    } else {
        MIDIINCAPSW caps;
        if (midiInGetDevCapsW(device, &caps, sizeof caps) == MMSYSERR_NOERROR)
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(caps.szPname));
    }
    // A failed query ends here too; readDevices() takes the empty name as a reason to leave the
    // device out.
    return QString();
}

QList<HostMIDIPort> readDevices(bool output)
{
    QList<HostMIDIPort> ports;
    QHash<QString, int> seen;
    const UINT count = output ? midiOutGetNumDevs() : midiInGetNumDevs();
    for (UINT device = 0; device < count; ++device) {
        const QString name = deviceName(device, output);
        if (name.isEmpty())
            continue; // a device without a name cannot be told apart from another
        // A new name starts at 0 in the hash, so its first device counts as 1. With devices "A",
        // unnamed, "A" the ports get numbers 1 and 3, and the second "A" is occurrence 2: a
        // skipped device still uses up its number.
        const int occurrence = ++seen[name];
        ports.append(
            { uint32_t(device + 1), HostMIDIPorts::portId(name, output, occurrence), name });
    }
    return ports;
}

} // namespace

QUuid HostMIDIPorts::portId(const QString& name, bool output, int occurrence)
{
    // The prefix keeps an input and an output of one name apart. The second output called "Desk"
    // hashes "out:Desk#2", the first plain "out:Desk". Changing this text changes the ids.
    QString key = (output ? QStringLiteral("out:") : QStringLiteral("in:")) + name;
    if (occurrence > 1)
        key += QStringLiteral("#%1").arg(occurrence);
    return QUuid::createUuidV5(kPortNamespace, key);
}

bool HostMIDIPorts::refresh()
{
    QList<HostMIDIPort> inputs = readDevices(false);
    QList<HostMIDIPort> outputs = readDevices(true);
    // The comparison covers number, id, name and order, so a port that only moved to another
    // position counts as a change.
    if (inputs == m_inputs && outputs == m_outputs)
        return false;
    m_inputs = std::move(inputs);
    m_outputs = std::move(outputs);
    for (bool output : { false, true }) {
        // Index 0 is input and 1 is output, as in the accessor methods below. An entry's text
        // reads like "3;Desk".
        TSystemMIDIMap& map = m_maps[output ? 1 : 0];
        map.clear();
        for (const HostMIDIPort& port : ports(output))
            map.insert(port.id, QStringLiteral("%1;%2").arg(port.number).arg(port.name));
    }
    return true;
}

// The result points into the kept lists, so it must not be used after a refresh() that replaced
// them. output is written only when the port is found.
const HostMIDIPort* HostMIDIPorts::find(const QUuid& id, bool* output) const
{
    for (bool out : { false, true }) {
        for (const HostMIDIPort& port : ports(out)) {
            if (port.id == id) {
                if (output)
                    *output = out;
                return &port;
            }
        }
    }
    return nullptr;
}

const HostMIDIPort* HostMIDIPorts::findByName(const QString& name, bool output) const
{
    for (const HostMIDIPort& port : ports(output)) {
        if (port.name == name)
            return &port;
    }
    return nullptr;
}

QUuid HostMIDIPorts::portIdentity(const QString& text, bool output)
{
    // Searches from value to id: text has to be the whole "number;name" that refresh() wrote, so a
    // bare name does not match.
    return m_maps[output ? 1 : 0].key(text);
}

QString HostMIDIPorts::portName(const QUuid& id)
{
    return portNameIn(m_maps[0], m_maps[1], id);
}

int HostMIDIPorts::numberOfPlugs(bool output)
{
    return int(m_maps[output ? 1 : 0].size());
}

const TSystemMIDIMap& HostMIDIPorts::plugs(bool output)
{
    return m_maps[output ? 1 : 0];
}
