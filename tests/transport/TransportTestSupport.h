// Readers and accessors the transport tests share.
#pragma once

#include "IMIDIPortAccessor.h"
#include "MPPortList.h"
#include "TMIDIProxyInOut.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <mutex>
#include <vector>

#include <ostream>

namespace zt4r::test {

// Records every hand-over: the bytes, the first flag and where the bytes lay.
class RecordingReader final : public TMIDIReaderRefConInterface {
public:
    struct Received {
        QByteArray bytes;
        bool afterStatus;
        const void* data;
    };
    int read(int length, const void* data, bool afterStatus, bool) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_received.push_back(
            { QByteArray(static_cast<const char*>(data), length), afterStatus, data });
        return length;
    }
    std::vector<Received> received()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }
    QList<QByteArray> messages()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        QList<QByteArray> out;
        for (const Received& r : m_received)
            out << r.bytes;
        return out;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received.size();
    }

private:
    std::mutex m_lock;
    std::vector<Received> m_received;
};

// An accessor over fixed maps.
class MapAccessor final : public IMIDIPortAccessor {
public:
    TSystemMIDIMap inputs;
    TSystemMIDIMap outputs;
    void Release() override { }
    QUuid portIdentity(const QString&, bool) override { return QUuid(); }
    QString portName(const QUuid&) override { return QString(); }
    int numberOfPlugs(bool output) override { return int(plugs(output).size()); }
    const TSystemMIDIMap& plugs(bool output) override { return output ? outputs : inputs; }
};

// The entry pointer by value: it sits unaligned in the packed record, so no reference may bind
// to it.
inline MPPortEntry* entriesOf(const MPPortList& list)
{
    return list.entries;
}

inline QByteArray sysexMessage(int length, int seed = 0)
{
    QByteArray out(length, '\0');
    out[0] = char(0xF0);
    for (int i = 1; i < length - 1; ++i)
        out[i] = char((i * 13 + seed) & 0x7F);
    out[length - 1] = char(0xF7);
    return out;
}

} // namespace zt4r::test
