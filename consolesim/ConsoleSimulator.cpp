// The virtual console: its worker thread, the log, parameter traffic, library replies, bulk
// answers and dumps, and the faults applied to what it sends.
#include "ConsoleSimulator.h"

#include "BulkBlockDirectory.h"
#include "mem_col_base.h"
#include "mem_desc_names.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>

using namespace ConsoleSysEx;

namespace zt4r::consolesim {

namespace {

// Copies the bytes, so the result outlives the stack buffers and wire buffers it is made from. The
// length must not be negative: QByteArray would then look for a terminating zero instead.
QByteArray bytesOf(const uint8_t* data, int length)
{
    return QByteArray(reinterpret_cast<const char*>(data), length);
}

// The size test comes first because byte 2 is read next. Only the upper four bits of that byte are
// compared, so the lower four may hold anything.
bool isBulkPacket(const QByteArray& m)
{
    return m.size() > 4 && (uint8_t(m[2]) & 0xF0) == kTypeBulkDump;
}

} // namespace

// The wire may be null; the simulator then handles its queues but transmits nothing. The memory is
// filled before the worker starts, and the worker starts in the body, when the members it uses
// have been constructed. The callbacks come last, so a message can arrive only once there is a
// thread to handle it.
ConsoleSimulator::ConsoleSimulator(IConsoleWire* wire, uint8_t midiChannel, QObject* parent)
    : QObject(parent)
    , m_wire(wire)
    , m_channel(midiChannel & 0x0F)
{
    powerOn(m_memory, ConsoleFrame::Channels48);
    m_worker = std::thread([this] { workLoop(); });
    if (m_wire) {
        m_wire->setReceiver([this](const uint8_t* data, size_t length) { receive(data, length); });
        m_wire->setListeningWatcher([this] { keepAliveNow(); });
    }
}

// The wire must still exist here, since its callbacks are removed first. The flag is set under the
// lock the worker tests it with, so the wake cannot slip in between its test and its wait. The
// join lets a message in handling finish; whatever is still queued is dropped.
ConsoleSimulator::~ConsoleSimulator()
{
    if (m_wire) {
        m_wire->setListeningWatcher({});
        m_wire->setReceiver({});
    }
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

// ---- Settings --------------------------------------------------------------------------------

void ConsoleSimulator::start()
{
    // The first message leaves at once and the schedule begins one interval later: with an
    // interval of 500 ms they leave at about 0, 500 and 1000 ms.
    sendKeepAlive();
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_keepAliveOn = true;
        m_nextKeepAlive = Clock::now() + std::chrono::milliseconds(m_keepAliveMs);
    }
    m_wake.notify_all();
}

// Ends the keep-alive messages only; requests are still answered. The worker needs no wake: if it
// wakes at the old due time, it finds the flag off and waits again.
void ConsoleSimulator::stop()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_keepAliveOn = false;
}

// Called by the wire when its listener changes. It only moves the due time, so the message leaves
// from the worker and the wire is not entered again from within its own callback.
void ConsoleSimulator::keepAliveNow()
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (!m_keepAliveOn)
            return;
        m_nextKeepAlive = Clock::now();
    }
    m_wake.notify_all();
}

bool ConsoleSimulator::running() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_keepAliveOn;
}

void ConsoleSimulator::setKeepAliveInterval(int ms)
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // At least 1 ms, because an interval of 0 would make the next message due at once each
        // time and keep the worker from ever sleeping.
        m_keepAliveMs = ms > 0 ? ms : 1;
        if (m_keepAliveOn)
            m_nextKeepAlive = Clock::now() + std::chrono::milliseconds(m_keepAliveMs);
    }
    m_wake.notify_all();
}

// Silence is tested when a message is about to leave, so what falls due meanwhile is lost and not
// logged as sent. Incoming messages are still logged and still change the memory.
void ConsoleSimulator::setSilent(bool silent)
{
    QMutexLocker lock(&m_lock);
    m_silent = silent;
}

// Off, new meter and time code requests are ignored and due stream messages are discarded.
// Requests already running keep their own end times, so they can go on if this is switched on
// again before then.
void ConsoleSimulator::setStreams(bool on)
{
    QMutexLocker lock(&m_lock);
    m_streams = on;
}

bool ConsoleSimulator::silent() const
{
    QMutexLocker lock(&m_lock);
    return m_silent;
}

void ConsoleSimulator::setMidiChannel(uint8_t channel)
{
    QMutexLocker lock(&m_lock);
    m_channel = channel & 0x0F;
}

uint8_t ConsoleSimulator::midiChannel() const
{
    QMutexLocker lock(&m_lock);
    return m_channel;
}

void ConsoleSimulator::setFrame(ConsoleFrame frame)
{
    setModelName(m_memory, frame);
}

void ConsoleSimulator::setHeadAmpsConnected(bool connected)
{
    connectHeadAmps(m_memory, connected);
}

void ConsoleSimulator::setLibraryReplies(const LibraryReplies& replies)
{
    QMutexLocker lock(&m_lock);
    m_replies = replies;
}

void ConsoleSimulator::setFastSyncCodec(const FastSyncCodec& codec)
{
    QMutexLocker lock(&m_lock);
    m_codec = codec;
}

void ConsoleSimulator::setFault(Fault fault, int times, int value)
{
    m_faults.set(fault, times, value);
}

// One fault can be armed at a time; a second call replaces the first. The predicate runs on the
// worker after a message has been handled, so the answer to the matching message is still free of
// the fault. It runs with m_lock held and must not call methods that take that lock, such as
// silent() or sent(), or it blocks forever.
void ConsoleSimulator::setFaultAfter(
    std::function<bool(const QByteArray&)> after, Fault fault, int times, int value)
{
    QMutexLocker lock(&m_lock);
    m_armedFault = ArmedFault { std::move(after), fault, times, value };
}

// The predicate is tested before the message is handled, so the answer to the matching message is
// the first one held. It runs with m_queueLock held and must not call methods that take it. After
// one match it is cleared, and answers stay held until released. Keep-alive messages and changes
// made at the console are not held.
void ConsoleSimulator::holdAnswersFrom(std::function<bool(const QByteArray&)> from)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_holdFrom = std::move(from);
}

// The held answers lose the delay they were given and become due now, in the order they were held.
// Clearing the flag and queueing them happen under one lock, so no new answer can get in between.
void ConsoleSimulator::releaseAnswers()
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_holdFrom = nullptr;
        m_holding = false;
        const Clock::time_point now = Clock::now();
        QList<QByteArray> held;
        held.swap(m_held);
        for (QByteArray& m : held)
            enqueueLocked(std::move(m), now);
    }
    m_wake.notify_all();
}

bool ConsoleSimulator::holdingAnswers() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_holding;
}

void ConsoleSimulator::clearFault(Fault fault)
{
    m_faults.clear(fault);
}

// Held answers are thrown away here, where releaseAnswers() would send them. The locks are taken
// one after the other, not nested, so this adds no lock order to respect.
void ConsoleSimulator::clearFaults()
{
    {
        QMutexLocker lock(&m_lock);
        m_armedFault.reset();
    }
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_holdFrom = nullptr;
        m_holding = false;
        m_held.clear();
    }
    m_faults.clearAll();
}

int ConsoleSimulator::faultTimesLeft(Fault fault) const
{
    return m_faults.timesLeft(fault);
}

// ---- Memory ----------------------------------------------------------------------------------

void ConsoleSimulator::setValue(int element, int parameter, int channel, int32_t value)
{
    m_memory.setValue(element, parameter, channel, value);
}

// Waits first for the worker to handle what has already arrived, so a test can send a change and
// read its effect straight away.
int32_t ConsoleSimulator::value(int element, int parameter, int channel) const
{
    catchUp();
    return m_memory.value(element, parameter, channel);
}

bool ConsoleSimulator::hasValue(int element, int parameter, int channel) const
{
    return m_memory.hasAddress(element, parameter, channel);
}

QByteArray ConsoleSimulator::blockImage(int block, int index) const
{
    catchUp();
    return m_memory.image(block, index);
}

int ConsoleSimulator::blockImageSize(int block) const
{
    return m_memory.imageSize(block);
}

int ConsoleSimulator::setBlockImage(int block, int index, const QByteArray& image)
{
    return m_memory.setImage(block, index, image);
}

int ConsoleSimulator::storeLibraryEntry(int library, int entry, int part, int channel)
{
    return m_memory.storeEntry(library, entry, part, channel);
}

int ConsoleSimulator::clearLibraryEntry(int library, int entry)
{
    return m_memory.clearEntry(library, entry);
}

bool ConsoleSimulator::libraryEntryUsed(int library, int entry) const
{
    catchUp();
    return m_memory.entryUsed(library, entry);
}

// ---- What the console sends of its own -------------------------------------------------------

int ConsoleSimulator::changeAtConsole(int element, int parameter, int channel, int32_t value)
{
    // The messages are built from this list, which the memory fills in, and not from the
    // arguments, so the editor is told the values the memory reports after its rules have run.
    ConsoleMemory::Values changed;
    const int status = m_memory.applyValue(element, parameter, channel, value, &changed);
    // The change itself first, then what the rules moved with it.
    std::stable_partition(changed.begin(), changed.end(), [&](const ConsoleMemory::Value& v) {
        return v.element == element && v.parameter == parameter && v.channel == channel;
    });
    for (const QByteArray& m : changeMessages(changed))
        send(m);
    return status;
}

// Writes the value with setValue(), without applyValue() and its list of changes, so this one
// message is all that leaves. Use changeAtConsole() to have the rules run and reported.
void ConsoleSimulator::sendParameterChange(int element, int parameter, int channel, int32_t value)
{
    setValue(element, parameter, channel, value);
    uint8_t buf[kParameterChangeLength];
    const int n
        = buildParameterChange(buf, sizeof buf, midiChannel(), element, parameter, channel, value);
    send(bytesOf(buf, n));
}

int ConsoleSimulator::storeAtConsole(int library, int entry, int object)
{
    return libraryKeyAtConsole(true, library, entry, object);
}

int ConsoleSimulator::recallAtConsole(int library, int entry, int object)
{
    return libraryKeyAtConsole(false, library, entry, object);
}

// The block needs a name, because the message to the editor carries it; without one the memory is
// left alone. The message goes out only on status 0. No list of changed values is collected, so
// the editor learns of a store or recall from the function message alone.
int ConsoleSimulator::libraryKeyAtConsole(bool store, int library, int entry, int object)
{
    const TBulkBlockRow* row = findBulkBlockById(short(library));
    if (!row || !row->name)
        return kMemNotAvailable;
    const TObjectPart at = consoleObjectToPart(library, object);
    const int status = store ? m_memory.storeEntry(library, entry, at.part, at.index)
                             : m_memory.recallEntry(library, entry, at.part, at.index);
    if (status == 0)
        sendFunction(store ? "LibStr__" : "LibRcl__", row->name, { entry, object });
    return status;
}

// The position in the list is the channel: values { 5, 7 } put 5 in channel 0 and 7 in channel 1.
// The memory is written before the message is built and keeps the values even if no message
// results.
void ConsoleSimulator::sendParameterBroadcast(
    int element, int parameter, const QList<int32_t>& values)
{
    for (int ch = 0; ch < values.size(); ++ch)
        setValue(element, parameter, ch, values[ch]);
    QByteArray buf(kMaxMessage, '\0');
    const int n = buildParameterBroadcast(reinterpret_cast<uint8_t*>(buf.data()), buf.size(),
        midiChannel(), element, parameter, values.constData(), int(values.size()));
    buf.truncate(n);
    if (n > 0)
        send(buf);
}

void ConsoleSimulator::sendKeepAlive()
{
    uint8_t buf[kKeepAliveLength];
    const int n = buildKeepAlive(buf, sizeof buf, midiChannel());
    send(bytesOf(buf, n));
}

void ConsoleSimulator::sendRaw(const QByteArray& bytes)
{
    send(bytes);
}

// Sends one meter message outside the running streams. The buffer allows 10 bytes around the
// levels, so 32 levels get 42 bytes, and is then cut to the length the builder reports. It goes
// through send(), so unlike a stream message it is logged and follows the wire fault.
QByteArray ConsoleSimulator::sendMeterData(
    int group, int block, int first, const QByteArray& levels)
{
    QByteArray message(10 + levels.size(), Qt::Uninitialized);
    const int n = buildMeterData(reinterpret_cast<uint8_t*>(message.data()), int(message.size()),
        midiChannel(), group, block, first, reinterpret_cast<const uint8_t*>(levels.constData()),
        int(levels.size()));
    message.truncate(n);
    if (n > 0)
        send(message);
    return message;
}

QByteArray ConsoleSimulator::sendTimeCode(const QByteArray& data)
{
    QByteArray message(7 + data.size(), Qt::Uninitialized);
    const int n = buildTimeCodeData(reinterpret_cast<uint8_t*>(message.data()), int(message.size()),
        midiChannel(), reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
    message.truncate(n);
    if (n > 0)
        send(message);
    return message;
}

QByteArray ConsoleSimulator::functionMessage(
    const char* first, const char* second, const QList<int32_t>& args) const
{
    QByteArray buf(kMaxMessage, '\0');
    const int n
        = buildFunction(reinterpret_cast<uint8_t*>(buf.data()), int(buf.size()), midiChannel(),
            Direction::In, kTypeChange, first, second, args.constData(), int(args.size()));
    buf.truncate(n);
    return buf;
}

// A keepBytes within the message length cuts it short but still closes it with the end byte, so
// the receiver gets a complete frame with too little in it: keepBytes 10 sends 11 bytes. A
// negative value, or one not below the length, sends the message whole. The return value is what
// was sent, or empty if nothing could be built.
QByteArray ConsoleSimulator::sendFunction(
    const char* first, const char* second, const QList<int32_t>& args, int keepBytes)
{
    QByteArray m = functionMessage(first, second, args);
    if (m.isEmpty())
        return m;
    if (keepBytes >= 0 && keepBytes < m.size()) {
        m.truncate(keepBytes);
        m.append(char(kEnd));
    }
    send(m);
    return m;
}

// ---- The wire and the queues -----------------------------------------------------------------

ConsoleSimulator::Clock::duration ConsoleSimulator::wireTime(int bytes)
{
    // The value of the wire fault is a rate in bytes per second; zero or less selects the default.
    // At 3125 bytes per second a message of 100 bytes takes 100 * 1000000 / 3125 = 32000
    // microseconds, or 32 ms. The product is 64 bits wide because an int would overflow from 2148
    // bytes on.
    const int rate
        = m_faults.value(Fault::Wire) > 0 ? m_faults.value(Fault::Wire) : kWireBytesPerSecond;
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::microseconds(qint64(bytes) * 1000000 / rate));
}

// Without the wire fault the message leaves on the caller's thread at once, and can overtake
// answers that still wait in the queue. With the fault it has to queue, so that it shares the line
// with them.
void ConsoleSimulator::send(const QByteArray& message)
{
    if (message.isEmpty())
        return;
    if (m_faults.active(Fault::Wire)) {
        enqueue(message, Clock::now());
        return;
    }
    transmit(message);
}

void ConsoleSimulator::enqueue(QByteArray message, Clock::time_point at)
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        enqueueLocked(std::move(message), at);
    }
    m_wake.notify_all();
}

// The flag is read under the same lock that sets and clears it, so an answer is either held or
// queued, never lost between the two. A held answer does not keep its due time.
void ConsoleSimulator::enqueueAnswer(QByteArray message, Clock::time_point at)
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_holding) {
            m_held.append(std::move(message));
            return;
        }
        enqueueLocked(std::move(message), at);
    }
    m_wake.notify_all();
}

// The caller must hold m_queueLock, which also guards m_outFree. At 1000 bytes per second,
// messages of 50 and 30 bytes that are both due at 0 ms arrive at 50 and 80 ms, since the second
// starts when the first has left the line free.
void ConsoleSimulator::enqueueLocked(QByteArray message, Clock::time_point at)
{
    // The wire carries one message at a time; it arrives whole after its length.
    if (m_faults.take(Fault::Wire)) {
        const Clock::time_point start = at > m_outFree ? at : m_outFree;
        at = m_outFree = start + wireTime(int(message.size()));
    }
    m_outbound.emplace(at, std::move(message));
}

// Callers are the worker and any thread that sends directly; m_sendLock keeps the log in the same
// order as the wire. Packets set aside for reordering follow the first message that gets out after
// them. m_lock is released before the wire is called, so a wire that delivers an incoming message
// from within send() does not block on the log.
void ConsoleSimulator::transmit(const QByteArray& message)
{
    if (!m_wire || silent())
        return;
    std::lock_guard<std::mutex> lock(m_sendLock);
    QList<QByteArray> held;
    {
        QMutexLocker state(&m_lock);
        m_sent.append(message);
        held.swap(m_reordered);
        m_sent.append(held);
    }
    m_wire->send(reinterpret_cast<const uint8_t*>(message.constData()), size_t(message.size()));
    for (const QByteArray& m : held)
        m_wire->send(reinterpret_cast<const uint8_t*>(m.constData()), size_t(m.size()));
}

bool ConsoleSimulator::streams() const
{
    QMutexLocker lock(&m_lock);
    return m_streams;
}

// The messages are taken even when they will not be sent, because taking them moves the next due
// time on; otherwise the worker would find the streams due again on each pass and never sleep.
// They bypass the log and the faults.
void ConsoleSimulator::sendStreams(Clock::time_point now)
{
    const QList<QByteArray> messages = m_meters.take(now, midiChannel());
    if (!m_wire || silent() || !streams())
        return;
    std::lock_guard<std::mutex> lock(m_sendLock);
    for (const QByteArray& m : messages)
        m_wire->send(reinterpret_cast<const uint8_t*>(m.constData()), size_t(m.size()));
}

// Runs on the worker, within the handling of the message it answers, which is why m_arrived is the
// right reference. An empty list returns before any fault is used up. Silent and stale apply to
// the whole answer; the other packet faults below are drawn for each message in turn.
void ConsoleSimulator::answer(QList<QByteArray> messages, int extraDelayMs)
{
    if (messages.isEmpty() || m_faults.take(Fault::Silent))
        return;
    if (m_faults.take(Fault::StaleAcknowledgement)) {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_stale.append(messages);
        return;
    }
    int delayMs = extraDelayMs;
    // The value of this fault is in milliseconds: a reply delay of 20 with a slow fault of 500
    // makes the answer due 520 ms after the arrival.
    if (m_faults.take(Fault::Slow))
        delayMs += m_faults.value(Fault::Slow);
    // Counted from the arrival of what is answered: how late this thread came to handle it
    // is no part of the console's behaviour; its processing time is the delay above.
    const Clock::time_point at = m_arrived + std::chrono::milliseconds(delayMs);
    for (QByteArray& m : messages) {
        // Dropping is decided first, so a dropped message uses up none of the faults below.
        if (m_faults.take(Fault::DropPacket))
            continue;
        // The bulk test stands before the take, so the fault waits for a bulk packet and is not
        // spent on a function reply. The byte before the end byte is raised by one and kept to
        // seven bits, so 0x7F becomes 0x00 and not a status byte.
        if (isBulkPacket(m) && m.size() > 2 && m_faults.take(Fault::BadSysExChecksum))
            m[m.size() - 2] = char((uint8_t(m[m.size() - 2]) + 1) & 0x7F);
        // The packet is set aside without a due time and leaves right behind the next message
        // transmitted, of whatever kind. If it was the last of an answer, that may be a keep-alive
        // message.
        if (m_faults.take(Fault::ReorderPacket)) {
            QMutexLocker lock(&m_lock);
            m_reordered.append(m);
            continue;
        }
        if (m_faults.take(Fault::DuplicatePacket))
            enqueueAnswer(m, at);
        enqueueAnswer(m, at);
    }
}

// ---- The worker ------------------------------------------------------------------------------

void ConsoleSimulator::receive(const uint8_t* data, size_t length)
{
    if (!data || length == 0)
        return;
    // Runs on the wire's thread and only logs and queues; the work is done by the worker. The
    // bytes are copied because the buffer belongs to the caller.
    QByteArray bytes = bytesOf(data, int(length));
    {
        QMutexLocker lock(&m_lock);
        m_received.append(bytes);
    }
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        Clock::time_point due = Clock::now();
        if (m_faults.take(Fault::Wire)) {
            // Incoming messages are paced like outgoing ones but with their own line-free time, so
            // the two directions do not slow each other down. The message becomes due when its
            // last byte would have arrived.
            const Clock::time_point start = due > m_inFree ? due : m_inFree;
            due = m_inFree = start + wireTime(int(bytes.size()));
        }
        m_inbound.push_back({ std::move(bytes), due });
    }
    m_wake.notify_all();
    // Emitted when the message is logged, which may be before it is handled or answered. No lock
    // is held, so a directly connected slot may read the log.
    emit messageReceived();
}

void ConsoleSimulator::workLoop()
{
    // Each pass finds the earliest due time of all sources, sleeps until then or handles exactly
    // one thing, and starts over. The due times are worked out afresh each time, so a wake with no
    // cause or a changed setting does no harm. The queue lock is held except while sleeping and
    // while working.
    std::unique_lock<std::mutex> lock(m_queueLock);
    while (!m_stopping) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        if (!m_outbound.empty())
            next = std::min(next, m_outbound.begin()->first);
        if (!m_inbound.empty())
            next = std::min(next, m_inbound.front().due);
        if (!m_unreported.empty())
            next = std::min(next, m_reportDue);
        if (m_keepAliveOn)
            next = std::min(next, m_nextKeepAlive);
        next = std::min(next, m_meters.nextDue());
        if (next > now) {
            m_idle.notify_all();
            // The largest time point means that nothing is scheduled. It gets a plain wait, since
            // converting such a value for a timed wait can overflow.
            if (next == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
            continue;
        }
        // Tells catchUp() and waitIdle() that a message already removed from its queue is still in
        // work; an empty queue alone would look idle too early.
        m_busy = true;
        // What is due to leave goes before what is to be handled next.
        if (!m_outbound.empty() && m_outbound.begin()->first <= now) {
            QByteArray message = std::move(m_outbound.begin()->second);
            m_outbound.erase(m_outbound.begin());
            lock.unlock();
            transmit(message);
        } else if (!m_stale.isEmpty() && !m_inbound.empty() && m_inbound.front().due <= now) {
            // A held answer leaves before the next message is handled.
            QList<QByteArray> stale;
            // The answers are only queued here, as due now. The next pass finds m_stale empty and
            // looks at the outgoing queue first, so without wire pacing they leave before the
            // waiting message is handled.
            stale.swap(m_stale);
            for (QByteArray& m : stale)
                enqueueLocked(std::move(m), now);
            lock.unlock();
        } else if (!m_inbound.empty() && m_inbound.front().due <= now) {
            QByteArray message = std::move(m_inbound.front().bytes);
            // The due time, not the present one, so that answer() can count its delay from the
            // arrival even when this thread runs late.
            m_arrived = m_inbound.front().due;
            m_inbound.pop_front();
            if (m_holdFrom && m_holdFrom(message)) {
                m_holdFrom = nullptr;
                m_holding = true;
            }
            // Released before the handling, because the handlers take this lock themselves to
            // queue their answers.
            lock.unlock();
            handle(message);
            armFaultAfter(message);
        } else if (!m_unreported.empty() && m_reportDue <= now) {
            std::set<std::tuple<int, int, int>> addresses;
            // Swapped out under the lock, so that changes noted from here on collect in a new set
            // for a later report.
            addresses.swap(m_unreported);
            lock.unlock();
            reportRuleChanges(addresses);
        } else if (m_meters.nextDue() <= now) {
            lock.unlock();
            sendStreams(now);
        } else {
            // Something is due and the branches above have ruled out the rest, so this is the
            // keep-alive. The next one is counted from now and not from the planned time, so a
            // delayed thread does not send a burst to make up for it.
            m_nextKeepAlive = now + std::chrono::milliseconds(m_keepAliveMs);
            lock.unlock();
            sendKeepAlive();
        }
        lock.lock();
        m_busy = false;
    }
    m_idle.notify_all();
}

void ConsoleSimulator::catchUp() const
{
    // The worker would wait for itself to become idle, so it goes straight on.
    if (std::this_thread::get_id() == m_worker.get_id())
        return;
    std::unique_lock<std::mutex> lock(m_queueLock);
    // A message still on its way over a slowed wire does not count as arrived and is not waited
    // for. If the time runs out, the caller reads the memory as it stands.
    m_idle.wait_for(lock, std::chrono::milliseconds(kCatchUpMs), [this] {
        return m_stopping
            || (!m_busy && (m_inbound.empty() || m_inbound.front().due > Clock::now()));
    });
}

// Stricter than catchUp(): answers must have left and pending rule changes must have been reported
// too. Keep-alive messages, streams and held answers do not count. False means the time ran out; a
// simulator being stopped also counts as idle.
bool ConsoleSimulator::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_queueLock);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [this] {
            return m_stopping
                || (m_inbound.empty() && !m_busy && m_outbound.empty() && m_unreported.empty());
        });
}

// ---- Handling what arrived -------------------------------------------------------------------

void ConsoleSimulator::armFaultAfter(const QByteArray& handled)
{
    QMutexLocker lock(&m_lock);
    if (m_armedFault && m_armedFault->after(handled)) {
        m_faults.set(m_armedFault->fault, m_armedFault->times, m_armedFault->value);
        m_armedFault.reset();
    }
}

void ConsoleSimulator::handle(const QByteArray& bytes)
{
    const TMessage message = recognise(bytes.constData(), int(bytes.size()), false, midiChannel());
    TParameterMessage p;
    switch (message.kind) {
    case Kind::ParameterChange:
        if (readParameter(message, &p))
            handleParameterChange(p);
        break;
    case Kind::ParameterRequest:
        if (readParameter(message, &p))
            handleParameterRequest(p);
        break;
    case Kind::Function:
    case Kind::FunctionRequest:
        handleFunction(message);
        break;
    case Kind::BulkRequest:
        handleBulkRequest(message);
        break;
    case Kind::BulkDump:
        handleBulkPacket(message);
        break;
    case Kind::MeterRequest: {
        TMeterRequest request;
        // A request that comes while the streams are off is not remembered, so switching them on
        // later needs a new one from the editor. The meters are used from the worker only, here
        // and in its loop, and so have no lock around them.
        if (streams() && readMeterRequest(message, &request))
            m_meters.request(request, Clock::now());
        break;
    }
    case Kind::TimeCodeSwitch:
        if (streams() && message.payloadLength >= 1)
            m_meters.setTimeCode(message.payload[0] != 0, Clock::now());
        break;
    default:
        break;
    }
}

void ConsoleSimulator::handleParameterChange(const TParameterMessage& change)
{
    // A change from the editor runs the console's rules, as one made at its surface does.
    std::vector<int32_t> received;
    ConsoleMemory::Values changed;
    // A change to all channels with several values gives value 0 to channel 0, value 1 to channel
    // 1 and so on. Any other change carries one value for the channel it names.
    const bool broadcast = change.channel == ConsoleSysEx::kAllChannels && change.valueCount > 1;
    if (broadcast) {
        for (int ch = 0; ch < change.valueCount; ++ch)
            received.push_back(parameterValue(change, ch));
        m_memory.applyValues(change.element, change.parameter, received, &changed);
    } else {
        received.push_back(parameterValue(change, 0));
        m_memory.applyValue(
            change.element, change.parameter, change.channel, received[0], &changed);
    }
    // The editor knows what it sent; the console tells it what its rules made of it, once the
    // editor pauses.
    const int first = broadcast ? 0 : change.channel;
    // Drops the entries that match what the editor sent. If it broadcasts 10, 20, 30 and the
    // memory ends with 10, 25, 30, only channel 1 stays to be reported. For a channel below the
    // first the subtraction wraps around, so the channel test must come before the index is used.
    std::erase_if(changed, [&](const ConsoleMemory::Value& v) {
        const size_t at = size_t(v.channel - first);
        return v.element == change.element && v.parameter == change.parameter
            && v.channel >= first && at < received.size() && v.value == received[at];
    });
    std::lock_guard<std::mutex> lock(m_queueLock);
    // Only the address is kept, so repeated changes to it merge into one entry and its value is
    // read when the report is made. Each further change from the editor moves the report back. The
    // worker runs this itself and sees the new due time on its next pass, so no wake is needed.
    for (const ConsoleMemory::Value& v : changed)
        m_unreported.insert({ v.element, v.parameter, v.channel });
    m_reportDue = Clock::now() + std::chrono::milliseconds(kReportQuietMs);
}

void ConsoleSimulator::reportRuleChanges(const std::set<std::tuple<int, int, int>>& addresses)
{
    ConsoleMemory::Values now;
    for (const auto& [element, parameter, channel] : addresses)
        now.push_back({ element, parameter, channel, m_memory.value(element, parameter, channel) });
    // The console's own messages, as a change at its surface: no answer to anything, so the
    // faults set for the next answer stay for it.
    for (const QByteArray& m : changeMessages(now))
        send(m);
}

// The reply is an ordinary parameter change with the present value. An address the memory does not
// have gets no answer, so the editor sees a timeout and not an error.
void ConsoleSimulator::handleParameterRequest(const TParameterMessage& request)
{
    if (!m_memory.hasAddress(request.element, request.parameter, request.channel))
        return;
    uint8_t buf[kParameterChangeLength];
    const int n
        = buildParameterChange(buf, sizeof buf, midiChannel(), request.element, request.parameter,
            request.channel, m_memory.value(request.element, request.parameter, request.channel));
    answer({ bytesOf(buf, n) });
}

// While the refusal fault lasts, its value replaces the status. Callers work on the memory only
// when the result is 0, so a refused operation changes nothing and the reply carries the refusal.
int ConsoleSimulator::replyStatus(int status)
{
    return m_faults.take(Fault::Refusal) ? m_faults.value(Fault::Refusal) : status;
}

QByteArray ConsoleSimulator::replyFunction(const char* first, const char* block,
    const QList<int32_t>& args, const LibraryReplies& replies) const
{
    // Any name other than the one the block has will do: GEQ_____ becomes EFFECT__ and all others
    // become GEQ_____. Exactly eight characters are compared, the fixed length of these names.
    const char* name = replies.wrongName
        ? (std::strncmp(block, "GEQ_____", 8) ? "GEQ_____" : "EFFECT__")
        : block;
    QList<int32_t> a = args;
    // In RLibStr_ and RLibClr_ the first argument is the entry, so an offset of 1 makes a reply
    // for entry 5 name entry 6. RLibAtrb has its status there, which must stay as it is.
    if (!a.isEmpty() && std::strncmp(first, "RLibAtrb", 8) != 0)
        a[0] += replies.entryOffset;
    return functionMessage(first, name, a);
}

void ConsoleSimulator::handleFunction(const TMessage& message)
{
    TFunctionMessage f;
    if (!readFunction(message, Direction::Out, &f) || !f.known)
        return;
    // A copy taken under the lock, so that a setting changed from another thread cannot alter the
    // reply halfway through.
    LibraryReplies r;
    {
        QMutexLocker lock(&m_lock);
        r = m_replies;
    }
    // Returns before the operation, so with silent replies the memory does not change either.
    if (r.silent)
        return;
    const char* block = f.second;
    const TBulkBlockRow* row = findBulkBlockByName(block);
    // Libraries only: a memory block has no entries.
    const int library = row && row->id >= 0 ? row->id : -1;
    auto is = [&](const char* name) { return std::strncmp(f.first, name, 8) == 0; };
    // What the operation changed in the memory, as the console reports it.
    ConsoleMemory::Values changed;
    QByteArray reply;
    if (is("LibStr__")) {
        // A status set for the replies or by the refusal fault comes first and skips the store;
        // otherwise the memory's own status is reported. Clearing an entry and setting its
        // protection work the same way.
        int status = replyStatus(r.status);
        if (status == 0) {
            const TObjectPart at = consoleObjectToPart(library, f.args[1]);
            status = library >= 0
                ? m_memory.storeEntry(library, f.args[0], at.part, at.index, &changed)
                : int(kMemNotAvailable);
        }
        reply = replyFunction("RLibStr_", block, { f.args[0], f.args[1], status }, r);
    } else if (is("LibRcl__")) {
        // No reply is awaited: what the recall changed is the answer.
        if (library >= 0) {
            const TObjectPart at = consoleObjectToPart(library, f.args[1]);
            m_memory.recallEntry(library, f.args[0], at.part, at.index, &changed);
        }
    } else if (is("LibClr__")) {
        int status = replyStatus(r.status);
        if (status == 0)
            status = library >= 0 ? m_memory.clearEntry(library, f.args[0], &changed)
                                  : int(kMemNotAvailable);
        reply = replyFunction("RLibClr_", block, { f.args[0], f.args[1], f.args[2], status }, r);
    } else if (is("LibAtrbt")) {
        // Arguments: entry, element, parameter, channel, value. Only the protection attribute
        // (kBackupLibraryAttribute, parameter 0) is answered.
        const bool protection = f.args[1] == kBackupLibraryAttribute && f.args[2] == 0;
        // For other attributes the status starts at 0, so the value is written without a reply,
        // and a refusal fault is left for a function that does reply.
        int status = protection ? replyStatus(r.status) : 0;
        if (status == 0) {
            status = library >= 0 ? m_memory.setEntryValue(library, f.args[0], f.args[1],
                         f.args[2], f.args[3], f.args[4], &changed)
                                  : int(kMemNotAvailable);
        }
        if (protection)
            reply = replyFunction("RLibAtrb", block, { status }, r);
    } else if (is("LibExist")) {
        // The reply holds a found flag, a zero and the first and last entry of the run: a run from
        // 3 to 7 gives 1, 0, 3, 7, and no run gives four zeros.
        QList<int32_t> found { 0, 0, 0, 0 };
        int first = 0;
        int last = 0;
        if (library >= 0 && m_memory.usedRun(library, f.args[0], &first, &last))
            found = { 1, 0, first, last };
        reply = replyFunction("LibExist", block, found, r);
    } else if (is("ChlPirCp")) {
        pairChannels(f, &changed);
    } else if (library >= 0) {
        libraryEdit(f, library, &changed);
    }
    // What the operation changed goes before the reply, so that it is in when the editor,
    // which waits for the reply, goes on.
    QList<QByteArray> out = changeMessages(changed);
    if (!reply.isEmpty())
        out.append(reply);
    // Changes and reply form one answer, so the silent and stale faults affect them together. The
    // reply delay applies only when there is a reply. When there is neither, no fault is used up.
    if (!out.isEmpty())
        answer(out, reply.isEmpty() ? 0 : r.delayMs);
}

void ConsoleSimulator::libraryEdit(
    const TFunctionMessage& f, int library, ConsoleMemory::Values* changed)
{
    using Edit = ConsoleMemory::ListEdit;
    // The list edits name their entry first, paste and insert their target last; a move is no
    // operation of the console's libraries.
    static const struct {
        const char* name;
        Edit edit;
        int entryArgument;
    } kEdits[] = {
        { "LibCpy__", Edit::Copy, 0 },
        { "LibPst__", Edit::Paste, 2 },
        { "LibCut__", Edit::Cut, 0 },
        { "LibIns__", Edit::Insert, 2 },
        { "LibEdtUd", Edit::Undo, 0 },
    };
    // Paste with the arguments 4, 0, 12 works on entry 12, whereas copy with the same arguments
    // works on entry 4. An edit has no reply; the editor sees it through the parameter changes
    // collected in the list.
    for (const auto& e : kEdits) {
        if (std::strncmp(f.first, e.name, 8) == 0) {
            m_memory.editList(library, e.edit, f.args[e.entryArgument], changed);
            return;
        }
    }
    // These two undo the last store or recall of the library as a whole and so take no entry.
    // Other names fall through and have no effect.
    if (std::strncmp(f.first, "LibStrUd", 8) == 0)
        m_memory.undoStore(library, changed);
    else if (std::strncmp(f.first, "LibRclUd", 8) == 0)
        m_memory.undoRecall(library, changed);
}

void ConsoleSimulator::pairChannels(const TFunctionMessage& f, ConsoleMemory::Values* changed)
{
    // The operation is the second name; both channels name one pair element.
    const bool on = std::strncmp(f.second, "PAIROFF_", 8) != 0;
    const bool reset = std::strncmp(f.second, "PAIRONRS", 8) == 0;
    // The flag above is true for anything but PAIROFF_, so names that are neither of the two
    // pairing operations have to be turned away here.
    if (on && !reset && std::strncmp(f.second, "PAIRONCP", 8) != 0)
        return;
    // Both objects must be found and must belong to the same pair element; otherwise the request
    // is ignored without a reply.
    int element = 0, a = 0, partner = 0, b = 0;
    if (consoleObjectToPair(f.args[0], &element, &a) && consoleObjectToPair(f.args[1], &partner, &b)
        && partner == element)
        m_memory.pairChannels(element, a, b, on, reset, changed);
}

// Keeps the order of the list, which callers rely on to put the change itself first. The channel
// is read once, so a set of messages cannot be split between two channels. Values that cannot be
// put into a message are left out.
QList<QByteArray> ConsoleSimulator::changeMessages(const ConsoleMemory::Values& values) const
{
    QList<QByteArray> out;
    const uint8_t channel = midiChannel();
    for (const ConsoleMemory::Value& v : values) {
        uint8_t buf[kParameterChangeLength];
        const int n = buildParameterChange(
            buf, sizeof buf, channel, v.element, v.parameter, v.channel, v.value);
        if (n > 0)
            out.append(bytesOf(buf, n));
    }
    return out;
}

// ---- Bulk ------------------------------------------------------------------------------------

ConsoleSimulator::BlockPlace ConsoleSimulator::placeOf(char code, int index) const
{
    // Remembers the first library row with this code while the search goes on, because a later row
    // may cover the index in its own range, and that match takes precedence.
    const TBulkBlockRow* library = nullptr;
    for (const TBulkBlockRow* row = bulkBlockDirectory(BulkBlocks::kProtocol);
         row->kind != BulkBlocks::kEndKind; ++row) {
        if (char(row->code) != code)
            continue;
        // Maps the number in the message to the memory's index. A row with number 10, count 4 and
        // first 100 covers 10 to 13, and index 12 becomes 102.
        if (index >= row->number && index < row->number + row->count)
            return { row, row->first + (index - row->number) };
        if (!library && row->id >= 0)
            library = row;
    }
    // No row covers the index, so it is taken as the number of a stored entry, up to the library's
    // last. Without a match the result has a null row, which callers must test.
    if (library && index >= 0 && index <= m_memory.lastEntry(library->id))
        return { library, index };
    return {};
}

// Read from the memory for each packet, in both directions, so a change of this parameter takes
// effect from the next packet on.
bool ConsoleSimulator::fastMode() const
{
    return m_memory.value(kCodec, kCodecActive, 0) != 0;
}

QByteArray ConsoleSimulator::packet(
    char code, int index, int count, int number, const QByteArray& data)
{
    QByteArray buf(kMaxMessage, '\0');
    auto* out = reinterpret_cast<uint8_t*>(buf.data());
    const uint8_t channel = midiChannel();
    int n = 0;
    if (!fastMode()) {
        n = buildBulkPacket(out, int(buf.size()), channel, code, index, count, number,
            reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
    } else {
        // Copied under the lock and used outside it, so the other methods are not held up while
        // data is encoded.
        FastSyncCodec codec;
        {
            QMutexLocker lock(&m_lock);
            codec = m_codec;
        }
        QByteArray encoded;
        // The encoded form is used only for more than 64 bytes and only when it is really smaller;
        // 100 bytes that encode to 100 go out as they are. The flag passed to the builder tells
        // the receiver which form it gets, and without an encoder the data stays plain.
        const bool shorter = codec.encode && data.size() > 64 && codec.encode(data, &encoded)
            && encoded.size() < data.size();
        const QByteArray& payload = shorter ? encoded : data;
        n = buildFastBulkPacket(out, int(buf.size()), channel, code, index, count, number, shorter,
            reinterpret_cast<const uint8_t*>(payload.constData()), int(payload.size()));
    }
    buf.truncate(n);
    return buf;
}

void ConsoleSimulator::handleBulkRequest(const TMessage& message)
{
    TBulkRequest request;
    if (!readBulkRequest(message, &request))
        return;
    const BlockPlace place = placeOf(request.code, request.index);
    if (!place.row)
        return;
    QByteArray image = m_memory.image(place.row->id, place.modelIndex);
    // Indexes below the row's first are stored entries, and the ones from there on are current
    // data. This decides what an empty image means: an unused entry, which is answered, or data
    // that cannot be read, which is not.
    const bool entry = place.row->id >= 0 && place.modelIndex < place.row->first;
    if (image.isEmpty() && !entry)
        return; // current data that cannot be read
    // Changes one bit behind the image header in this copy only; the memory keeps its data. The
    // packets are built afterwards from the changed image, so the error shows only when the whole
    // image is checked.
    if (image.size() > int(kImageHeaderBytes) && m_faults.take(Fault::BadImageChecksum))
        image[int(kImageHeaderBytes)] = char(image[int(kImageHeaderBytes)] ^ 0x01);
    // An empty entry travels as one packet without data.
    const int packets
        = image.isEmpty() ? 1 : int((image.size() + kMaxPacketData - 1) / kMaxPacketData);
    // The largest number a MIDI data byte can hold. A block that needs more packets is not
    // answered.
    if (packets > 127)
        return;
    QList<QByteArray> out;
    // All packets are built before any is sent, so a failure leaves the request unanswered and
    // does not leave the editor with half a block.
    for (int p = 0; p < packets; ++p) {
        const QByteArray m = packet(request.code, request.index, packets, p,
            image.mid(qsizetype(p) * kMaxPacketData, kMaxPacketData));
        if (m.isEmpty())
            return;
        out.append(m);
    }
    answer(out);
}

void ConsoleSimulator::handleBulkPacket(const TMessage& message)
{
    QByteArray data(kMaxPacketData, '\0');
    TBulkPacket packet;
    // A packet with a bad length or checksum is dropped unanswered: the sender tries again.
    if (!fastMode()) {
        if (!readBulkPacket(
                message, reinterpret_cast<uint8_t*>(data.data()), int(data.size()), &packet))
            return;
        data.truncate(packet.dataLength);
    } else {
        bool encoded = false;
        if (!readFastBulkPacket(message, reinterpret_cast<uint8_t*>(data.data()), int(data.size()),
                &packet, &encoded))
            return;
        data.truncate(packet.dataLength);
        if (encoded) {
            FastSyncCodec codec;
            {
                QMutexLocker lock(&m_lock);
                codec = m_codec;
            }
            QByteArray decoded;
            if (!codec.decode || !codec.decode(data, &decoded))
                return; // cannot be read: unanswered
            data = decoded;
        }
    }
    // One block is put together at a time. Packet 0 always starts afresh and discards what was
    // collected; any later packet must match the block, the packet count and the next number. A
    // repeated later packet is therefore ignored, and the collection stays as it was.
    PendingDump& dump = m_dump;
    if (packet.packetNumber == 0) {
        dump = { packet.code, packet.index, packet.packetCount, 0, {} };
    } else if (packet.code != dump.code || packet.index != dump.index
        || packet.packetCount != dump.packets || packet.packetNumber != dump.next) {
        return; // out of order or of another block: the block cannot complete this way
    }
    const BlockPlace place = placeOf(packet.code, packet.index);
    if (!place.row || !place.row->name) {
        dump = {};
        return;
    }
    dump.data.append(data);
    dump.next = packet.packetNumber + 1;
    const char* name = place.row->name;
    if (packet.packetNumber + 1 < packet.packetCount) {
        // Gives the number of the last packet and of this one. A block of three packets is
        // answered with 2, 0 and 2, 1, and its last packet with RBulkRcv and the final status.
        answer({ functionMessage(
            "RBulkPkt", name, { place.modelIndex, packet.packetCount - 1, packet.packetNumber }) });
        return;
    }
    // The whole block: kept only when the memory takes it.
    int status = replyStatus(0);
    if (status == 0)
        status = m_memory.setImage(place.row->id, place.modelIndex, dump.data);
    // Cleared whatever the status, so after a refusal the editor has to begin again with packet 0.
    dump = {};
    answer({ functionMessage("RBulkRcv", name, { place.modelIndex, status }) });
}

// ---- The log ---------------------------------------------------------------------------------

QList<QByteArray> ConsoleSimulator::received() const
{
    QMutexLocker lock(&m_lock);
    return m_received;
}

QList<QByteArray> ConsoleSimulator::received(Kind kind) const
{
    // Works on a copy, so the lock is not held while the messages are recognised. They are judged
    // by the present MIDI channel, not the one in force when they arrived.
    const QList<QByteArray> all = received();
    QList<QByteArray> out;
    const uint8_t channel = midiChannel();
    for (const QByteArray& m : all) {
        if (recognise(m.constData(), int(m.size()), false, channel).kind == kind)
            out.append(m);
    }
    return out;
}

int ConsoleSimulator::receivedCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_received.size());
}

int ConsoleSimulator::receivedCount(Kind kind) const
{
    return int(received(kind).size());
}

void ConsoleSimulator::clearReceived()
{
    QMutexLocker lock(&m_lock);
    m_received.clear();
}

// Messages enter this log when they are transmitted, not when they are queued. Streams, dropped
// packets and whatever fell into a silence are not in it.
QList<QByteArray> ConsoleSimulator::sent() const
{
    QMutexLocker lock(&m_lock);
    return m_sent;
}

void ConsoleSimulator::clearSent()
{
    QMutexLocker lock(&m_lock);
    m_sent.clear();
}

} // namespace zt4r::consolesim
