// Shared pieces of the console service tests: preferences, an observing memory proxy, a model
// made through the factory, and a model linked to the virtual console over a port pair.
#pragma once

#include "IMemAPI.h"
#include "IPrefsQuery.h"
#include "PluvoIMemAPI.h"
#include "TMemProxyBasic.h"
#include "ConsoleSimulator.h"
#include "LoopbackPortProxy.h"
#include "winmm/VirtualMidi.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

namespace zt4r::test {

// Preferences as a plain map; unset ids read as an empty value.
class TestPrefs : public IPrefsQuery {
public:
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

// Counts the alerts of one address.
class CountingObserver : public QObject, public TMemProxyBasic {
    Q_OBJECT
public:
    CountingObserver(IMemAPI* model, short element, short parameter, short channel)
        : m_model(model)
        , m_key(MAPI_observerKey(element, parameter, channel))
    {
        m_model->MAPI_registerObserver(this, m_key, nullptr);
    }
    ~CountingObserver() override { m_model->MAPI_unregisterObserver(this, m_key); }

    std::atomic<int> alerts { 0 };

public slots:
    void process(const quint8*, int, quint32) override { ++alerts; }

private:
    IMemAPI* m_model;
    quint32 m_key;
};

// A model made through the factory; released (and the factory with it) at the end.
class ModelHolder {
public:
    ModelHolder();
    ~ModelHolder();
    ModelHolder(const ModelHolder&) = delete;
    ModelHolder& operator=(const ModelHolder&) = delete;

    IMemAPI* api() const { return m_api; }
    IMemAPIxtnd* xtnd() const;
    PluvoIMemAPI* model() const;

private:
    IUnknown* m_factory = nullptr;
    IMemAPI* m_api = nullptr;
};

// A model and the virtual console on the two ends of one virtual port pair, online, with
// its change sweep running so that local writes leave at once.
class LinkedConsole : public ::testing::Test {
protected:
    LinkedConsole();
    ~LinkedConsole() override;

    IMemAPI* api() const { return m_model->api(); }
    PluvoIMemAPI* model() const { return m_model->model(); }
    // Waits until every message the console sent so far has reached the model.
    void settle();
    // Messages the console received since the last clear, as bytes.
    std::vector<std::vector<uint8_t>> consoleReceived() const;

    TestPrefs m_prefs;
    zt4r::winmm::VirtualPortPair m_pair;
    zt4r::consolesim::VirtualPortWire m_wire;
    zt4r::consolesim::ConsoleSimulator m_console;
    std::unique_ptr<ModelHolder> m_model;
    std::unique_ptr<zt4r::consolesim::LoopbackPortProxy> m_proxy;
};

using Bytes = std::vector<uint8_t>;

} // namespace zt4r::test
