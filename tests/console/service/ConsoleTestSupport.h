// Shared pieces of the console service tests: preferences, an observing memory proxy, a model
// made through the factory, and a model linked to the virtual console over a port pair.
#pragma once

#include "ConsoleLibraries.h"
#include "ConsoleSimulator.h"
#include "IMemAPI.h"
#include "IPrefsQuery.h"
#include "LoopbackPortProxy.h"
#include "PluvoIMemAPI.h"
#include "TMemProxyBasic.h"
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

// Library operations that record each call as text ("store 0 0 0 5 2031 1") and answer a
// settable result; entry values read back what setEntryValue wrote (0 otherwise).
class RecordingLibraries : public IConsoleLibraries {
public:
    QStringList calls() const
    {
        QMutexLocker lock(&m_lock);
        return m_calls;
    }
    void setResult(MemResult result) { m_result = result; }
    void setEntryValueOf(int library, int entry, int element, int channel, int parameter, int v)
    {
        QMutexLocker lock(&m_lock);
        m_values.insert(key(library, entry, element, channel, parameter), v);
    }

    MemResult store(int l, int part, int ch, int e, quint32 mask, int key) override
    {
        return note(QStringLiteral("store %1 %2 %3 %4 %5 %6")
                        .arg(l)
                        .arg(part)
                        .arg(ch)
                        .arg(e)
                        .arg(mask)
                        .arg(key));
    }
    MemResult recall(int l, int part, int ch, int e, quint32 mask, int key) override
    {
        return note(QStringLiteral("recall %1 %2 %3 %4 %5 %6")
                        .arg(l)
                        .arg(part)
                        .arg(ch)
                        .arg(e)
                        .arg(mask)
                        .arg(key));
    }
    MemResult undoStore(int l, quint32 mask, int key) override
    {
        return note(QStringLiteral("undoStore %1 %2 %3").arg(l).arg(mask).arg(key));
    }
    MemResult undoRecall(int l, quint32 mask, int key) override
    {
        return note(QStringLiteral("undoRecall %1 %2 %3").arg(l).arg(mask).arg(key));
    }
    MemResult editCopy(int l, int e, quint32 mask, int key) override
    {
        return note(QStringLiteral("editCopy %1 %2 %3 %4").arg(l).arg(e).arg(mask).arg(key));
    }
    MemResult editPaste(int l, int t, quint32 mask, int key) override
    {
        return note(QStringLiteral("editPaste %1 %2 %3 %4").arg(l).arg(t).arg(mask).arg(key));
    }
    MemResult editClear(int l, int e, bool force, quint32 mask, int key) override
    {
        return note(QStringLiteral("editClear %1 %2 %3 %4 %5")
                        .arg(l)
                        .arg(e)
                        .arg(int(force))
                        .arg(mask)
                        .arg(key));
    }
    MemResult clear(int l, int e, quint32 mask, int key) override
    {
        return note(QStringLiteral("clear %1 %2 %3 %4").arg(l).arg(e).arg(mask).arg(key));
    }
    MemResult editCut(int l, int e, quint32 mask, int key) override
    {
        return note(QStringLiteral("editCut %1 %2 %3 %4").arg(l).arg(e).arg(mask).arg(key));
    }
    MemResult editInsert(int l, int t, quint32 mask, int key) override
    {
        return note(QStringLiteral("editInsert %1 %2 %3 %4").arg(l).arg(t).arg(mask).arg(key));
    }
    MemResult editUndo(int l, quint32 mask, int key) override
    {
        return note(QStringLiteral("editUndo %1 %2 %3").arg(l).arg(mask).arg(key));
    }
    MemResult setEntryValue(
        int l, int e, int el, int ch, int p, int v, quint32 mask, bool force, int key) override
    {
        {
            QMutexLocker lock(&m_lock);
            m_values.insert(this->key(l, e, el, ch, p), v);
        }
        return note(QStringLiteral("setEntryValue %1 %2 %3 %4 %5 %6 %7 %8 %9")
                        .arg(l)
                        .arg(e)
                        .arg(el)
                        .arg(ch)
                        .arg(p)
                        .arg(v)
                        .arg(mask)
                        .arg(int(force))
                        .arg(key));
    }
    MemResult getEntryValue(int l, int e, int el, int ch, int p, int* value) override
    {
        QMutexLocker lock(&m_lock);
        if (value)
            *value = m_values.value(key(l, e, el, ch, p), 0);
        return kMemOK;
    }

private:
    static QString key(int l, int e, int el, int ch, int p)
    {
        return QStringLiteral("%1/%2/%3/%4/%5").arg(l).arg(e).arg(el).arg(ch).arg(p);
    }
    MemResult note(const QString& call)
    {
        QMutexLocker lock(&m_lock);
        m_calls << call;
        return m_result;
    }
    mutable QMutex m_lock;
    QStringList m_calls;
    QHash<QString, int> m_values;
    std::atomic<MemResult> m_result { kMemOK };
};

} // namespace zt4r::test
