#include "EditorIPrefsQuery.h"

#include "CompIMPInitialise.h"
#include "LayoutStream.h"

#include "hostapi/IMPHostService.h"

#include <QDataStream>
#include <QSettings>

namespace {

// The integer preferences in the order they are read from and written to the settings,
// ended by a negative id.
constexpr EditorIPrefsQuery::TDefault kIntegerDefaults[] = {
    { 0, 0 }, // MIDI channel of the console link
    { 1, 1 }, // local changes of the selection parameters are sent
    { 2, 1 }, // the console's changes of them are taken
    { 3, 1 },
    { 4, 1 },
    { 10, 1 }, // the console's window-control message opens the window
    { 6, 1 }, // confirm storing a scene
    { 7, 0 }, // confirm recalling a scene
    { 5, 0 }, // confirm every patch change
    { 13, 1 }, // confirm a patch change that replaces a patch
    { 14, 1 }, // "Fast Sync" offered
    { 15, 1 }, // "Fast Sync" chosen
    { 16, 1 }, // "All Libs" chosen
    { 17, 0 }, // synchronisation "PC -> Console"
    { 22, 1 }, // meter data requested
    { 512, 0 }, // administrator password, first word
    { 513, 0 }, // second word
    { 514, 1 }, // 48-channel console frame
    { -1, 0 },
};

// The text preferences in their settings order.
constexpr int kTextIds[] = { 11, kPrefConsoleInputPort, 12, kPrefConsoleOutputPort };

// The console frame travels in every document; the host's session stream also carries these.
constexpr int kFrameId = 514;
constexpr int kHostStreamIds[] = { kPrefConsoleInputPort, kPrefConsoleOutputPort, 11, 12 };
constexpr int kHostStreamScope = 1;

} // namespace

EditorIPrefsQuery::EditorIPrefsQuery(CompIMPInitialise* owner)
    : m_owner(owner)
{
    for (const TDefault* row = kIntegerDefaults; row->id >= 0; ++row) {
        if (!active().contains(row->id) && row->value != kNoDefault)
            m_defaults.insert(row->id, QVariant(int(row->value)));
    }
    const QString nullId = QUuid().toString();
    for (int id : { int(kPrefConsoleInputPort), int(kPrefConsoleOutputPort) }) {
        if (!active().contains(id))
            m_defaults.insert(id, nullId);
    }
}

EditorIPrefsQuery::~EditorIPrefsQuery() = default;

QVariant EditorIPrefsQuery::value(int id)
{
    const QMap<int, QVariant>& set = active();
    auto found = set.constFind(id);
    if (found != set.constEnd())
        return found.value();
    return m_defaults.value(id);
}

QUuid EditorIPrefsQuery::portId(bool second)
{
    // Ports the host chooses for one run (its virtual console) take the place of the stored
    // ones without becoming a preference, so they can never be written into the settings.
    IMPHostService* host = nullptr;
    if (hostService(reinterpret_cast<void**>(&host)) == S_OK && host) {
        GUID ports[2] = {};
        const HRESULT chosen = host->RunConsolePorts(&ports[0], &ports[1]);
        host->Release();
        if (chosen == S_OK)
            return guidToQUuid(ports[second ? 1 : 0]);
    }
    // QUuid reads anything but a well-formed id text as the null id.
    return QUuid::fromString(
        value(second ? kPrefConsoleOutputPort : kPrefConsoleInputPort).toString());
}

LONG EditorIPrefsQuery::setValue(int id, const QVariant& value)
{
    active().insert(id, value);
    return S_OK;
}

LONG EditorIPrefsQuery::hostService(void** out)
{
    if (!out)
        return E_FAIL;
    IUnknown* host = m_owner ? m_owner->hostObject() : nullptr;
    if (!host)
        return E_FAIL;
    return host->QueryInterface(IID_IMPHostService, out);
}

// The document form is that of a QMap<int, QVariant> in a data stream: a 32-bit count, then
// each entry's id and value in ascending id order. Only entries of the active set travel. The
// values go through the layout stream's variant codec, whose reader is bounded by the bytes
// the stream holds.
LONG EditorIPrefsQuery::writeTo(QDataStream& stream, int scope)
{
    QMap<int, QVariant> carried;
    auto carry = [&](int id) {
        auto found = active().constFind(id);
        if (found != active().constEnd())
            carried.insert(id, found.value());
    };
    carry(kFrameId);
    if (scope == kHostStreamScope) {
        for (int id : kHostStreamIds)
            carry(id);
    }
    stream << quint32(carried.size());
    for (auto it = carried.constBegin(); it != carried.constEnd(); ++it) {
        stream << qint32(it.key());
        if (!LayoutStream::writeVariant(stream, it.value()))
            return E_FAIL;
    }
    return stream.status() == QDataStream::Ok ? S_OK : E_FAIL;
}

LONG EditorIPrefsQuery::readFrom(QDataStream& stream, int scope)
{
    // Entries are read one by one, so a count that promises more than the stream holds ends
    // at the stream's end and costs no memory up front.
    QMap<int, QVariant> carried;
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok && !stream.atEnd(); ++i) {
        qint32 id = 0;
        stream >> id;
        const QVariant value = LayoutStream::readVariant(stream);
        if (stream.status() != QDataStream::Ok)
            break;
        carried.insert(id, value);
    }
    auto take = [&](int id) {
        auto found = carried.constFind(id);
        if (found != carried.constEnd())
            active().insert(id, found.value());
    };
    take(kFrameId);
    if (scope == kHostStreamScope) {
        for (int id : kHostStreamIds)
            take(id);
    }
    return S_OK;
}

LONG EditorIPrefsQuery::readSettings(QSettings& settings)
{
    for (const TDefault* row = kIntegerDefaults; row->id >= 0; ++row) {
        const int current = value(row->id).toInt();
        bool ok = false;
        const int read = settings.value(preferenceSettingsKey(row->id), current).toInt(&ok);
        // A setting that is no number keeps the current value.
        setValue(row->id, ok ? read : current);
    }
    for (int id : kTextIds)
        setValue(id, settings.value(preferenceSettingsKey(id), value(id).toString()).toString());
    return S_OK;
}

LONG EditorIPrefsQuery::writeSettings(QSettings& settings)
{
    for (const TDefault* row = kIntegerDefaults; row->id >= 0; ++row)
        settings.setValue(preferenceSettingsKey(row->id), value(row->id).toInt());
    for (int id : kTextIds)
        settings.setValue(preferenceSettingsKey(id), value(id).toString());
    return S_OK;
}

LONG EditorIPrefsQuery::selectSet(bool second)
{
    m_second = second;
    return S_OK;
}
