// Shared pieces of the console service tests: preferences, an observing memory proxy, a model
// made through the factory, and a model linked to the virtual console over a port pair.
#pragma once

#include "ConsoleLibraries.h"
#include "ConsoleSimulator.h"
#include "ConsoleSysEx.h"
#include "ConsoleTimeouts.h"
#include "IClientServices.h"
#include "IEditorExtensions.h"
#include "IMemAPI.h"
#include "IPrefsQuery.h"
#include "LoopbackPortProxy.h"
#include "PluvoCMixerMemory.h"
#include "PluvoIMemAPI.h"
#include "PluvoIMemAPIQObject.h"
#include "ScriptedDialogs.h"
#include "TMemProxyBasic.h"
#include "TestSupport.h"
#include "winmm/VirtualMidi.h"

#include <gtest/gtest.h>

#include <QBitArray>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "MapPrefs.h"

#include <atomic>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace zt4r::test {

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

// An address of the model: element, parameter and channel.
struct Address {
    short element;
    short parameter;
    short channel;
    bool operator==(const Address&) const = default;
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
    // Waits until the console has handled all it received and its answers, some of them
    // queued for later, have reached the model.
    void settleWithConsole();
    // Messages the console received since the last clear, as bytes.
    std::vector<std::vector<uint8_t>> consoleReceived() const;
    // The parameter changes the console received since the last clear.
    std::vector<Address> changesReceived() const;
    // The same with the value each carried.
    struct Change {
        Address address;
        int32_t value;
    };
    std::vector<Change> changesWithValuesReceived() const;
    // Waits until the console holds count changes, then a little longer for a stray one.
    std::vector<Address> awaitChanges(size_t count);
    // An earlier edit of the user's with its undo step: at sets from before to after, so that
    // a test can tell which step an undo took back.
    void makeEarlierEdit(const Address& at, int before, int after);
    // A value from the console stored as a synchronisation stores it, with the model's rules
    // off: a one-shot trigger then reads the 1 the console left in it.
    void storeWithTheRulesOff(const Address& at, int value);

    MapPrefs m_prefs;
    zt4r::winmm::VirtualPortPair m_pair;
    zt4r::consolesim::VirtualPortWire m_wire;
    zt4r::consolesim::ConsoleSimulator m_console;
    std::unique_ptr<ModelHolder> m_model;
    std::unique_ptr<zt4r::consolesim::LoopbackPortProxy> m_proxy;
};

using Bytes = std::vector<uint8_t>;

// A test name made of a table row's text: letters and digits kept, anything else '_'.
inline std::string testName(const char* what)
{
    std::string n;
    for (const char* c = what; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
}

// The synchronisation dialog as the model sees it: its modal run notes the map it was given.
class FakeSyncDialog : public QWidget, public IEditorExtensions {
public:
    using TSelection = QMap<int, QBitArray>;
    struct Run {
        TSelection selection;
        int upload;
    };
    explicit FakeSyncDialog(std::vector<Run>* runs)
        : m_runs(runs)
    {
    }
    LONG savePrivateData(QVariant&) override { return S_OK; }
    LONG loadPrivateData(const QVariant&) override { return S_OK; }
    LONG setMemAPI(IMemAPI*) override { return S_OK; }
    LONG addOn(IGenericEditorPluginInterface**) override { return E_FAIL; }
    LONG execModal() override
    {
        // The map's address travels in a 64-bit property.
        const auto* map = reinterpret_cast<const TSelection*>(
            quintptr(property("recall_selective").toULongLong()));
        m_runs->push_back({ map ? *map : TSelection(), property("recall_upload").toInt() });
        return S_OK;
    }

private:
    std::vector<Run>* m_runs;
};

// Client services that record the calls the model makes; the synchronisation dialog's class
// opens a FakeSyncDialog, any other class a plain window.
class RecordingServices : public IClientServices {
public:
    static QUuid syncDialogClass()
    {
        return QUuid(QStringLiteral("{2786BF57-952C-403C-ADDE-93E0F040CC0B}"));
    }
    QStringList calls;
    std::vector<FakeSyncDialog::Run> runs;
    QWidget* nextWindow = nullptr; // returned by the next non-dialog open when set
    bool refuseOpen = false;

    LONG UI_workspace(QWidget**) override { return E_FAIL; }
    LONG UI_addOnPath(IGenericEditorPluginInterface*, QString*) override { return E_FAIL; }
    LONG UI_addOn(const QUuid&, IGenericEditorPluginInterface**) override { return E_FAIL; }
    LONG UI_findEditor(const QUuid&, int, QWidget**) override { return E_FAIL; }
    LONG UI_reparentEditor(QWidget*, QWidget*, const QPoint&, bool) override { return E_FAIL; }
    LONG UI_openEditor(const QUuid& id, int kind, QWidget** out, const QRect*, bool show) override
    {
        calls << QStringLiteral("open %1 %2 %3").arg(id.toString()).arg(kind).arg(int(show));
        if (refuseOpen)
            return E_FAIL;
        QWidget* w = id == syncDialogClass() ? new FakeSyncDialog(&runs)
                                             : (nextWindow ? nextWindow : new QWidget);
        if (out)
            *out = w;
        return S_OK;
    }
    LONG UI_closeEditor(QWidget* w) override
    {
        calls << QStringLiteral("close %1").arg(w ? "one" : "all");
        return S_OK;
    }
    LONG UI_restoreEditors(bool fromSnapshot) override
    {
        calls << QStringLiteral("restore %1").arg(int(fromSnapshot));
        return S_OK;
    }
    LONG UI_menu(const QString&, QMenu**) override { return E_FAIL; }
    LONG UI_menuById(int, QMenu**) override { return E_FAIL; }
    LONG UI_activeEditor(QWidget**) override { return E_FAIL; }
    LONG UI_refreshMIDIPorts() override { return S_OK; }
    LONG UI_closeMainWindow() override { return S_OK; }
    LONG UI_showHelp(const QString&) override { return S_OK; }
    LONG UI_saveLayout(QDataStream&) override { return S_OK; }
    LONG UI_restoreLayout(QDataStream&) override
    {
        calls << QStringLiteral("layout");
        return S_OK;
    }
    void* UI_owner() override { return nullptr; }
    LONG_PTR UI_notifyAddOns(const GUID*) override { return 0; }
};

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
        return note("store", l, part, ch, e, mask, key);
    }
    MemResult recall(int l, int part, int ch, int e, quint32 mask, int key) override
    {
        return note("recall", l, part, ch, e, mask, key);
    }
    MemResult undoStore(int l, quint32 mask, int key) override
    {
        return note("undoStore", l, mask, key);
    }
    MemResult undoRecall(int l, quint32 mask, int key) override
    {
        return note("undoRecall", l, mask, key);
    }
    MemResult editCopy(int l, int e, quint32 mask, int key) override
    {
        return note("editCopy", l, e, mask, key);
    }
    MemResult editPaste(int l, int t, quint32 mask, int key) override
    {
        return note("editPaste", l, t, mask, key);
    }
    MemResult editClear(int l, int e, bool force, quint32 mask, int key) override
    {
        return note("editClear", l, e, int(force), mask, key);
    }
    MemResult clear(int l, int e, quint32 mask, int key) override
    {
        return note("clear", l, e, mask, key);
    }
    MemResult editCut(int l, int e, quint32 mask, int key) override
    {
        return note("editCut", l, e, mask, key);
    }
    MemResult editInsert(int l, int t, quint32 mask, int key) override
    {
        return note("editInsert", l, t, mask, key);
    }
    MemResult editUndo(int l, quint32 mask, int key) override
    {
        return note("editUndo", l, mask, key);
    }
    MemResult setEntryValue(
        int l, int e, int el, int ch, int p, int v, quint32 mask, bool force, int key) override
    {
        {
            QMutexLocker lock(&m_lock);
            m_values.insert(this->key(l, e, el, ch, p), v);
        }
        return note("setEntryValue", l, e, el, ch, p, v, mask, int(force), key);
    }
    bool isValid(int l, int e) override
    {
        QMutexLocker lock(&m_lock);
        m_calls << QStringLiteral("isValid %1 %2").arg(l).arg(e);
        return true;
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
    // Records "name a b c ...".
    template <typename... Args> MemResult note(const char* name, Args... args)
    {
        QStringList words { QString::fromLatin1(name) };
        ((words << QString::number(args)), ...);
        QMutexLocker lock(&m_lock);
        m_calls << words.join(u' ');
        return m_result;
    }
    mutable QMutex m_lock;
    QStringList m_calls;
    QHash<QString, int> m_values;
    std::atomic<MemResult> m_result { kMemOK };
};

// The linked model, online with the link up, with recording library operations, recording
// client services and every wait scaled down; counts the companion's signals.
class ConsoleTraffic : public LinkedConsole {
protected:
    ConsoleTraffic()
    {
        ConsoleTimeouts::setScale(0.02);
        auto libraries = std::make_unique<RecordingLibraries>();
        m_libraries = libraries.get();
        model()->useLibraries(std::move(libraries));
        api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services);
        // The link up: the functions that wait for the console's answer go only to one that
        // answers.
        api()->MAPI_setOnline(3);
        // The console's answers to the link-up requests are in before a test begins: its
        // head-amp units differ from a new session's and would mark the document mid-test.
        settleWithConsole();
        m_console.clearReceived();
        auto* c = model()->companion();
        m_connections << QObject::connect(
            c, &PluvoIMemAPIQObject::libAttrChanged, [this](int l, int e, int ch) {
                attrChanged << QStringLiteral("%1 %2 %3").arg(l).arg(e).arg(ch);
            });
        m_connections << QObject::connect(
            c, &PluvoIMemAPIQObject::libRecalled, [this](int l, int e, int ch) {
                recalled << QStringLiteral("%1 %2 %3").arg(l).arg(e).arg(ch);
            });
        m_connections << QObject::connect(
            c, &PluvoIMemAPIQObject::onlineChanged, [this](bool on) { online.push_back(on); });
    }
    ~ConsoleTraffic() override
    {
        // The model outlives these members: signals it still emits while it shuts down (posted
        // earlier) must not reach them.
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
        ConsoleTimeouts::setScale(1);
    }

    // Raises one memory event as the engine would.
    void raise(uint32_t event, const std::vector<uint32_t>& words, uint32_t mask)
    {
        TMemEventRecord r {};
        r.event = event;
        r.memory = model()->mixerMemory();
        int i = 0;
        for (uint32_t w : words)
            r.data[i++] = w;
        r.mask = mask;
        PluvoIMemAPI::memoryEvent(&r);
    }
    // The first names of the function messages the console received, in order.
    QStringList functionsSent()
    {
        settle();
        QStringList names;
        for (const QByteArray& m : m_console.received(ConsoleSysEx::Kind::Function))
            names << QString::fromLatin1(m.mid(6, 8));
        return names;
    }
    int parameterChangesSent()
    {
        settle();
        return m_console.receivedCount(ConsoleSysEx::Kind::ParameterChange);
    }

    RecordingLibraries* m_libraries = nullptr;
    // Answers the messages the model shows (the console's refusals among them).
    ScriptedDialogs m_dialogs;
    RecordingServices m_services;
    QList<QMetaObject::Connection> m_connections;
    QStringList attrChanged, recalled;
    std::vector<bool> online;
};

} // namespace zt4r::test
