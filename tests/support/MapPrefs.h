// Preferences as a plain map for tests, benchmarks and fuzz targets: fixed or set values by id;
// unset ids read as an empty value. Safe to read and set from any thread.
#pragma once

#include "IPrefsQuery.h"

#include <QHash>
#include <QMutex>
#include <QVariant>

#include <initializer_list>
#include <utility>

class MapPrefs : public IPrefsQuery {
public:
    MapPrefs(std::initializer_list<std::pair<int, QVariant>> values = {})
        : m_values(values)
    {
    }
    void set(int id, const QVariant& value)
    {
        QMutexLocker lock(&m_lock);
        m_values.insert(id, value);
    }
    QVariant value(int id) override
    {
        QMutexLocker lock(&m_lock);
        return m_values.value(id);
    }
    QUuid portId(bool) override { return {}; }
    LONG setValue(int id, const QVariant& value) override
    {
        set(id, value);
        return S_OK;
    }
    LONG hostService(void**) override { return E_FAIL; }
    LONG writeTo(QDataStream&, int) override { return S_OK; }
    LONG readFrom(QDataStream&, int) override { return S_OK; }
    LONG readSettings(QSettings&) override { return S_OK; }
    LONG writeSettings(QSettings&) override { return S_OK; }
    LONG selectSet(bool) override { return S_OK; }

private:
    QMutex m_lock;
    QHash<int, QVariant> m_values;
};
