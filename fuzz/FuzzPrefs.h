// Preferences for the fuzz targets: fixed values by id; unset ids read as an empty value.
#pragma once

#include "IPrefsQuery.h"

#include <QHash>
#include <QVariant>

#include <initializer_list>
#include <utility>

// Answers reads from a table filled at construction; writes, loads and saves report S_OK but
// change nothing, so a value stays fixed for the object's life.
class FuzzPrefs : public IPrefsQuery {
public:
    // When an id is listed twice, the later pair wins.
    FuzzPrefs(std::initializer_list<std::pair<int, QVariant>> values)
        : m_values(values)
    {
    }
    QVariant value(int id) override { return m_values.value(id); }
    QUuid portId(bool) override { return {}; }
    LONG setValue(int, const QVariant&) override { return S_OK; }
    LONG hostService(void**) override { return E_FAIL; }
    LONG writeTo(QDataStream&, int) override { return S_OK; }
    // Consumes no bytes: the stream stays where it was for the caller's next read.
    LONG readFrom(QDataStream&, int) override { return S_OK; }
    LONG readSettings(QSettings&) override { return S_OK; }
    LONG writeSettings(QSettings&) override { return S_OK; }
    LONG selectSet(bool) override { return S_OK; }

private:
    QHash<int, QVariant> m_values;
};
