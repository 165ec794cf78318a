/*
 * Answers the component's COM calls: it hands out the host's interfaces, keeps the notification
 * sinks and passes MIDI requests on to the HostMIDI member. The component gets the connection
 * point from FindConnectionPoint and advises its sink there; when HostMIDI signals portsChanged,
 * notify() tells the sinks. Reference counts are bookkeeping only, as a count that reaches zero
 * deletes nothing. The console port choice is stored by the host and read through RunConsolePorts
 * under a lock of its own.
 */
#include "HostObject.h"

#include "HostLog.h"

namespace {

// The caller names Interface so that the pointer is converted to that base before it becomes a
// void*. HostObject has several bases at different addresses, and a plain this would give the
// component the wrong method table.
template <class Interface> HRESULT answer(Interface* object, void** out)
{
    object->AddRef();
    *out = object;
    return S_OK;
}

// The answer of an object with one interface besides IUnknown.
template <class Interface> HRESULT answerOwn(Interface* object, REFIID iid, REFIID own, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == own)
        return answer(object, out);
    *out = nullptr;
    return E_NOINTERFACE;
}

} // namespace

HostNotificationPoint::~HostNotificationPoint()
{
    // Gives back the references of sinks that were never unadvised.
    for (IMPNotificationSink* sink : std::as_const(m_sinks))
        sink->Release();
}

HRESULT HostNotificationPoint::QueryInterface(REFIID iid, void** out)
{
    return answerOwn<IConnectionPoint>(this, iid, IID_IConnectionPoint, out);
}

HRESULT HostNotificationPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    // QueryInterface hands over a reference along with the pointer, and the map keeps that one, so
    // no AddRef follows. When it fails, neither the cookie nor the map is touched.
    IMPNotificationSink* asked = nullptr;
    if (FAILED(sink->QueryInterface(IID_IMPNotificationSink, reinterpret_cast<void**>(&asked)))
        || !asked)
        return CONNECT_E_CANNOTCONNECT;
    *cookie = m_nextCookie++;
    m_sinks.insert(*cookie, asked);
    qCDebug(lcHost) << "sink advised, cookie" << *cookie;
    return S_OK;
}

HRESULT HostNotificationPoint::Unadvise(DWORD cookie)
{
    // The entry leaves the map before Release, so code run by the sink's release no longer finds
    // it here. An unknown or already used cookie yields null.
    IMPNotificationSink* sink = m_sinks.take(cookie);
    if (!sink)
        return CONNECT_E_NOCONNECTION;
    qCDebug(lcHost) << "sink unadvised, cookie" << cookie;
    sink->Release();
    return S_OK;
}

void HostNotificationPoint::notify(const tagMPMSG& message)
{
    // A sink may unadvise while it is told.
    const QList<IMPNotificationSink*> sinks = m_sinks.values();
    // The copied list needs references of its own: Unadvise during OnNotify drops the map's, which
    // may be the last. A sink unadvised by an earlier one in this round is still told once more.
    for (IMPNotificationSink* sink : sinks)
        sink->AddRef();
    for (IMPNotificationSink* sink : sinks) {
        sink->OnNotify(&message);
        sink->Release();
    }
}

HostObject::HostObject()
{
    // HostObject is no QObject, so m_midi serves as the context: a signal emitted on another
    // thread is queued to m_midi's thread, and the connection ends with m_midi.
    // m_notificationPoint is declared before m_midi and therefore outlives it.
    QObject::connect(&m_midi, &HostMIDI::portsChanged, &m_midi, [this] {
        qCDebug(lcHost) << "telling the component that the MIDI ports changed";
        m_notificationPoint.notify(tagMPMSG { GUID_MPPortsChanged });
    });
}

HRESULT HostObject::QueryInterface(REFIID iid, void** out)
{
    // A null out skips these branches and gets E_POINTER from answerOwn. IUnknown is answered
    // there as well, through the same base that unknown() uses, so the object has one identity.
    if (out && iid == IID_IMPPortList)
        return answer<IMPPortList>(this, out);
    if (out && iid == IID_IMPPortConnection)
        return answer<IMPPortConnection>(this, out);
    if (out && iid == IID_IMPHostService)
        return answer<IMPHostService>(this, out);
    return answerOwn<IConnectionPointContainer>(this, iid, IID_IConnectionPointContainer, out);
}

HRESULT HostObject::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (!point)
        return E_POINTER;
    if (iid != IID_IMPNotificationSink) {
        *point = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    return answer<IConnectionPoint>(&m_notificationPoint, reinterpret_cast<void**>(point));
}

HRESULT HostObject::listPorts(BOOL output, MPPortList* out)
{
    return m_midi.listPorts(output != FALSE, out);
}

HRESULT HostObject::connectPort(
    int action, const GUID* port, OLECHAR*, const CLSID*, IUnknown* client, int slot)
{
    return m_midi.connectPort(action, port, client, slot);
}

HRESULT HostObject::sendEvents(MPEventRecord* records, unsigned count)
{
    return m_midi.sendEvents(records, count);
}

HRESULT HostObject::RunConsolePorts(GUID* input, GUID* output)
{
    if (!input || !output)
        return E_POINTER;
    // Works on a copy taken under the lock, so both ids come from one choice. Without a choice the
    // answer is S_FALSE, which SUCCEEDED() accepts, and the two GUIDs stay unwritten.
    const std::optional<ConsolePortChoice> ports = runConsolePorts();
    if (!ports)
        return S_FALSE;
    *input = guidFromQUuid(ports->input);
    *output = guidFromQUuid(ports->output);
    return S_OK;
}

void HostObject::setRunConsolePorts(const std::optional<ConsolePortChoice>& ports)
{
    std::lock_guard<std::mutex> lock(m_runPortsLock);
    m_runPorts = ports;
}

std::optional<ConsolePortChoice> HostObject::runConsolePorts() const
{
    std::lock_guard<std::mutex> lock(m_runPortsLock);
    return m_runPorts;
}
