// EditorIPrefsQuery: the component's preferences. This holds what the component's start needs
// (values by id, the console link's port ids); the table of ids with their defaults, the
// settings keys and the document form come with the preferences themselves.
#pragma once

#include "IPrefsQuery.h"

#include <QMap>

class CompIMPInitialise;

class EditorIPrefsQuery : public IPrefsQuery {
public:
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
    CompIMPInitialise* m_owner;
    QMap<int, QVariant> m_values;
};
