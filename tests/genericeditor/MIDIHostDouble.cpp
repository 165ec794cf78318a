/*
 * Plays a MIDI host from vectors the test fills: ports and connection calls are answered from
 * them, and what the component sends is copied for later inspection. The fixture wires this
 * together: its constructor sets up ports and preferences before it creates the component,
 * initialise() hands over host and event output, and the destructor takes the component down
 * again. Port arrays and record payloads that cross the interface come from the task allocator.
 */
#include "MIDIHostDouble.h"

#include "COMSupport.h"
#include "IPrefsQuery.h"
#include "MPPortList.h"
#include "TestSupport.h"

#include "win/objbase.h"
#include "win/settingslocation.h"

#include <QSettings>

#include <cstring>

HRESULT MIDIHostDouble::QueryInterface(REFIID iid, void** out)
{
    // Checked before the base class sees the query, so a switched-off service is refused whatever
    // the base would answer.
    if ((iid == IID_IMPPortList && !offersPortList)
        || (iid == IID_IMPPortConnection && !offersConnection)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    if (iid == IID_IMPPortConnection) {
        *out = static_cast<IMPPortConnection*>(this);
        AddRef();
        return S_OK;
    }
    return HostObjectDouble::QueryInterface(iid, out);
}

HRESULT MIDIHostDouble::listPorts(BOOL output, MPPortList* out)
{
    const std::vector<HostPortDouble>& ports = output ? outputs : inputs;
    out->count = uint32_t(ports.size());
    out->entries = nullptr;
    if (ports.empty())
        return S_OK;
    // The block comes uninitialised, so a field the loop does not set holds garbage. An empty list
    // has returned above with null entries.
    out->entries = static_cast<MPPortEntry*>(CoTaskMemAlloc(ports.size() * sizeof(MPPortEntry)));
    for (size_t i = 0; i < ports.size(); ++i) {
        out->entries[i].number = ports[i].number;
        out->entries[i].id = guidFromQUuid(ports[i].id);
        out->entries[i].name = CreateOLEString(ports[i].name);
    }
    return S_OK;
}

HRESULT MIDIHostDouble::connectPort(int action, const GUID* port, OLECHAR* label,
    const CLSID* clientClass, IUnknown* client, int slot)
{
    // A null port or class is stored as a null id. The client is kept as a bare pointer without a
    // reference, fit for comparison only.
    calls.push_back({ action, port ? guidToQUuid(*port) : QUuid(), label == nullptr,
        clientClass ? guidToQUuid(*clientClass) : QUuid(), client, slot });
    return action == MPPortOpen ? openResult : S_OK;
}

HRESULT EventOutputRecorder::QueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IUnknown) {
        *out = static_cast<IMPEventOutput*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT EventOutputRecorder::sendEvents(MPEventRecord* records, unsigned count)
{
    // Guards against sent() copying the vector on another thread while it grows here.
    std::lock_guard<std::mutex> lock(m_lock);
    for (unsigned i = 0; i < count; ++i) {
        const MPEventRecord& record = records[i];
        // The copied record still points at the sender's buffer, which may be gone later; the byte
        // array keeps the contents.
        m_sent.push_back(
            { record, QByteArray(reinterpret_cast<const char*>(record.data), int(record.length)) });
    }
    // Returned after recording, so a send that is told to fail still shows up in sent().
    return result;
}

std::vector<SentRecord> EventOutputRecorder::sent() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sent;
}

namespace {

// The position is the next index dressed as a pointer. With three records the calls leave 1, 2 and
// then null, which marks the end. Null also means index 0, so a caller that goes on after it
// starts over.
HRESULT handOut(EventQueueDouble& queue, unsigned* count, MPEventRecord* record, void** position)
{
    const size_t index = reinterpret_cast<size_t>(*position);
    if (index >= queue.records.size()) {
        *count = 0;
        *position = nullptr;
        return S_OK;
    }
    *record = queue.records[index];
    *count = 1;
    queue.handedOut = index + 1;
    *position = index + 1 < queue.records.size() ? reinterpret_cast<void*>(index + 1) : nullptr;
    return S_OK;
}

} // namespace

HRESULT EventQueueDouble::firstEvent(
    unsigned* count, MPEventRecord* record, void** position, unsigned kindMask)
{
    // The mask is only noted for the test; it filters nothing.
    lastMask = kindMask;
    *position = nullptr;
    return handOut(*this, count, record, position);
}

HRESULT EventQueueDouble::nextEvent(
    unsigned* count, MPEventRecord* record, void** position, unsigned kindMask)
{
    lastMask = kindMask;
    return handOut(*this, count, record, position);
}

MPEventRecord ownedRecord(uint32_t port, const QByteArray& bytes)
{
    MPEventRecord record;
    std::memset(&record, 0, sizeof record);
    record.flags = 1;
    record.port = port;
    record.length = uint32_t(bytes.size());
    // The extra byte keeps the request above zero for an empty payload; length does not count it.
    auto* data = static_cast<uint8_t*>(CoTaskMemAlloc(size_t(bytes.size()) + 1));
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    record.data = data;
    return record;
}

ComponentOnHost::ComponentOnHost()
{
    m_host.inputs = { { 1, QUuid("{11111111-0000-4000-8000-000000000001}"), "Keyboard" },
        { 3, kInputId, "Console In" } };
    m_host.outputs = { { 4, kOutputId, "Console Out" } };
    writePortPreferences(kInputId, kOutputId);
    m_component = TComObjectBlock::create<CompIMPInitialise>(nullptr);
    void* filter = nullptr;
    m_component->QueryInterface(IID_IMPEventFilter, &filter);
    // The void pointer must first return to the interface type it was queried as; only then can
    // the cast down adjust the address.
    m_filter = static_cast<CompIMPEventFilter*>(static_cast<IMPEventFilter*>(filter));
}

ComponentOnHost::~ComponentOnHost()
{
    // Gives back the reference the constructor's query took. Host and output are members, so they
    // outlive this whole body.
    m_filter->Release();
    m_component->Terminate();
    m_component->Release();
    zt4r::test::processEventsFor(20); // the disposal's last step on the GUI thread
    writePortPreferences(QUuid(), QUuid());
}

void ComponentOnHost::writePortPreferences(const QUuid& input, const QUuid& output)
{
    QSettings settings(QLatin1String(kZt4rSettingsOrganization), QStringLiteral("zt4r"));
    settings.setValue(preferenceSettingsKey(kPrefConsoleInputPort), input.toString());
    settings.setValue(preferenceSettingsKey(kPrefConsoleOutputPort), output.toString());
}

void ComponentOnHost::initialise()
{
    uint32_t flags = 0;
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(m_component->Initialise(m_host.unknown(), &m_output, nullptr, nullptr, &flags), S_OK);
    ASSERT_NE(proxy(), nullptr);
}

ModelDouble* ComponentOnHost::model() const
{
    return dynamic_cast<ModelDouble*>(m_component->memAPI());
}
