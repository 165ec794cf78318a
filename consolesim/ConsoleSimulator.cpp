// The virtual console: keep-alive, memory, parameter traffic and the record of what arrived.
#include "ConsoleSimulator.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <chrono>
#include <cstring>

using namespace ConsoleSysEx;

namespace zt4r::consolesim {

ConsoleSimulator::ConsoleSimulator(IConsoleWire* wire, uint8_t midiChannel, QObject* parent)
    : QObject(parent)
    , m_wire(wire)
    , m_channel(midiChannel & 0x0F)
{
    m_keepAlive.setInterval(kKeepAliveIntervalMs);
    connect(&m_keepAlive, &QTimer::timeout, this, &ConsoleSimulator::sendKeepAlive);
    if (m_wire)
        m_wire->setReceiver([this](const uint8_t* data, size_t length) { receive(data, length); });
}

ConsoleSimulator::~ConsoleSimulator()
{
    if (m_wire)
        m_wire->setReceiver({});
    for (std::thread& t : m_delayed)
        t.join();
}

void ConsoleSimulator::start()
{
    sendKeepAlive();
    m_keepAlive.start();
}

void ConsoleSimulator::stop()
{
    m_keepAlive.stop();
}

bool ConsoleSimulator::running() const
{
    return m_keepAlive.isActive();
}

void ConsoleSimulator::setKeepAliveInterval(int ms)
{
    m_keepAlive.setInterval(ms);
}

void ConsoleSimulator::setSilent(bool silent)
{
    QMutexLocker lock(&m_lock);
    m_silent = silent;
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

quint64 ConsoleSimulator::key(int element, int parameter, int channel)
{
    return (quint64(quint16(element)) << 32) | (quint64(quint16(parameter)) << 16)
        | quint64(quint16(channel));
}

void ConsoleSimulator::setValue(int element, int parameter, int channel, int32_t value)
{
    QMutexLocker lock(&m_lock);
    m_memory.insert(key(element, parameter, channel), value);
}

int32_t ConsoleSimulator::value(int element, int parameter, int channel) const
{
    QMutexLocker lock(&m_lock);
    return m_memory.value(key(element, parameter, channel), 0);
}

bool ConsoleSimulator::hasValue(int element, int parameter, int channel) const
{
    QMutexLocker lock(&m_lock);
    return m_memory.contains(key(element, parameter, channel));
}

void ConsoleSimulator::sendParameterChange(int element, int parameter, int channel, int32_t value)
{
    setValue(element, parameter, channel, value);
    uint8_t buf[kParameterChangeLength];
    const int n
        = buildParameterChange(buf, sizeof buf, midiChannel(), element, parameter, channel, value);
    send(QByteArray(reinterpret_cast<const char*>(buf), n));
}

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
    send(QByteArray(reinterpret_cast<const char*>(buf), n));
}

void ConsoleSimulator::sendRaw(const QByteArray& bytes)
{
    send(bytes);
}

void ConsoleSimulator::send(const QByteArray& message)
{
    if (!m_wire || message.isEmpty() || silent())
        return;
    m_wire->send(reinterpret_cast<const uint8_t*>(message.constData()), size_t(message.size()));
}

void ConsoleSimulator::post(QByteArray message)
{
    QMetaObject::invokeMethod(
        this, [this, message = std::move(message)] { send(message); }, Qt::QueuedConnection);
}

QList<QByteArray> ConsoleSimulator::received() const
{
    QMutexLocker lock(&m_lock);
    return m_received;
}

QList<QByteArray> ConsoleSimulator::received(Kind kind) const
{
    QList<QByteArray> all = received();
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

void ConsoleSimulator::receive(const uint8_t* data, size_t length)
{
    if (!data || length == 0)
        return;
    {
        QMutexLocker lock(&m_lock);
        m_received.append(QByteArray(reinterpret_cast<const char*>(data), qsizetype(length)));
    }
    const TMessage message = recognise(data, int(length), false, midiChannel());
    if (message.kind != Kind::Invalid)
        handleMessage(message);
    emit messageReceived();
}

void ConsoleSimulator::handleMessage(const TMessage& message)
{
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
    default:
        break;
    }
}

void ConsoleSimulator::handleParameterChange(const TParameterMessage& change)
{
    if (change.channel == kAllChannels && change.valueCount > 1) {
        for (int ch = 0; ch < change.valueCount; ++ch)
            setValue(change.element, change.parameter, ch, parameterValue(change, ch));
        return;
    }
    setValue(change.element, change.parameter, change.channel, parameterValue(change, 0));
}

void ConsoleSimulator::handleParameterRequest(const TParameterMessage& request)
{
    uint8_t buf[kParameterChangeLength];
    const int n
        = buildParameterChange(buf, sizeof buf, midiChannel(), request.element, request.parameter,
            request.channel, value(request.element, request.parameter, request.channel));
    post(QByteArray(reinterpret_cast<const char*>(buf), n));
}

void ConsoleSimulator::setLibraryReplies(const LibraryReplies& replies)
{
    QMutexLocker lock(&m_lock);
    m_replies = replies;
}

void ConsoleSimulator::setUsedEntries(const QByteArray& block, const QList<QPair<int, int>>& ranges)
{
    QMutexLocker lock(&m_lock);
    m_usedEntries.insert(block, ranges);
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

QByteArray ConsoleSimulator::replyFunction(
    const char* first, const char* block, const QList<int32_t>& args)
{
    LibraryReplies r;
    {
        QMutexLocker lock(&m_lock);
        r = m_replies;
    }
    const char* name
        = r.wrongName ? (std::strncmp(block, "GEQ_____", 8) ? "GEQ_____" : "EFFECT__") : block;
    QList<int32_t> a = args;
    if (!a.isEmpty() && std::strncmp(first, "RLibAtrb", 8) != 0)
        a[0] += r.entryOffset;
    return functionMessage(first, name, a);
}

void ConsoleSimulator::handleFunction(const TMessage& message)
{
    TFunctionMessage f;
    if (!readFunction(message, Direction::Out, &f) || !f.known)
        return;
    LibraryReplies r;
    {
        QMutexLocker lock(&m_lock);
        r = m_replies;
    }
    if (r.silent)
        return;
    const char* block = f.second;
    if (std::strncmp(f.first, "LibStr__", 8) == 0) {
        reply(replyFunction("RLibStr_", block, { f.args[0], f.args[1], r.status }));
    } else if (std::strncmp(f.first, "LibClr__", 8) == 0) {
        reply(replyFunction("RLibClr_", block, { f.args[0], f.args[1], f.args[2], r.status }));
    } else if (std::strncmp(f.first, "LibAtrbt", 8) == 0) {
        // Only the protection attribute (kBackupLibraryAttribute, parameter 0) is answered.
        if (f.args[1] == 325 && f.args[2] == 0)
            reply(replyFunction("RLibAtrb", block, { r.status }));
    } else if (std::strncmp(f.first, "LibExist", 8) == 0) {
        const int index = f.args[0];
        QList<QPair<int, int>> ranges;
        {
            QMutexLocker lock(&m_lock);
            ranges = m_usedEntries.value(QByteArray(block, 8));
        }
        QList<int32_t> answer { 0, 0, 0, 0 };
        for (const auto& range : ranges) {
            if (range.second >= index) {
                answer = { 1, 0, qMax(range.first, index), range.second };
                break;
            }
        }
        reply(replyFunction("LibExist", block, answer));
    }
}

void ConsoleSimulator::reply(QByteArray message)
{
    if (message.isEmpty())
        return;
    int delay;
    {
        QMutexLocker lock(&m_lock);
        delay = m_replies.delayMs;
    }
    if (delay <= 0) {
        // Straight from the editor's sending thread: the reply travels through the port
        // pair and reaches the editor on its delivery thread.
        send(message);
        return;
    }
    QMutexLocker lock(&m_lock);
    m_delayed.emplace_back([this, delay, message = std::move(message)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        send(message);
    });
}

} // namespace zt4r::consolesim
