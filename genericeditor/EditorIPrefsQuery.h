// EditorIPrefsQuery: the component's preferences, values by id with their defaults, kept in the
// settings and in the session document.
#pragma once

#include "IPrefsQuery.h"

#include <QMap>

class CompIMPInitialise;

class EditorIPrefsQuery : public IPrefsQuery {
public:
    // One row of the integer preferences: id and default. A default of kNoDefault gives none.
    struct TDefault {
        int id;
        qint32 value;
    };
    static constexpr qint32 kNoDefault = qint32(0xDEADBEEF);

    // owner: the component, through which the host object is reached; may be null.
    explicit EditorIPrefsQuery(CompIMPInitialise* owner);
    virtual ~EditorIPrefsQuery();

    QVariant value(int id) override;
    QUuid portId(bool second) override;
    LONG setValue(int id, const QVariant& value) override;
    LONG hostService(void** out) override;
    LONG writeTo(QDataStream& stream, int scope) override;
    LONG readFrom(QDataStream& stream, int scope) override;
    LONG readSettings(QSettings& settings) override;
    LONG writeSettings(QSettings& settings) override;
    LONG selectSet(bool second) override;

private:
    QMap<int, QVariant>& active() { return m_sets[m_second ? 1 : 0]; }

    QMap<int, QVariant> m_sets[2];
    bool m_second = false;
    QMap<int, QVariant> m_defaults;
    CompIMPInitialise* m_owner;
};
