// The editor's preferences: values addressed by integer ids, kept by the host component.
#pragma once

#include "win/wintypes.h"

#include <QString>
#include <QUuid>
#include <QVariant>

class QDataStream;
class QSettings;

// A plain abstract class without reference counting; the component deletes its object
// through the implementing class.
class IPrefsQuery {
public:
    // The id's value in the active set, else its default, else an invalid QVariant.
    virtual QVariant value(int id) = 0;
    // The console link's port: the one the host chose for this run when it did, else id 9
    // (second) or 8 as a QUuid; null when not a valid id text.
    virtual QUuid portId(bool second) = 0;
    virtual LONG setValue(int id, const QVariant& value) = 0;
    // The host object's optional service; E_FAIL without an out pointer or a host object.
    virtual LONG hostService(void** out) = 0;
    // The document preferences: scope 0 for an editor file, 1 for the host's session stream.
    virtual LONG writeTo(QDataStream& stream, int scope) = 0;
    virtual LONG readFrom(QDataStream& stream, int scope) = 0;
    virtual LONG readSettings(QSettings& settings) = 0;
    virtual LONG writeSettings(QSettings& settings) = 0;
    virtual LONG selectSet(bool second) = 0;

protected:
    ~IPrefsQuery() = default;
};

// Preference ids that more than one deliverable names.
enum TPreferenceId : int {
    kPrefConsoleInputPort = 8, // QUuid text of the console link's input port (from the console)
    kPrefConsoleOutputPort = 9, // QUuid text of its output port (to the console)
};

// The settings key of a preference: "/preferences/enum<id>", id in decimal.
inline QString preferenceSettingsKey(int id)
{
    return QStringLiteral("/preferences/enum%1").arg(id);
}
