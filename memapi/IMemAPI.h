// The memory API: the interface through which windows, the host component and the console
// service read, write and observe the console model, its default base with the observer
// registry, the observer proxy and the guard of a marshalled observer update.
#pragma once

#include "win/unknwn.h"

#include <QEvent>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <memory>

class CSimpleNotifier;
class IClientServices;
class IMPClientProgressHandler;
class IPrefsQuery;
class IStream;
class MemAPITask;
class QBuffer;
class QDataStream;
class QMdiArea;
class QPixmap;
class QProgressDialog;
class QRecursiveMutex;
class QTimer;
class QWidget;
class TMemProxy;
class TMemProxyBasic;
class TMIDIProxyInOut;
class TObserverProxy;
class TResponseHandler;
struct tagMPMSG;

// {276D36C7-A738-442A-A2E4-A54D6C41E304}
extern const IID IID_IMemAPI;

// The observer key of an address: element, parameter and channel in 11 bits each, built by
// shifting and OR-ing (element shifted 11, OR parameter, shifted 11 again, OR channel).
constexpr quint32 MAPI_observerKey(int element, int parameter, int channel)
{
    return ((((quint32(element) << 11) | quint32(parameter)) << 11) | quint32(channel));
}

// Reserved keys: the console's meter data and its time-code counter.
inline constexpr quint32 MAPI_meterDataKey = 0xBEAFDEADu;
inline constexpr quint32 MAPI_timeCodeKey = 0xDEADBEEFu;

// Every operation that answers "long" answers a 32-bit code; value-returning operations take a
// trailing err that may be null. Test operations answer yes with S_OK and no with E_FAIL.
class IMemAPI : public IUnknown {
public:
    // An address inside a memory proxy; -1 for unset.
    struct TSingleBaseAddress {
        short element = -1;
        short channel = -1;
        short parameter = -1;
    };
    // One resolved entry of a named address: the address plus the widget indexes it covers.
    struct TSingleAddress : TSingleBaseAddress {
        short firstIndex = 0;
        short indexCount = 0;
    };
    // The resolved entries of a proxy: the array belongs to the proxy that asked for it.
    struct TAddressList {
        qint32 count = 0;
        TSingleAddress* entries = nullptr;
    };
    // One record of an address table: a name "element[/parameter]", resolved in place; a table
    // ends with a record whose text is null.
    struct TSymbolicAddress {
        const char* text;
        quint16 element; // 0xFFFF while unresolved
        quint16 parameter;
    };
    // What MAPI_libraryInfo tells of a library (or a memory block) when asked for it.
    struct TLibraryDescription {
        quint16 firstEntry = 0;
        quint16 lastEntry = 0;
        quint16 lastReadOnlyEntry = 0;
        quint32 imageSize = 0;
    };

    // Slots 3-91, in slot order.
    virtual LONG MAPI_stringList(int listId, QStringList* out) const = 0;
    virtual LONG MAPI_translateErrorCode(LONG code, QString* text) = 0;
    virtual LONG MAPI_forceRecursiveUpdate(QWidget* root) = 0;
    virtual LONG MAPI_associateEditor(
        short element, short parameter, short channel, int extra, const QUuid& classId, int number)
        = 0;
    virtual LONG MAPI_getAssociatedEditor(
        short element, short parameter, short channel, int extra, QUuid& classId, int& number)
        = 0;
    virtual LONG MAPI_registerWindowControl(
        const char* tag, const QUuid& classId, int kind, unsigned short index)
        = 0;
    virtual LONG MAPI_sendWindowControl(const char* tag, unsigned short index) = 0;
    virtual LONG MAPI_performUndoRedo(bool redo) = 0;
    virtual LONG MAPI_save4undo(TMemProxy* proxy) = 0;
    virtual LONG MAPI_pushUndoObject(QBuffer* buffer) = 0;
    virtual LONG MAPI_flushUndoBuffers() = 0;
    virtual QBuffer* MAPI_createUndoObject() = 0;
    virtual LONG MAPI_totalRecall(void* selection, bool send, unsigned int flags,
        IMPClientProgressHandler* handler, LONG* err)
        = 0;
    virtual LONG MAPI_recallFeatureSet(ULONG* a, OLECHAR** text, ULONG* b, bool* flag, ULONG* c)
        = 0;
    virtual void MAPI_cancelRecall() = 0;
    virtual LONG MAPI_ignoreIntermediateChanges() const = 0;
    virtual LONG MAPI_setIgnoreIntermediateChanges(bool ignore) const = 0;
    virtual LONG MAPI_closingDown(bool set) const = 0;
    virtual QObject* MAPI_qself() const = 0;
    virtual unsigned int MAPI_online() const = 0;
    virtual LONG MAPI_setOnline(unsigned int online) = 0;
    virtual LONG MAPI_pairChannels(short element, int a, int b, int c) = 0;
    virtual LONG MAPI_unpairChannels(short element, int a, int b) = 0;
    virtual short MAPI_elementCount(LONG* err) = 0;
    virtual int MAPI_parameterCount(short element, LONG* err) = 0;
    virtual short MAPI_channelCount(short element, LONG* err) = 0;
    virtual LONG MAPI_getBlockData(int mode, int block, int index, int reserved,
        unsigned char* buffer, unsigned int size, unsigned int* blockSize)
        = 0;
    virtual LONG MAPI_setBlockData(
        int block, int index, int reserved, unsigned char* data, unsigned int size, bool fromFile)
        = 0;
    virtual LONG MAPI_libraryInfo(
        int library, int entry, QObject** out, void* context, bool flag, int extra)
        = 0;
    virtual LONG MAPI_registerObserver(
        TMemProxyBasic* proxy, unsigned int key, TObserverProxy* observer)
        = 0;
    virtual LONG MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int key) = 0;
    virtual TObserverProxy* MAPI_findObserver(unsigned int key, LONG* err) const = 0;
    virtual int MAPI_getDefaultValue(
        short element, short parameter, short channel, bool alternative, LONG* err)
        = 0;
    virtual int MAPI_getMinValue(short element, short parameter, short channel, LONG* err) = 0;
    virtual int MAPI_getMaxValue(short element, short parameter, short channel, LONG* err) = 0;
    virtual int MAPI_getValue(
        short element, short parameter, short channel, int reserved, LONG* err)
        = 0;
    virtual LONG MAPI_setValue(short element, short parameter, short channel, int value,
        unsigned int changeMarks, int transmit)
        = 0;
    virtual unsigned int MAPI_allChangeMarks(LONG* err) = 0;
    virtual unsigned int MAPI_observerChangeMark(LONG* err) = 0;
    virtual unsigned int MAPI_consoleChangeMark(LONG* err) = 0;
    virtual LONG MAPI_resolveNamedAddress(TAddressList* out, const QString& namedAddress) = 0;
    virtual LONG MAPI_connectProxy(TMemProxy* proxy, int index) = 0;
    virtual LONG MAPI_connectWidgets(QObject* root, int index) = 0;
    virtual LONG MAPI_lock(bool lock) const = 0;
    virtual LONG MAPI_tryLock() const = 0;
    virtual LONG MAPI_suspendNotifications(bool suspend) const = 0;
    virtual LONG MAPI_setResponseHandler(TResponseHandler* handler) = 0;
    virtual MemAPITask* MAPI_memAPITask(LONG* err) = 0;
    virtual LONG MAPI_blocked() const = 0;
    virtual LONG MAPI_writeMIDI(const void* data, int length) = 0;
    virtual LONG MAPI_readMIDI(const void* data, int length, bool a, bool b) = 0;
    virtual LONG MAPI_associate(
        TMIDIProxyInOut* io, IPrefsQuery* prefs, int index, IClientServices* cs)
        = 0;
    virtual LONG MAPI_setWorkspace(QMdiArea* workspace) = 0;
    virtual QMdiArea* MAPI_workspace(LONG* err) const = 0;
    virtual TMIDIProxyInOut* MAPI_ioProxy(int index) const = 0;
    virtual unsigned int MAPI_proxiesNeeded() const = 0;
    virtual IClientServices* MAPI_cs() const = 0;
    virtual IPrefsQuery* MAPI_prefs() const = 0;
    virtual LONG MAPI_readValue(int* value, short element, short parameter, short channel) = 0;
    virtual LONG MAPI_elementChanged(short element, unsigned int marks) = 0;
    virtual LONG MAPI_testChangeMark(
        short element, short parameter, short channel, unsigned int marks, bool clear)
        = 0;
    virtual int MAPI_valueFromFloat(int curve, float x, int extra) = 0;
    virtual LONG MAPI_valueToText(short channel, int kind, QString* text, QPixmap* image, int value,
        int variant, short element, short parameter)
        = 0;
    virtual int MAPI_sampleRate(LONG* err) = 0;
    virtual LONG MAPI_positionToFaderValue(
        unsigned int* io, short element, short parameter, int position)
        = 0;
    virtual LONG MAPI_faderValueToPosition(
        unsigned int* io, short element, short parameter, int value)
        = 0;
    virtual IUnknown* MAPI_xtnd(LONG* err) = 0;
    virtual LONG MAPI_resolveAddressTable(TSymbolicAddress* table) = 0;
    virtual int MAPI_fixedCount(LONG* err) = 0;
    virtual QTimer* MAPI_blinkingTimer(bool* phase, LONG* err) const = 0;
    virtual LONG MAPI_sendParameterChange(short element, short parameter, short channel, int value)
        = 0;
    virtual bool MAPI_isPasteCompatible(
        unsigned short element, short parameter, short otherParameter, LONG* err)
        = 0;
    virtual LONG MAPI_signalSlot(
        const char* signal, QObject* receiver, const char* member, bool connect) const = 0;
    virtual LONG MAPI_slotSignal(
        const char* member, QObject* sender, const char* signal, bool connect) const = 0;
    virtual LONG MAPI_serviceFrequentTasks() = 0;
    virtual LONG MAPI_MPNotify(const tagMPMSG& message) = 0;
    virtual LONG MAPI_saveViaStream(QDataStream& stream) = 0;
    virtual LONG MAPI_loadViaStream(QDataStream& stream) = 0;
    virtual LONG MAPI_getIndParamEditState(
        short element, short parameter, short channel, bool& shown, bool& enabled)
        = 0;
    virtual LONG MAPI_saveIStream(IStream* stream) = 0;
    virtual LONG MAPI_loadIStream(IStream* stream) = 0;
    virtual LONG MAPI_readMIDIFromPort(int port, const void* data, int length, bool a, bool b) = 0;
    virtual LONG MAPI_setPortsFromPreferences() = 0;
    virtual int MAPI_getHX530FromInpatch(short element, short parameter, short channel, bool* flag,
        TSingleBaseAddress* address, LONG* err)
        = 0;
    virtual LONG MAPI_setHX530FromInpatch(short element, short parameter, short channel, int value)
        = 0;
    virtual LONG MAPI_reqMeterData(
        bool on, TMemProxyBasic* proxy, short element, short parameter, short channel) const = 0;
    virtual const unsigned short* MAPI_meterTable(int table, int& count, LONG* err) const = 0;
    virtual LONG MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic* proxy) const = 0;
    virtual CSimpleNotifier* MAPI_fsNotifier(LONG* err) const = 0;

protected:
    ~IMemAPI() = default; // objects end through Release
};

// The default base: the model mutex, the companion object, the association with the host and
// the observer registry. The model supplies IUnknown and every operation left pure here.
class StdIMemAPI : public IMemAPI {
public:
    StdIMemAPI();
    // Slot 92: deletes the remaining observer proxies.
    virtual ~StdIMemAPI();

    LONG MAPI_stringList(int listId, QStringList* out) const override;
    LONG MAPI_translateErrorCode(LONG code, QString* text) override;
    LONG MAPI_forceRecursiveUpdate(QWidget* root) override;
    LONG MAPI_associateEditor(short element, short parameter, short channel, int extra,
        const QUuid& classId, int number) override;
    LONG MAPI_getAssociatedEditor(short element, short parameter, short channel, int extra,
        QUuid& classId, int& number) override;
    LONG MAPI_registerWindowControl(
        const char* tag, const QUuid& classId, int kind, unsigned short index) override;
    LONG MAPI_sendWindowControl(const char* tag, unsigned short index) override;
    LONG MAPI_performUndoRedo(bool redo) override;
    LONG MAPI_save4undo(TMemProxy* proxy) override;
    LONG MAPI_pushUndoObject(QBuffer* buffer) override;
    LONG MAPI_flushUndoBuffers() override;
    QBuffer* MAPI_createUndoObject() override;
    LONG MAPI_totalRecall(void* selection, bool send, unsigned int flags,
        IMPClientProgressHandler* handler, LONG* err) override;
    LONG MAPI_recallFeatureSet(ULONG* a, OLECHAR** text, ULONG* b, bool* flag, ULONG* c) override;
    void MAPI_cancelRecall() override;
    LONG MAPI_ignoreIntermediateChanges() const override;
    LONG MAPI_setIgnoreIntermediateChanges(bool ignore) const override;
    LONG MAPI_closingDown(bool set) const override;
    QObject* MAPI_qself() const override;
    unsigned int MAPI_online() const override;
    LONG MAPI_setOnline(unsigned int online) override;
    LONG MAPI_registerObserver(
        TMemProxyBasic* proxy, unsigned int key, TObserverProxy* observer) override;
    LONG MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int key) override;
    TObserverProxy* MAPI_findObserver(unsigned int key, LONG* err) const override;
    LONG MAPI_lock(bool lock) const override;
    LONG MAPI_tryLock() const override;
    LONG MAPI_suspendNotifications(bool suspend) const override;
    LONG MAPI_blocked() const override;
    LONG MAPI_associate(
        TMIDIProxyInOut* io, IPrefsQuery* prefs, int index, IClientServices* cs) override;
    LONG MAPI_setWorkspace(QMdiArea* workspace) override;
    QMdiArea* MAPI_workspace(LONG* err) const override;
    TMIDIProxyInOut* MAPI_ioProxy(int index) const override;
    unsigned int MAPI_proxiesNeeded() const override;
    IClientServices* MAPI_cs() const override;
    IPrefsQuery* MAPI_prefs() const override;
    QTimer* MAPI_blinkingTimer(bool* phase, LONG* err) const override;
    LONG MAPI_signalSlot(
        const char* signal, QObject* receiver, const char* member, bool connect) const override;
    LONG MAPI_slotSignal(
        const char* member, QObject* sender, const char* signal, bool connect) const override;
    LONG MAPI_serviceFrequentTasks() override;
    LONG MAPI_MPNotify(const tagMPMSG& message) override;
    LONG MAPI_saveViaStream(QDataStream& stream) override;
    LONG MAPI_loadViaStream(QDataStream& stream) override;
    LONG MAPI_getIndParamEditState(
        short element, short parameter, short channel, bool& shown, bool& enabled) override;
    LONG MAPI_saveIStream(IStream* stream) override;
    LONG MAPI_loadIStream(IStream* stream) override;
    LONG MAPI_readMIDIFromPort(int port, const void* data, int length, bool a, bool b) override;
    LONG MAPI_setPortsFromPreferences() override;
    int MAPI_getHX530FromInpatch(short element, short parameter, short channel, bool* flag,
        TSingleBaseAddress* address, LONG* err) override;
    LONG MAPI_setHX530FromInpatch(
        short element, short parameter, short channel, int value) override;
    LONG MAPI_reqMeterData(bool on, TMemProxyBasic* proxy, short element, short parameter,
        short channel) const override;
    const unsigned short* MAPI_meterTable(int table, int& count, LONG* err) const override;
    LONG MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic* proxy) const override;
    CSimpleNotifier* MAPI_fsNotifier(LONG* err) const override;

    // Slots 93-95.
    virtual LONG MAPI_suspended() const;
    // Creates the model mutex and resets the state; the model calls it while setting up.
    virtual LONG initialize();
    // Deletes the mutex and the companion object.
    virtual LONG terminate();

    QRecursiveMutex* mutex() const { return m_mutex; }
    // Whether the calling thread holds the model lock (a thread about to wait for another
    // asks it first).
    bool lockedByCurrentThread() const;
    // The levels of the model lock the calling thread holds (0 when it holds none).
    int heldLockLevels() const;
    quint8 midiCommunicationChannel() const
    {
        return m_midiChannel.load(std::memory_order_relaxed);
    }
    // Flips the blink phase; the companion's toggleBlinkOnOffState() slot calls it on every tick.
    void toggleBlinkState();

    // Shared with every posted observer update of this model, and cleared when the model goes,
    // so that an update still queued then does not reach a destroyed model.
    std::shared_ptr<std::atomic<bool>> lifeToken() const { return m_alive; }

protected:
    // The model lock. The locks of the editor and the order in which a thread may take them,
    // outermost first (a thread holding one takes only those below it):
    //   1. the component mutex (CompIMPInitialise, recursive);
    //   2. this model lock (recursive; MAPI_lock, MAPI_tryLock, ModelLock);
    //   3. under the model lock: the event intake's filter mutex (CompIMPEventFilter), the
    //      sweep's wake mutex (MemAPITask::alert), a reply waiter's mutex
    //      (TResponseHandler::msgReceived), the link pacer (TLinkPacer), Qt's event queue
    //      (posting to the GUI thread) and, for a send, the port proxy's way out: the host's
    //      MIDI services (HostMIDI's port lock, then a transport's engine mutex), the MIDI
    //      devices (winmm) and, behind a virtual port, the virtual console's lock;
    //   4. apart from the model: the host's filter lock (HostMIDI, taken by its delivery
    //      thread before the filter mutex), its queue lock, a transport's input mutex, the
    //      port proxies' delivery locks; none of them is held while the model lock is taken.
    // Waiting for another thread, a thread holds no lock that the other may need:
    //   - the change sweep (MemAPITask) is joined by the rebuild and the end of the model
    //     without the model lock; it takes that lock only by trying, and leaves at its next
    //     step once stopped, so even a thread that holds it may wait for the sweep;
    //   - the event pusher (EventPusher) tries the model lock in the same way while the
    //     intake is on: switching the intake off waits for a drain even with the model lock
    //     held; the pusher is joined when the filter ends;
    //   - a transport's input pusher takes its transport's input mutex and the host's queue
    //     lock only; it is joined under the host's port lock and the engine mutex;
    //   - the threads that hand input to the model (a port proxy's delivery thread, the
    //     host's delivery thread) are joined by a thread that holds no model lock;
    //   - a reply waiter (TResponseHandler::wait) waits without the model lock: its reply
    //     comes through the model's input, under that lock. The console model's senders give
    //     back every level their thread holds for the wait (heldLockLevels, TModelLockRelease)
    //     and take them again afterwards; a waiter still holding the lock is refused at once;
    //   - a host thread waiting for the component's disposal, or for a call marshalled to the
    //     GUI thread (TSimpleMarshaller), holds neither the component mutex nor the model lock;
    //   - every wait of a thread of the project is bounded and tests its stop flag, and no
    //     thread is ever killed (NS_Utilities::joinThread).
    QRecursiveMutex* m_mutex = nullptr;
    // Set by the implementation as it creates them.
    QObject* m_qself = nullptr; // the companion object; deleted by terminate()
    mutable QTimer* m_blinkTimer = nullptr; // child of the companion
    MemAPITask* m_task = nullptr; // owned and stopped by the implementation

private:
    void lockModel() const;
    void unlockModel() const;
    // Under the mutex: counts the calling thread's holds of it.
    void noteLocked() const;
    // Takes the mutex for a thread that does not hold it.
    void acquireMutex() const;
    // Connects or disconnects under the mutex; one end is the companion object.
    LONG changeConnection(QObject* sender, const char* signal, QObject* receiver,
        const char* member, bool connect) const;
    static QString associationKey(short element, short parameter, short channel, int extra);

    std::atomic<TMIDIProxyInOut*> m_ioProxy { nullptr };
    std::atomic<IPrefsQuery*> m_prefs { nullptr };
    std::atomic<IClientServices*> m_cs { nullptr };
    QHash<quint32, TObserverProxy*> m_observers; // owns its proxies
    QPointer<QMdiArea> m_workspace;
    QMap<QString, QPair<QUuid, int>> m_editorAssociations;
    std::atomic<quint8> m_midiChannel { 0 };
    mutable bool m_closingDown = false; // under the mutex; never cleared
    mutable std::atomic<bool> m_ignoreIntermediateChanges { false };
    std::atomic<unsigned int> m_online { 1 };
    std::atomic<bool> m_blinkPhase { false };
    mutable int m_suspendCount = 0; // under the mutex
    mutable int m_lockDepth = 0; // under the mutex: the owner's holds
    mutable std::atomic<Qt::HANDLE> m_lockOwner { nullptr }; // set and cleared by the owner
    mutable std::atomic<int> m_lockWaiters { 0 }; // threads in acquireMutex()
    std::shared_ptr<std::atomic<bool>> m_alive;
};

// The extension that plug-ins reach through MAPI_xtnd and a dynamic cast; slots 96-121.
class IMemAPIxtnd : public StdIMemAPI {
public:
    virtual int MAPI_effectTypeFromName(const char* name, int* type, LONG* err) = 0;
    virtual LONG MAPI_effectTypeName(QString* out, int type) = 0;
    virtual LONG MAPI_rackEffectName(int rack, QString* out) = 0;
    virtual LONG MAPI_effectIOText(QString* out, int type) = 0;
    virtual LONG MAPI_setValueAndAlert(
        short element, short parameter, short channel, int value, int extra)
        = 0;
    virtual int MAPI_selectedEffectRack(LONG* err) = 0;
    virtual LONG MAPI_setSelectedEffectRack(int rack) = 0;
    virtual LONG MAPI_recallEffect(int entry, int rack) = 0;
    virtual LONG MAPI_rackEffectInfo(int* half, unsigned int* position, QString* name,
        unsigned short* element, unsigned short* parameter, int rack, unsigned char* disabled)
        = 0;
    virtual LONG MAPI_setMetersActive(bool active) = 0;
    virtual LONG MAPI_setModelVariant(bool is48) = 0;
    virtual bool MAPI_is48ChannelModel(LONG* err) = 0;
    virtual LONG MAPI_saveUserKeyFile(QWidget* parent) = 0;
    virtual LONG MAPI_setPassword(short element, const QString& text, short field) = 0;
    virtual QString MAPI_getPassword(short element, short field, LONG* err) = 0;
    virtual bool MAPI_passwordsMatch(LONG* err) = 0;
    virtual LONG MAPI_setStringParameters(short element, short firstParameter, short lastParameter,
        short channel, const QString& text, int a, int b)
        = 0;
    virtual QString MAPI_getStringParameters(
        short element, short firstParameter, short lastParameter, short channel, LONG* err)
        = 0;
    virtual LONG MAPI_recallLibraryEntry(int library, int entry, short a, short b) = 0;
    virtual LONG MAPI_recallDynamicsLibrary(int type, int channel, int processor) = 0;
    virtual LONG MAPI_setLibraryModified(int libraryKind, bool modified) = 0;
    virtual bool MAPI_libraryModified(int libraryKind, LONG* err) = 0;
    virtual LONG MAPI_setLibraryFileName(int libraryKind, const QString& name) = 0;
    virtual QString MAPI_libraryFileName(int libraryKind, LONG* err) = 0;
    virtual LONG MAPI_totalRecallEx(void* selection, bool send, unsigned int flags,
        IMPClientProgressHandler* handler, LONG* status, QProgressDialog* dialog)
        = 0;
    // The library question before a session goes (New, Open, the host's quit): true when no
    // library file is modified or the user lets them go (the flags are then cleared).
    virtual bool MAPI_confirmDiscardLibraryFiles(QWidget* parent) = 0;
};

// The console frame of a model: the 48-channel frame when the model says so or cannot say (no
// extension or no model).
inline bool is48ChannelFrame(IMemAPI* mem)
{
    auto* extended = mem ? dynamic_cast<IMemAPIxtnd*>(mem->MAPI_xtnd(nullptr)) : nullptr;
    return !extended || extended->MAPI_is48ChannelModel(nullptr);
}

// A custom event that carries a data pointer to an observer proxy.
class TObserverCustomEvent : public QEvent {
public:
    static constexpr QEvent::Type eventType = QEvent::Type(1000);
    explicit TObserverCustomEvent(void* data)
        : QEvent(eventType)
        , m_data(data)
    {
    }
    void* data() const { return m_data; }

private:
    void* m_data;
};

// The one observer of an address key: every memory proxy registered under the key receives
// its trigger signal in its process() slot, on the thread that activates it.
class TObserverProxy : public QObject {
    Q_OBJECT
public:
    TObserverProxy();
    ~TObserverProxy() override;

    // Emits trigger(data, 0, 0).
    virtual void activate(const quint8* data);

    // A TObserverCustomEvent emits trigger with the address of a copy of its data pointer and
    // is taken; every other event is refused and not passed on.
    bool event(QEvent* e) override;

signals:
    void trigger(const quint8* data, int operation, quint32 extra);
};

// Carried by one posted observer update: the memory proxy's object (null once deleted) and the
// model.
class Z_Guard : public QObject {
    Q_OBJECT
public:
    Z_Guard(QObject* proxyObject, IMemAPI* api);
    ~Z_Guard() override;

    QObject* proxyObject() const { return m_object.data(); }
    IMemAPI* api() const { return m_api; }
    // True when the model has been destroyed since the post: the update must then do nothing.
    bool modelGone() const;

private:
    QPointer<QObject> m_object;
    IMemAPI* m_api;
    std::shared_ptr<std::atomic<bool>> m_modelAlive;
};

// Posts one update of a memory proxy to the GUI thread, at most one pending per proxy; the
// update runs the proxy's process(0, 0, 0) there under the model lock. Always returns 0.
LONG MAPI_postObserverEvent(IMemAPI* api, TMemProxyBasic* proxy);
