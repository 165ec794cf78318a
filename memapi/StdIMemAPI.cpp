// The default base of the memory API: state, default bodies and the observer registry.
#include "IMemAPI.h"

#include "IPrefsQuery.h"
#include "MemAPILog.h"
#include "ObserverBinding.h"
#include "TMemProxyBasic.h"
#include "win/threadsan.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMdiArea>
#include <QRecursiveMutex>
#include <QThread>
#include <QTimer>

namespace {
constexpr int kObserverBuckets = 17;
constexpr int kBlinkIntervalMs = 512;
} // namespace

StdIMemAPI::StdIMemAPI()
    : m_alive(std::make_shared<std::atomic<bool>>(true))
{
    m_observers.reserve(kObserverBuckets);
}

StdIMemAPI::~StdIMemAPI()
{
    m_alive->store(false);
    qDeleteAll(m_observers);
    m_observers.clear();
    m_editorAssociations.clear();
    m_workspace.clear();
}

// The mutex is taken once by its owner, at the outermost level; the levels inside are counted
// here (a model call nests many), which costs less than the mutex's own recursion.
// The mutex is Qt's and not seen by ThreadSanitizer; these mark its hand-offs.
void StdIMemAPI::lockModel() const
{
    if (lockedByCurrentThread()) {
        ++m_lockDepth;
        return;
    }
    acquireMutex();
    ZT4R_HAPPENS_AFTER(m_mutex);
    noteLocked();
}

namespace {

// Spins of acquireMutex() before it blocks: some ten microseconds.
constexpr int kLockSpins = 256;

void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

// Others hold the model for a moment at a time (a received message's dispatch, one element of
// the change sweep), so a short spin mostly takes it over without the sleep and wake-up of a
// blocked lock, which would delay, for one, the next request after a console reply. While a
// thread waits here, MAPI_tryLock gives way, so that the sweep's next element does not come
// first.
void StdIMemAPI::acquireMutex() const
{
    if (m_mutex->tryLock())
        return;
    m_lockWaiters.fetch_add(1);
    bool taken = false;
    for (int i = 0; i < kLockSpins && !taken; ++i) {
        spinPause();
        taken = m_mutex->tryLock();
    }
    if (!taken)
        m_mutex->lock();
    m_lockWaiters.fetch_sub(1);
}

void StdIMemAPI::noteLocked() const
{
    if (m_lockDepth++ == 0)
        m_lockOwner.store(QThread::currentThreadId(), std::memory_order_relaxed);
}

void StdIMemAPI::unlockModel() const
{
    if (--m_lockDepth > 0)
        return;
    m_lockOwner.store(nullptr, std::memory_order_relaxed);
    ZT4R_HAPPENS_BEFORE(m_mutex);
    m_mutex->unlock();
}

int StdIMemAPI::heldLockLevels() const
{
    // m_lockDepth changes only in the owner's hands, so the owner reads its own count.
    return lockedByCurrentThread() ? m_lockDepth : 0;
}

bool StdIMemAPI::lockedByCurrentThread() const
{
    // Only the owner stores its own id, so another thread never sees it here.
    return m_lockOwner.load(std::memory_order_relaxed) == QThread::currentThreadId();
}

LONG StdIMemAPI::initialize()
{
    if (!m_mutex)
        m_mutex = new QRecursiveMutex;
    m_qself = nullptr;
    m_blinkTimer = nullptr;
    m_task = nullptr;
    m_ioProxy = nullptr;
    m_prefs = nullptr;
    m_cs = nullptr;
    m_midiChannel = 0;
    m_closingDown = false;
    m_ignoreIntermediateChanges = false;
    m_online = 1;
    m_blinkPhase = false;
    m_suspendCount = 0;
    m_workspace.clear();
    return S_OK;
}

LONG StdIMemAPI::terminate()
{
    delete m_mutex;
    m_mutex = nullptr;
    delete m_qself; // takes the blinking timer with it
    m_qself = nullptr;
    m_blinkTimer = nullptr;
    return S_OK;
}

void StdIMemAPI::toggleBlinkState()
{
    m_blinkPhase = !m_blinkPhase.load();
}

QString StdIMemAPI::associationKey(short element, short parameter, short channel, int extra)
{
    return QStringLiteral("%1;%2;%3;%4").arg(element).arg(parameter).arg(channel).arg(extra);
}

LONG StdIMemAPI::MAPI_stringList(int, QStringList*) const
{
    return E_NOTIMPL;
}

LONG StdIMemAPI::MAPI_translateErrorCode(LONG code, QString* text)
{
    if (!text)
        return E_FAIL;
    *text = QStringLiteral("error code:0x%1").arg(quint32(code), 0, 16);
    return S_OK;
}

LONG StdIMemAPI::MAPI_forceRecursiveUpdate(QWidget*)
{
    return E_NOTIMPL;
}

LONG StdIMemAPI::MAPI_associateEditor(
    short element, short parameter, short channel, int extra, const QUuid& classId, int number)
{
    MAPI_lock(true);
    m_editorAssociations.insert(
        associationKey(element, parameter, channel, extra), qMakePair(classId, number));
    MAPI_lock(false);
    return S_OK;
}

LONG StdIMemAPI::MAPI_getAssociatedEditor(
    short element, short parameter, short channel, int extra, QUuid& classId, int& number)
{
    MAPI_lock(true);
    const auto found
        = m_editorAssociations.constFind(associationKey(element, parameter, channel, extra));
    if (found == m_editorAssociations.constEnd()) {
        classId = QUuid();
        number = 0;
    } else {
        classId = found->first;
        number = found->second;
    }
    MAPI_lock(false);
    return S_OK;
}

LONG StdIMemAPI::MAPI_registerWindowControl(const char*, const QUuid&, int, unsigned short)
{
    return E_NOTIMPL;
}

LONG StdIMemAPI::MAPI_sendWindowControl(const char*, unsigned short)
{
    return E_NOTIMPL;
}

LONG StdIMemAPI::MAPI_performUndoRedo(bool)
{
    return E_NOTIMPL;
}

LONG StdIMemAPI::MAPI_save4undo(TMemProxy*)
{
    return E_NOTIMPL;
}

LONG StdIMemAPI::MAPI_pushUndoObject(QBuffer*)
{
    return E_NOTIMPL;
}

LONG StdIMemAPI::MAPI_flushUndoBuffers()
{
    return E_NOTIMPL;
}

QBuffer* StdIMemAPI::MAPI_createUndoObject()
{
    return new QBuffer;
}

LONG StdIMemAPI::MAPI_totalRecall(void*, bool, unsigned int, IMPClientProgressHandler*, LONG*)
{
    return E_FAIL;
}

LONG StdIMemAPI::MAPI_recallFeatureSet(ULONG*, OLECHAR**, ULONG*, bool*, ULONG*)
{
    return E_NOTIMPL;
}

void StdIMemAPI::MAPI_cancelRecall() { }

LONG StdIMemAPI::MAPI_ignoreIntermediateChanges() const
{
    return m_ignoreIntermediateChanges ? S_OK : E_FAIL;
}

LONG StdIMemAPI::MAPI_setIgnoreIntermediateChanges(bool ignore) const
{
    m_ignoreIntermediateChanges = ignore;
    return S_OK;
}

LONG StdIMemAPI::MAPI_closingDown(bool set) const
{
    if (!m_mutex)
        return m_closingDown ? S_OK : E_FAIL;
    lockModel();
    if (set)
        m_closingDown = true;
    const bool closing = m_closingDown;
    unlockModel();
    return closing ? S_OK : E_FAIL;
}

QObject* StdIMemAPI::MAPI_qself() const
{
    return m_qself;
}

unsigned int StdIMemAPI::MAPI_online() const
{
    return m_online;
}

LONG StdIMemAPI::MAPI_setOnline(unsigned int online)
{
    m_online = online;
    return S_OK;
}

LONG StdIMemAPI::MAPI_registerObserver(
    TMemProxyBasic* proxy, unsigned int key, TObserverProxy* observer)
{
    if (!m_mutex)
        return S_OK;
    lockModel();
    if (MAPI_closingDown(false) != S_OK) {
        TObserverProxy* keyProxy = MAPI_findObserver(key, nullptr);
        if (!keyProxy) {
            if (observer) {
                keyProxy = observer;
            } else {
                keyProxy = new TObserverProxy;
                // Observers are activated directly on any thread; their home is the GUI
                // thread, where the registry deletes them and posted custom events reach them.
                QCoreApplication* app = QCoreApplication::instance();
                if (app && keyProxy->thread() != app->thread())
                    keyProxy->moveToThread(app->thread());
            }
            m_observers.insert(key, keyProxy);
        }
        // The direct connection runs process() on the activating thread, whatever thread the
        // memory proxy's object belongs to.
        if (QObject* object = dynamic_cast<QObject*>(proxy))
            NS_ObserverBinding::bindProcess(keyProxy, proxy, object);
    }
    unlockModel();
    return S_OK;
}

LONG StdIMemAPI::MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int key)
{
    if (!m_mutex)
        return S_OK;
    lockModel();
    if (TObserverProxy* keyProxy = MAPI_findObserver(key, nullptr)) {
        if (QObject* object = dynamic_cast<QObject*>(proxy))
            NS_ObserverBinding::unbindProcess(keyProxy, object);
        // The meter observer belongs to the console: it leaves the registry undeleted.
        if (key == MAPI_meterDataKey)
            m_observers.remove(key);
    }
    unlockModel();
    return S_OK;
}

TObserverProxy* StdIMemAPI::MAPI_findObserver(unsigned int key, LONG* err) const
{
    if (err)
        *err = S_OK;
    MAPI_lock(true);
    TObserverProxy* found = m_observers.value(key, nullptr);
    MAPI_lock(false);
    return found;
}

LONG StdIMemAPI::MAPI_lock(bool lock) const
{
    if (!m_mutex)
        return E_FAIL;
    if (lock) {
        lockModel();
    } else {
        // Unlocking a level this thread does not hold would free another thread's lock.
        if (!lockedByCurrentThread()) {
            qCWarning(lcMemAPI) << "model lock released by a thread that does not hold it";
            return E_FAIL;
        }
        unlockModel();
    }
    return S_OK;
}

LONG StdIMemAPI::MAPI_tryLock() const
{
    if (!m_mutex)
        return E_FAIL;
    if (lockedByCurrentThread()) {
        ++m_lockDepth;
        return S_OK;
    }
    if (m_lockWaiters.load() > 0 || !m_mutex->tryLock())
        return E_FAIL;
    ZT4R_HAPPENS_AFTER(m_mutex);
    noteLocked();
    return S_OK;
}

LONG StdIMemAPI::MAPI_suspendNotifications(bool suspend) const
{
    if (!m_mutex)
        return E_FAIL;
    lockModel();
    m_suspendCount += suspend ? 1 : -1;
    unlockModel();
    return S_OK;
}

LONG StdIMemAPI::MAPI_suspended() const
{
    if (!m_mutex)
        return E_FAIL;
    lockModel();
    const bool suspended = m_suspendCount > 0;
    unlockModel();
    return suspended ? S_OK : E_FAIL;
}

LONG StdIMemAPI::MAPI_blocked() const
{
    return MAPI_suspended();
}

LONG StdIMemAPI::MAPI_associate(
    TMIDIProxyInOut* io, IPrefsQuery* prefs, int index, IClientServices* cs)
{
    if (index != 0)
        return E_INVALIDARG;
    m_ioProxy = io;
    m_prefs = prefs;
    m_cs = cs;
    quint8 channel = 0;
    if (prefs) {
        channel = quint8(prefs->value(0).toInt() & 0xFF);
        if (channel > 7)
            channel = 0;
    }
    m_midiChannel = channel;
    return S_OK;
}

LONG StdIMemAPI::MAPI_setWorkspace(QMdiArea* workspace)
{
    m_workspace = workspace;
    return S_OK;
}

QMdiArea* StdIMemAPI::MAPI_workspace(LONG* err) const
{
    QMdiArea* workspace = m_workspace.data();
    if (err)
        *err = workspace ? S_OK : E_FAIL;
    return workspace;
}

TMIDIProxyInOut* StdIMemAPI::MAPI_ioProxy(int index) const
{
    return index == 0 ? m_ioProxy.load() : nullptr;
}

unsigned int StdIMemAPI::MAPI_proxiesNeeded() const
{
    return 1;
}

IClientServices* StdIMemAPI::MAPI_cs() const
{
    return m_cs;
}

IPrefsQuery* StdIMemAPI::MAPI_prefs() const
{
    return m_prefs;
}

QTimer* StdIMemAPI::MAPI_blinkingTimer(bool* phase, LONG* err) const
{
    // The timer is a child of the companion and runs in its thread; it can only be made there.
    if (!m_blinkTimer && m_qself && m_qself->thread() == QThread::currentThread()) {
        m_blinkTimer = new QTimer(m_qself);
        QObject::connect(m_blinkTimer, SIGNAL(timeout()), m_qself, SLOT(toggleBlinkOnOffState()));
        m_blinkTimer->start(kBlinkIntervalMs);
    }
    if (err)
        *err = m_blinkTimer ? S_OK : E_FAIL;
    if (phase)
        *phase = m_blinkPhase;
    return m_blinkTimer;
}

LONG StdIMemAPI::changeConnection(
    QObject* sender, const char* signal, QObject* receiver, const char* member, bool connect) const
{
    if (!m_qself || !sender || !receiver || !signal || !member || !m_mutex)
        return E_FAIL;
    lockModel();
    const bool done = connect ? bool(QObject::connect(sender, signal, receiver, member))
                              : QObject::disconnect(sender, signal, receiver, member);
    unlockModel();
    return done ? S_OK : E_FAIL;
}

LONG StdIMemAPI::MAPI_signalSlot(
    const char* signal, QObject* receiver, const char* member, bool connect) const
{
    return changeConnection(m_qself, signal, receiver, member, connect);
}

LONG StdIMemAPI::MAPI_slotSignal(
    const char* member, QObject* sender, const char* signal, bool connect) const
{
    return changeConnection(sender, signal, m_qself, member, connect);
}

LONG StdIMemAPI::MAPI_serviceFrequentTasks()
{
    return S_OK;
}

LONG StdIMemAPI::MAPI_MPNotify(const tagMPMSG&)
{
    return S_FALSE;
}

LONG StdIMemAPI::MAPI_saveViaStream(QDataStream&)
{
    return E_FAIL;
}

LONG StdIMemAPI::MAPI_loadViaStream(QDataStream&)
{
    return E_FAIL;
}

LONG StdIMemAPI::MAPI_getIndParamEditState(short, short, short, bool& shown, bool& enabled)
{
    shown = true;
    enabled = true;
    return E_FAIL;
}

LONG StdIMemAPI::MAPI_saveIStream(IStream*)
{
    return E_NOTIMPL;
}

LONG StdIMemAPI::MAPI_loadIStream(IStream*)
{
    return E_NOTIMPL;
}

LONG StdIMemAPI::MAPI_readMIDIFromPort(int, const void* data, int length, bool a, bool b)
{
    return MAPI_readMIDI(data, length, a, b);
}

LONG StdIMemAPI::MAPI_setPortsFromPreferences()
{
    return S_OK;
}

int StdIMemAPI::MAPI_getHX530FromInpatch(short, short, short, bool*, TSingleBaseAddress*, LONG* err)
{
    if (err)
        *err = E_NOTIMPL;
    return 0;
}

LONG StdIMemAPI::MAPI_setHX530FromInpatch(short, short, short, int)
{
    return E_NOTIMPL;
}

LONG StdIMemAPI::MAPI_reqMeterData(bool, TMemProxyBasic*, short, short, short) const
{
    return E_NOTIMPL;
}

const unsigned short* StdIMemAPI::MAPI_meterTable(int, int&, LONG* err) const
{
    if (err)
        *err = E_NOTIMPL;
    return nullptr;
}

LONG StdIMemAPI::MAPI_reqTimeCodeCounter(bool, TMemProxyBasic*) const
{
    return E_NOTIMPL;
}

CSimpleNotifier* StdIMemAPI::MAPI_fsNotifier(LONG* err) const
{
    if (err)
        *err = E_NOTIMPL;
    return nullptr;
}
