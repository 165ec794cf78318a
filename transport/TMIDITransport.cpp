/*
 * Joins incoming MIDI bytes into whole messages and hands them to the registered readers. One
 * recursive mutex guards the reader list and the half-built message, and stays held while readers
 * run. A pusher thread sleeps on the wake event and calls read after each wake-up, so it has to be
 * joined before the event is closed. Port names, numbers and lists are parsed from the accessor's
 * texts, whose fields are separated by semicolons.
 */
#include "TMIDITransport.h"

#include "AnnotatedLocker.h"
#include "MPPortList.h"
#include "TMIDIEventPushThread.h"
#include "TWinMIDI.h"
#include "TransportLog.h"

#include "COMSupport.h"
#include "ThreadUtilities.h"

#include "win/objbase.h"
#include "win/synchapi.h"
#include "win/threadsan.h"

#include <QStringList>

#include <atomic>
#include <new>

namespace {

// Transports created so far in the process; names each one's wake event.
std::atomic<int> s_transportCount { 0 };

// Ties each port's id to its text while MIDIPorts sorts, so the id can be cut off again
// afterwards.
const QString kPortIdSeparator = QStringLiteral("<;>");

// What stands in for a transport that could not be created: it has no ports and sends nothing.
class TNoMIDITransport final : public TMIDITransport {
public:
    TNoMIDITransport()
        : TMIDITransport(NoTransport {})
    {
    }
    int numberOfInputs() const override { return 0; }
    int numberOfOutputs() const override { return 0; }
    QUuid getInpPortDescriptor(int) const override { return QUuid(); }
    QUuid getOutPortDescriptor(int) const override { return QUuid(); }
    void* openInput(int) override { return nullptr; }
    int closeInput() override { return -1; }
    void* openOutput(int) override { return nullptr; }
    int closeOutput() override { return -1; }
    bool outputData(int, const void*) override { return false; }
};

bool handsOverAtOnce(unsigned char status)
{
    // Channel messages, and real-time bytes, which may come between the pieces of a System
    // Exclusive message and must not end up inside it.
    return (status >= 0x80 && status <= 0xEF) || status >= 0xF8;
}

} // namespace

TMIDITransport::TMIDITransport(IMIDIPortAccessor* accessor)
    : m_accessor(accessor)
{
    int number = ++s_transportCount;
    QString name = QStringLiteral("qk2.framework.transport - (%1) - ").arg(number);
    auto* text = reinterpret_cast<const OLECHAR*>(name.utf16());
    m_wakeEvent = OpenEventW(EVENT_ALL_ACCESS, FALSE, text);
    // A created event is auto-reset and starts signalled, so the first wait on it returns at once.
    if (!m_wakeEvent)
        m_wakeEvent = CreateEventW(nullptr, FALSE, TRUE, text);
    qCDebug(lcTransport) << "transport" << number << "created";
}

TMIDITransport::TMIDITransport(NoTransport)
    : m_valid(false)
{
}

TMIDITransport::~TMIDITransport()
{
    stopPusherThread();
    if (m_wakeEvent)
        CloseHandle(m_wakeEvent);
}

unsigned TMIDITransport::AddRef()
{
    if (!m_valid)
        return 0;
    return ++m_refCount;
}

unsigned TMIDITransport::Release()
{
    if (!m_valid)
        return 0;
    if (--m_refCount > 0)
        return m_refCount;
    terminate();
    delete this;
    return 0;
}

void TMIDITransport::terminate()
{
    m_terminated.store(true);
}

bool TMIDITransport::valid() const
{
    return m_valid;
}

void TMIDITransport::registerMIDIobserver(TMIDIReaderRefConInterface* reader)
{
    AnnotatedLocker lock(m_mutex);
    if (reader && !m_readers.contains(reader))
        m_readers.append(reader);
}

void TMIDITransport::handOver(int length, const void* data, bool afterStatus)
{
    // Callers hold m_mutex. The flag is tested before each reader, so a reader that terminates the
    // transport keeps the bytes from those after it.
    for (TMIDIReaderRefConInterface* reader : std::as_const(m_readers)) {
        if (m_terminated.load())
            return;
        reader->read(length, data, afterStatus, false);
    }
}

int TMIDITransport::read(int length, const void* data, bool afterStatus, bool)
{
    AnnotatedLocker lock(m_mutex);
    // The pusher thread's call with length 0 and no data would end here, leaving the assembly
    // untouched.
    if (m_terminated.load() || length <= 0 || !data)
        return length;
    auto* bytes = static_cast<const unsigned char*>(data);
    // These bypass the assembly, so a clock byte F8 arriving between two pieces leaves the pending
    // message as it was.
    if (handsOverAtOnce(bytes[0])) {
        handOver(length, data, true);
        return length;
    }
    // With F0 43 and then 10 F7, the first call sets the message pending and the second completes
    // it: the readers get F0 43 10 F7 in one call.
    bool start = !afterStatus || bytes[0] == 0xF0;
    bool end = bytes[length - 1] == 0xF7;
    if (m_pending && bytes[0] == 0xF0) {
        // The pending message was cut short: joined to this one it would swallow it whole.
        m_cutShort.dropped(m_message.size());
        m_pending = false;
        m_message.clear();
    }
    if (!m_pending) {
        if (!start)
            return length; // a piece of a message whose beginning was not seen
        if (end) {
            handOver(length, data, afterStatus);
            return length;
        }
        m_pending = true;
        m_message.clear();
    }
    m_message.append(static_cast<const char*>(data), length);
    if (end) {
        // The message is moved out and the state reset before the readers run, because the
        // recursive mutex lets a reader call back into this object and change m_message.
        TMIDIEvent message = std::move(m_message);
        m_message = TMIDIEvent();
        m_pending = false;
        handOver(int(message.size()), message.constData(), afterStatus);
    }
    return length;
}

void TMIDITransport::doEvent(TMIDIEvent& event)
{
    AnnotatedLocker lock(m_mutex);
    handOver(int(event.size()), event.constData(), true);
}

void TMIDITransport::discardPendingMessage()
{
    AnnotatedLocker lock(m_mutex);
    m_pending = false;
    m_message.clear();
}

QString TMIDITransport::portText(const QUuid& id, bool output, bool* found) const
{
    // Callers check m_accessor first. found tells an unknown id from a port whose text is empty.
    const TSystemMIDIMap& map = m_accessor->plugs(output);
    auto it = map.constFind(id);
    *found = it != map.constEnd();
    return *found ? it.value() : QString();
}

QString TMIDITransport::friendlyName(const QUuid& id) const
{
    QString name;
    if (m_accessor) {
        bool found = false;
        // Outputs are searched before inputs, so an id in both maps takes its output text.
        QString text = portText(id, true, &found);
        if (!found)
            text = portText(id, false, &found);
        if (found) {
            // The second non-empty field is the name: "3;Desk<[Out]>" gives "Desk". A text without
            // one gives an empty name, and the id is returned instead.
            name = text.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(1);
            name.remove(QStringLiteral("<[Inp]>"));
            name.remove(QStringLiteral("<[Out]>"));
        }
    }
    return name.isEmpty() ? id.toString() : name;
}

int TMIDITransport::getInpDescriptorPort(const QUuid& id) const
{
    bool found = false;
    QString text = m_accessor ? portText(id, false, &found) : QString();
    // The number is the first field, so "2;Desk" gives 2; a field that is not a number gives 0.
    return found ? text.section(QLatin1Char(';'), 0, 0).toInt() : 0;
}

int TMIDITransport::getOutDescriptorPort(const QUuid& id) const
{
    bool found = false;
    QString text = m_accessor ? portText(id, true, &found) : QString();
    return found ? text.section(QLatin1Char(';'), 0, 0).toInt() : 0;
}

int TMIDITransport::midi_msg_length(unsigned char status) const
{
    static const int kSystem[16] = { 1, 1, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    static const int kByKind[16] = { 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 2, 2, 3, 1 };
    // System statuses are looked up by low nibble, the others by high nibble: F2 gives 3, C5 gives
    // 2, and a data byte below 80 gives 1. F0 gives 1, not the length of its message.
    if (status >= 0xF0)
        return kSystem[status & 0x0F];
    return kByKind[status >> 4];
}

void TMIDITransport::MIDIPorts(IMIDIPortAccessor* accessor, bool output, void* list)
{
    auto* record = static_cast<MPPortList*>(list);
    if (!record || record->entries || !accessor)
        return;
    QStringList texts;
    const TSystemMIDIMap& map = accessor->plugs(output);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        texts << it.value() + kPortIdSeparator + it.key().toString();
    // The order is that of strings, not numbers: "10;" comes before "2;".
    texts.sort();
    int count = qMin(accessor->numberOfPlugs(output), int(texts.size()));
    // The count stays 0 until the entries are filled, so a failed allocation leaves a valid empty
    // list.
    record->count = 0;
    if (count <= 0)
        return;
    record->entries
        = static_cast<MPPortEntry*>(CoTaskMemAlloc(size_t(count) * sizeof(MPPortEntry)));
    if (!record->entries)
        return;
    for (int i = 0; i < count; ++i) {
        const QString& text = texts.at(i);
        // The last separator is the one added above, even if the port text contains the same
        // characters. "2;Desk<;>{id}" splits into number 2, name "Desk" and the id.
        int separator = int(text.lastIndexOf(kPortIdSeparator));
        QStringList fields = text.left(separator).split(QLatin1Char(';'));
        MPPortEntry& entry = record->entries[i];
        entry.number = fields.value(0).toUInt();
        entry.id = guidFromQUuid(QUuid(text.mid(separator + kPortIdSeparator.size())));
        entry.name = CreateOLEString(fields.value(1));
    }
    record->count = uint32_t(count);
}

void TMIDITransport::startPusherThread()
{
    if (m_pusher)
        return;
    m_pusher = new TMIDIEventPushThread(this, m_wakeEvent);
    // Pairs with the annotation at the start of the thread's run.
    ZT4R_HAPPENS_BEFORE(m_pusher);
    m_pusher->start(QThread::TimeCriticalPriority);
}

void TMIDITransport::stopPusherThread()
{
    if (m_wakeEvent)
        SetEvent(m_wakeEvent);
    if (!m_pusher)
        return;
    m_pusher->stop();
    // The stop flag must be set before this wake-up: the thread may have used up the earlier one
    // without seeing the flag, and would then sleep out its full wait.
    SetEvent(m_wakeEvent);
    // A QThread must have finished before it is deleted.
    NS_Utilities::joinThread(*m_pusher, "MIDI input pusher");
    ZT4R_HAPPENS_AFTER(m_pusher);
    delete m_pusher;
    m_pusher = nullptr;
}

TMIDITransport& MIDITransportInstance(IMIDIPortAccessor* accessor)
{
    auto* transport = new (std::nothrow) TWinMIDI(accessor);
    if (transport && transport->constructed())
        return *transport;
    qCWarning(lcTransport) << "no MIDI transport: its buffers could not be allocated";
    delete transport;
    // Every failed call returns this same object, which lives until the process ends.
    static TNoMIDITransport none;
    return none;
}
