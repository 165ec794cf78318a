// A small console model for the memory API tests: a few elements of values with change marks,
// a record of the messages it sends, named addresses resolved by the test, the binding of memory
// proxies, and a memory proxy that follows one address.
#pragma once

#include "IMemAPI.h"
#include "MemAPITask.h"
#include "TComObject.h"
#include "TMemProxyBasic.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <vector>

// The companion object: the blink slot and a signal to connect through the model.
class CompanionDouble : public QObject {
    Q_OBJECT
public:
    explicit CompanionDouble(StdIMemAPI* model)
        : m_model(model)
    {
    }
    void fire(int value) { emit changed(value); }

signals:
    void changed(int value);

public slots:
    void toggleBlinkOnOffState() { m_model->toggleBlinkState(); }

private:
    StdIMemAPI* m_model;
};

struct SentChange {
    short element, parameter, channel;
    int value;
    bool operator==(const SentChange&) const = default;
};

class ModelDouble : public TComObject<IMemAPIxtnd> {
public:
    static constexpr char kClassName[] = "ModelDouble";
    static constexpr int kElements = 4;
    static constexpr int kParameters = 4;
    static constexpr int kChannels = 2;
    static constexpr unsigned kObserverMark = 2;
    static constexpr unsigned kConsoleMark = 16;
    static constexpr unsigned kAllMarks = 2047;

    ModelDouble();
    ~ModelDouble() override;

    // Defaults and ranges of an address.
    static int defaultValue(short parameter, short channel)
    {
        return 100 + 10 * parameter + channel;
    }
    static int altDefaultValue(short parameter, short channel)
    {
        return 500 + 10 * parameter + channel;
    }
    static int minValue(short parameter) { return -1 - parameter; }
    static int maxValue(short parameter, short channel) { return 1000 + 100 * parameter + channel; }

    // Test hooks.
    std::function<LONG(TAddressList*, const QString&)> onResolve; // MAPI_resolveNamedAddress
    std::function<LONG(const void*, int)> onWrite; // MAPI_writeMIDI
    std::function<LONG(const void*, int, bool, bool)> onRead; // MAPI_readMIDI
    std::function<void(const SentChange&)> onSend; // MAPI_sendParameterChange
    std::vector<SentChange> sent() const; // under the model lock
    TResponseHandler* pendingHandler() const;
    int elementChangedCalls() const { return m_elementChangedCalls.load(); }
    int tryLockFailures() const { return m_tryLockFailures.load(); }
    // Tries for the model lock, and holds obtained, by threads other than the GUI thread.
    int otherThreadLockTries() const { return m_otherTries.load(); }
    int otherThreadLocksTaken() const { return m_otherTaken.load(); }
    int frequentServices() const { return m_frequentServices.load(); }
    // Gives the pending waiter a result and clears it, as cancelling a synchronisation does.
    void abortPendingReply(LONG result);
    // The sweep task without the model owning it.
    void stopTask();

    // IUnknown comes from TComObject; the tests own the object, so the last release leaves it.

    // The model's part of IMemAPI.
    LONG MAPI_pairChannels(short, int, int, int) override { return E_NOTIMPL; }
    LONG MAPI_unpairChannels(short, int, int) override { return E_NOTIMPL; }
    short MAPI_elementCount(LONG* err) override;
    int MAPI_parameterCount(short element, LONG* err) override;
    short MAPI_channelCount(short element, LONG* err) override;
    LONG MAPI_getBlockData(int, int, int, int, unsigned char*, unsigned int, unsigned int*) override
    {
        return E_NOTIMPL;
    }
    LONG MAPI_setBlockData(int, int, int, unsigned char*, unsigned int, bool) override
    {
        return E_NOTIMPL;
    }
    LONG MAPI_libraryInfo(int, int, QObject**, void*, bool, int) override { return E_NOTIMPL; }
    int MAPI_getDefaultValue(short, short, short, bool, LONG* err) override;
    int MAPI_getMinValue(short, short, short, LONG* err) override;
    int MAPI_getMaxValue(short, short, short, LONG* err) override;
    int MAPI_getValue(short element, short parameter, short channel, int, LONG* err) override;
    LONG MAPI_setValue(short element, short parameter, short channel, int value,
        unsigned int changeMarks, int transmit) override;
    unsigned int MAPI_allChangeMarks(LONG* err) override;
    unsigned int MAPI_observerChangeMark(LONG* err) override;
    unsigned int MAPI_consoleChangeMark(LONG* err) override;
    LONG MAPI_resolveNamedAddress(TAddressList* out, const QString& namedAddress) override;
    // Binds as the console model does: resolves once, picks the entry for the index, applies.
    LONG MAPI_connectProxy(TMemProxy* proxy, int index) override;
    // Every memory proxy under root, children first: signals blocked, bound, then unblocked
    // and refreshed.
    LONG MAPI_connectWidgets(QObject* root, int index) override;
    LONG MAPI_lock(bool lock) const override;
    LONG MAPI_tryLock() const override;
    LONG MAPI_setResponseHandler(TResponseHandler* handler) override;
    MemAPITask* MAPI_memAPITask(LONG* err) override;
    LONG MAPI_writeMIDI(const void* data, int length) override;
    LONG MAPI_readMIDI(const void*, int length, bool, bool) override;
    LONG MAPI_readValue(int* value, short element, short parameter, short channel) override;
    LONG MAPI_elementChanged(short element, unsigned int marks) override;
    LONG MAPI_testChangeMark(
        short element, short parameter, short channel, unsigned int marks, bool clear) override;
    int MAPI_valueFromFloat(int, float, int) override { return 0; }
    LONG MAPI_valueToText(short, int, QString*, QPixmap*, int, int, short, short) override
    {
        return E_NOTIMPL;
    }
    int MAPI_sampleRate(LONG*) override { return 48000; }
    LONG MAPI_positionToFaderValue(unsigned int*, short, short, int) override { return E_NOTIMPL; }
    LONG MAPI_faderValueToPosition(unsigned int*, short, short, int) override { return E_NOTIMPL; }
    IUnknown* MAPI_xtnd(LONG* err) override;
    LONG MAPI_resolveAddressTable(TSymbolicAddress*) override { return E_NOTIMPL; }
    int MAPI_fixedCount(LONG*) override { return 84; }
    LONG MAPI_sendParameterChange(
        short element, short parameter, short channel, int value) override;
    // Compatible when the parameters are the same.
    bool MAPI_isPasteCompatible(unsigned short, short parameter, short other, LONG*) override
    {
        return parameter == other;
    }
    LONG MAPI_serviceFrequentTasks() override;

    // IMemAPIxtnd: not used by these tests.
    int MAPI_effectTypeFromName(const char*, int*, LONG*) override { return 0; }
    LONG MAPI_effectTypeName(QString*, int) override { return E_NOTIMPL; }
    LONG MAPI_rackEffectName(int, QString*) override { return E_NOTIMPL; }
    LONG MAPI_effectIOText(QString*, int) override { return E_NOTIMPL; }
    LONG MAPI_setValueAndAlert(short, short, short, int, int) override { return E_NOTIMPL; }
    int MAPI_selectedEffectRack(LONG*) override { return 0; }
    LONG MAPI_setSelectedEffectRack(int) override { return E_NOTIMPL; }
    LONG MAPI_recallEffect(int, int) override { return E_NOTIMPL; }
    LONG MAPI_rackEffectInfo(int*, unsigned int*, QString*, unsigned short*, unsigned short*, int,
        unsigned char*) override
    {
        return E_NOTIMPL;
    }
    LONG MAPI_setMetersActive(bool) override { return E_NOTIMPL; }
    LONG MAPI_setModelVariant(bool) override { return E_NOTIMPL; }
    bool MAPI_is48ChannelModel(LONG*) override { return true; }
    LONG MAPI_saveUserKeyFile(QWidget*) override { return E_NOTIMPL; }
    LONG MAPI_setPassword(short, const QString&, short) override { return E_NOTIMPL; }
    QString MAPI_getPassword(short, short, LONG*) override { return {}; }
    bool MAPI_passwordsMatch(LONG*) override { return false; }
    LONG MAPI_setStringParameters(short, short, short, short, const QString&, int, int) override
    {
        return E_NOTIMPL;
    }
    QString MAPI_getStringParameters(short, short, short, short, LONG*) override { return {}; }
    LONG MAPI_recallLibraryEntry(int, int, short, short) override { return E_NOTIMPL; }
    LONG MAPI_recallDynamicsLibrary(int, int, int) override { return E_NOTIMPL; }
    LONG MAPI_setLibraryModified(int, bool) override { return E_NOTIMPL; }
    bool MAPI_libraryModified(int, LONG*) override { return false; }
    LONG MAPI_setLibraryFileName(int, const QString&) override { return E_NOTIMPL; }
    QString MAPI_libraryFileName(int, LONG*) override { return {}; }
    LONG MAPI_totalRecallEx(
        void*, bool, unsigned int, IMPClientProgressHandler*, LONG*, QProgressDialog*) override
    {
        return E_NOTIMPL;
    }
    bool MAPI_confirmDiscardLibraryFiles(QWidget*) override { return true; }

    CompanionDouble* companion() const { return static_cast<CompanionDouble*>(m_qself); }

private:
    static HRESULT nonDelegatingQuery(TComObjectBlock* object, REFIID iid, void** out);
    void deleteSelf() override { }
    static bool valid(int element, int parameter, int channel);
    void walkProxies(int pass, QObject* object, int index);

    int m_values[kElements][kParameters][kChannels] = {};
    unsigned m_marks[kElements][kParameters][kChannels] = {};
    std::vector<SentChange> m_sent;
    TResponseHandler* m_handler = nullptr;
    std::atomic<int> m_elementChangedCalls { 0 };
    mutable std::atomic<int> m_tryLockFailures { 0 };
    mutable std::atomic<int> m_otherTries { 0 };
    mutable std::atomic<int> m_otherTaken { 0 };
    std::atomic<int> m_frequentServices { 0 };
};

// A memory proxy that follows one address: on the GUI thread it reads the value, elsewhere it
// posts an update.
class ProxyDouble : public QObject, public TMemProxyBasic {
    Q_OBJECT
public:
    ProxyDouble(IMemAPI* model, short element, short parameter, short channel);

    quint32 key() const { return MAPI_observerKey(m_element, m_parameter, m_channel); }

    std::vector<int> shown; // GUI thread: values read by refreshes
    std::atomic<int> offThreadCalls { 0 }; // process() calls off the GUI thread
    std::atomic<int> maxPending { 0 }; // highest pending count seen after a post

public slots:
    void process(const quint8* rawData, int operation, quint32 extra) override;

private:
    short m_element, m_parameter, m_channel;
};
