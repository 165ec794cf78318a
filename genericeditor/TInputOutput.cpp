/*
 * Connects the console link to one input and one output port of the host and carries MIDI both
 * ways. Index 0 means input and 1 output in the two-element arrays. refreshPorts fetches the
 * host's lists and builds the id-to-text maps from them; selectPort looks an id up in those lists,
 * has the host open, change or close the connection, and keeps the number that outputData puts
 * into its records. The numbers and the model pointer are atomic because other threads read them.
 */
#include "TInputOutput.h"

#include "CompIMPInitialise.h"
#include "ComponentIds.h"
#include "GenericEditorLog.h"

#include "IMemAPI.h"
#include "hostapi/IMPEventOutput.h"
#include "hostapi/IMPPortConnection.h"
#include "hostapi/IMPPortList.h"
#include "win/olestr.h"

#include <cstring>

namespace {

// One running number for every record any proxy sends.
std::atomic<quint64> s_messageNumber { 0 };

bool validDirection(int direction)
{
    return direction == 0 || direction == 1;
}

} // namespace

TInputOutput::TInputOutput(CompIMPInitialise* owner, IUnknown* eventOutput, int index)
    : m_owner(owner)
    // The host hands its event output over directly; it has no interface id to ask for.
    , m_eventOutput(static_cast<IMPEventOutput*>(eventOutput))
    , m_index(index)
{
    refreshPorts();
}

TInputOutput::~TInputOutput()
{
    // Closing comes first because it needs the connection service and the ids held in
    // m_selections. The owner is passed to the host as the client here, so it must still be alive.
    closePort(1);
    closePort(0);
    for (int direction : { 1, 0 }) {
        MPPortListFree(&m_hostLists[direction]);
        m_selections[direction].number.store(0);
        m_maps[direction].clear();
    }
    if (m_portConnection)
        m_portConnection->Release();
    if (m_portList)
        m_portList->Release();
}

IUnknown* TInputOutput::hostObject() const
{
    return m_owner ? m_owner->hostObject() : nullptr;
}

IUnknown* TInputOutput::client() const
{
    return m_owner ? static_cast<IMPInitialise*>(m_owner) : nullptr;
}

void TInputOutput::refreshPorts()
{
    IUnknown* host = hostObject();
    if (!m_portList && host
        && FAILED(host->QueryInterface(IID_IMPPortList, reinterpret_cast<void**>(&m_portList))))
        m_portList = nullptr;
    if (m_portList) {
        // The host reads its devices inside listPorts, so its answer is the current list: the
        // refresh waits for the listing itself, not for a fixed pause before it.
        for (int direction : { 0, 1 }) {
            MPPortListFree(&m_hostLists[direction]);
            // Only the number is dropped. The id and the open flag stay, so selecting the same
            // port again restores its number without a second open at the host.
            m_selections[direction].number.store(0);
            m_maps[direction].clear();
            m_portList->listPorts(direction == 1, &m_hostLists[direction]);
        }
    }
    if (!m_portConnection && host
        && FAILED(host->QueryInterface(
            IID_IMPPortConnection, reinterpret_cast<void**>(&m_portConnection))))
        m_portConnection = nullptr;
    for (int direction : { 0, 1 }) {
        const MPPortList& list = m_hostLists[direction];
        for (uint32_t i = 0; list.entries && i < list.count; ++i) {
            const MPPortEntry& entry = list.entries[i];
            // Port 3 named Synth becomes "3;Synth"; the number keeps ports of equal name apart
            // when portIdentity compares texts.
            m_maps[direction].insert(guidToQUuid(entry.id),
                QStringLiteral("%1;%2").arg(entry.number).arg(qStringFromOle(entry.name)));
        }
    }
    qCDebug(lcComponent) << "proxy" << m_index << "ports: inputs" << m_maps[0].values() << "outputs"
                         << m_maps[1].values();
}

bool TInputOutput::findPortNumber(const QUuid& id, int direction, unsigned* number) const
{
    unsigned found = 0;
    bool listed = false;
    if (validDirection(direction)) {
        const MPPortList& list = m_hostLists[direction];
        const GUID wanted = guidFromQUuid(id);
        for (uint32_t i = 0; list.entries && i < list.count && !listed; ++i) {
            const GUID entryId = list.entries[i].id;
            if (entryId == wanted) {
                found = list.entries[i].number;
                listed = true;
            }
        }
    }
    // Written even when nothing matched, so the caller gets 0 and not an old value. A null pointer
    // is allowed.
    if (number)
        *number = found;
    return listed;
}

int TInputOutput::hostSlot(int direction, int index)
{
    // The integer division drops the direction, so both directions of a proxy share one slot:
    // index 2 gives 4 / 2 - 1 = 1 for input and 5 / 2 - 1 = 1 for output.
    return (direction + 2 * index) / 2 - 1;
}

// Needs m_portConnection to be set; selectPort and closePort test it before they call.
HRESULT TInputOutput::connect(int action, const QUuid& id, int slot)
{
    const GUID port = guidFromQUuid(id);
    return m_portConnection->connectPort(
        action, &port, nullptr, &CLSID_CompIMPInitialise, client(), slot);
}

void TInputOutput::selectPort(const QUuid& id, int direction, int index)
{
    if (!validDirection(direction))
        return;
    unsigned number = 0;
    const bool found = findPortNumber(id, direction, &number);
    const int slot = hostSlot(direction, index);
    Selection& selection = m_selections[direction];
    bool open = found;
    if (m_portConnection) {
        if (selection.open) {
            // The wanted port is not listed, so the connection to close is the one held under the
            // old id.
            if (!found) {
                connect(MPPortClose, selection.id, slot);
                open = false;
            } else if (selection.id != id) {
                connect(MPPortChange, id, slot);
                open = true;
            } else {
                open = true;
            }
        } else {
            open = found && connect(MPPortOpen, id, slot) >= 0;
        }
    }
    // The id is kept even when it is not listed, so portId returns what was asked for.
    selection.id = id;
    selection.open = open;
    selection.number.store(number);
    qCDebug(lcComponent) << "proxy" << m_index << "direction" << direction << "port" << id
                         << "number" << number << (open ? "open" : "closed");
}

void TInputOutput::closePort(int direction)
{
    Selection& selection = m_selections[direction];
    if (m_portConnection && selection.open)
        connect(MPPortClose, selection.id, hostSlot(direction, m_index));
    selection.number.store(0);
    selection.id = QUuid();
    selection.open = false;
}

bool TInputOutput::isOpen(int direction) const
{
    return validDirection(direction) && m_selections[direction].open;
}

LONG TInputOutput::selectPorts(const QUuid ports[2], int index)
{
    selectPort(ports[1], 1, index);
    selectPort(ports[0], 0, index);
    return 0;
}

QUuid TInputOutput::portId(int direction)
{
    return validDirection(direction) ? m_selections[direction].id : QUuid();
}

int TInputOutput::read(int length, const void* data, bool afterStatus, bool drop)
{
    // Loaded once, so the null test and the call use the same pointer even if setMemAPI runs on
    // another thread in between.
    IMemAPI* memAPI = m_memAPI.load();
    if (!memAPI)
        return 0;
    return memAPI->MAPI_readMIDIFromPort(m_index, data, length, afterStatus, drop) == 0 ? length
                                                                                        : 0;
}

bool TInputOutput::outputData(int length, const void* data)
{
    const uint32_t port = outputPortNumber();
    if (!m_memAPI.load() || !m_eventOutput || port == 0 || length <= 0 || !data)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes[0] != 0xF0)
        return true; // only System Exclusive leaves through the console link
    MPEventRecord record;
    std::memset(&record, 0, sizeof record);
    record.type = 0;
    record.flags = 1;
    record.port = port;
    record.number = s_messageNumber.fetch_add(1);
    record.one = 1;
    // The F0 is left out of both fields: a six-byte message goes out with length 5 and data at its
    // second byte. data points into the caller's buffer, which must stay valid at least until
    // sendEvents returns.
    record.length = uint32_t(length - 1);
    record.data = bytes + 1;
    return m_eventOutput->sendEvents(&record, 1) == 0;
}

void TInputOutput::Release()
{
    // The proxy must have been made with new, and it may not be touched after this call.
    delete this;
}

QUuid TInputOutput::portIdentity(const QString& text, bool output)
{
    const TSystemMIDIMap& map = m_maps[output ? 1 : 0];
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value() == text)
            return it.key();
    }
    return QUuid();
}

QString TInputOutput::portName(const QUuid& id)
{
    return portNameIn(m_maps[0], m_maps[1], id);
}

int TInputOutput::numberOfPlugs(bool output)
{
    return int(m_maps[output ? 1 : 0].size());
}

const TSystemMIDIMap& TInputOutput::plugs(bool output)
{
    // This is the live map: refreshPorts clears and refills it, so iterators do not outlast a
    // refresh.
    return m_maps[output ? 1 : 0];
}
