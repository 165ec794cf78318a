#include "UniIMIDIPortAccessor.h"

#include "TransportLog.h"

#include "win/checkedfile.h"
#include "win/objbase.h"
#include "win/settingslocation.h"

#include <QSettings>
#include <QStringList>

namespace {

struct PortKeys {
    const char* names;
    const char* ids;
};

constexpr PortKeys kInputKeys
    = { "/preferences/SystemPorts/Input/portNames", "/preferences/SystemPorts/Input/portIds" };
constexpr PortKeys kOutputKeys
    = { "/preferences/SystemPorts/Output/portNames", "/preferences/SystemPorts/Output/portIds" };

const PortKeys& keys(bool output)
{
    return output ? kOutputKeys : kInputKeys;
}

QUuid newPortId()
{
    GUID guid;
    CoCreateGuid(&guid);
    return guidToQUuid(guid);
}

} // namespace

UniIMIDIPortAccessor::UniIMIDIPortAccessor(const QString& organisation, const QString& application)
    : m_organisation(organisation)
    , m_application(application)
{
}

UniIMIDIPortAccessor::~UniIMIDIPortAccessor() = default;

void UniIMIDIPortAccessor::init()
{
    Zt4rSettings settings(m_organisation, m_application);
    fill(settings, false);
    fill(settings, true);
}

void UniIMIDIPortAccessor::fill(QSettings& settings, bool output)
{
    const QStringList names = settings.value(QLatin1String(keys(output).names)).toStringList();
    const QStringList ids = settings.value(QLatin1String(keys(output).ids)).toStringList();
    TSystemMIDIMap& ports = map(output);
    int count = numberOfSystemPorts(output);
    for (int i = 0; i < count; ++i) {
        QString text = QString::number(i + 1) + QLatin1Char(';') + systemPortName(i, output);
        // The first remembered entry of this text with a readable id gives the port its id; a
        // text beyond the end of the id list has none (Release gives it this run's id).
        QUuid id;
        for (int k = 0; k < names.size() && k < ids.size() && id.isNull(); ++k) {
            if (names.at(k) == text)
                id = QUuid(ids.at(k));
        }
        if (id.isNull() || ports.contains(id))
            id = newPortId();
        ports.insert(id, text);
        qCDebug(lcTransport) << (output ? "output" : "input") << text << id;
    }
}

// Stored lists of unequal length (a damaged or hand-edited file) are made parallel again before
// anything is appended, or every later entry would pair with another entry's id. An id without
// a name is dropped; a name without an id takes the id its port got in this run, else a new one.
void UniIMIDIPortAccessor::alignLists(QStringList& names, QStringList& ids, bool output) const
{
    if (ids.size() > names.size())
        ids.erase(ids.begin() + names.size(), ids.end());
    const TSystemMIDIMap& ports = output ? m_outputs : m_inputs;
    for (qsizetype k = ids.size(); k < names.size(); ++k) {
        QUuid id;
        for (auto it = ports.constBegin(); it != ports.constEnd() && id.isNull(); ++it) {
            if (it.value() == names.at(k) && !ids.contains(it.key().toString()))
                id = it.key();
        }
        ids.append((id.isNull() ? newPortId() : id).toString());
    }
}

void UniIMIDIPortAccessor::remember(QSettings& settings, bool output)
{
    QStringList names = settings.value(QLatin1String(keys(output).names)).toStringList();
    QStringList ids = settings.value(QLatin1String(keys(output).ids)).toStringList();
    alignLists(names, ids, output);
    QStringList newNames;
    QStringList newIds;
    const TSystemMIDIMap& ports = map(output);
    for (auto it = ports.constBegin(); it != ports.constEnd(); ++it) {
        QString id = it.key().toString();
        if (!ids.contains(id)) {
            newNames << it.value();
            newIds << id;
        }
    }
    settings.setValue(QLatin1String(keys(output).names), names + newNames);
    settings.setValue(QLatin1String(keys(output).ids), ids + newIds);
}

void UniIMIDIPortAccessor::Release()
{
    {
        Zt4rSettings settings(m_organisation, m_application);
        remember(settings, false);
        remember(settings, true);
        if (!syncSettingsChecked(settings))
            qCWarning(lcTransport)
                << "the MIDI ports could not be remembered in" << settings.fileName();
    }
    delete this;
}

QUuid UniIMIDIPortAccessor::portIdentity(const QString& name, bool)
{
    for (bool output : { false, true }) {
        const TSystemMIDIMap& ports = map(output);
        for (auto it = ports.constBegin(); it != ports.constEnd(); ++it) {
            if (it.value().split(QLatin1Char(';'), Qt::SkipEmptyParts).value(1) == name)
                return it.key();
        }
    }
    return QUuid();
}

QString UniIMIDIPortAccessor::portName(const QUuid& id)
{
    return portNameIn(m_inputs, m_outputs, id);
}

int UniIMIDIPortAccessor::numberOfPlugs(bool output)
{
    return int(map(output).size());
}

const TSystemMIDIMap& UniIMIDIPortAccessor::plugs(bool output)
{
    return map(output);
}
