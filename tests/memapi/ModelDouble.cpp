/*
 * Keeps a small console model in memory, with a value and a set of change marks per address, both
 * guarded by the model lock. Writers store through MAPI_setValue; the sweep task, created on first
 * request, tests and clears marks and passes messages to MAPI_sendParameterChange, which records
 * them. Optional hooks stand in for MIDI and name resolution. MAPI_connectProxy binds one proxy
 * and MAPI_connectWidgets a whole tree. ProxyDouble is the receiving end: it reads the value on
 * the GUI thread and posts an update from elsewhere.
 */
#include "ModelDouble.h"

#include <QCoreApplication>
#include <QThread>

#include "TMemProxy.h"
#include "TResponseHandler.h"
#include "ThreadUtilities.h"

ModelDouble::ModelDouble()
    : TComObject(kClassName, nullptr, &ModelDouble::nonDelegatingQuery)
{
    initialize();
    m_qself = new CompanionDouble(this);
}

ModelDouble::~ModelDouble()
{
    // The task was built with a pointer to this model, so it is ended before the members it reads
    // are destroyed.
    stopTask();
    terminate();
}

void ModelDouble::stopTask()
{
    if (!m_task)
        return;
    m_task->requestTermination();
    m_task->wait(10000);
    delete m_task;
    // The null pointer makes a second call do nothing, as when a test, its TearDown and the
    // destructor stop the task in turn, and lets MAPI_memAPITask create a new one.
    m_task = nullptr;
}

bool ModelDouble::valid(int element, int parameter, int channel)
{
    return element >= 0 && element < kElements && parameter >= 0 && parameter < kParameters
        && channel >= 0 && channel < kChannels;
}

std::vector<SentChange> ModelDouble::sent() const
{
    MAPI_lock(true);
    // The sweep thread appends to m_sent, so the copy is made under the lock and callers compare a
    // snapshot.
    std::vector<SentChange> copy = m_sent;
    MAPI_lock(false);
    return copy;
}

TResponseHandler* ModelDouble::pendingHandler() const
{
    MAPI_lock(true);
    TResponseHandler* handler = m_handler;
    MAPI_lock(false);
    return handler;
}

void ModelDouble::abortPendingReply(LONG result)
{
    MAPI_lock(true);
    if (m_handler)
        m_handler->msgReceived(result);
    m_handler = nullptr;
    MAPI_lock(false);
}

HRESULT ModelDouble::nonDelegatingQuery(TComObjectBlock* object, REFIID iid, void** out)
{
    return answerOwnInterface<IMemAPI>(static_cast<ModelDouble*>(object), iid, IID_IMemAPI, out);
}

short ModelDouble::MAPI_elementCount(LONG* err)
{
    if (err)
        *err = S_OK;
    return kElements;
}

int ModelDouble::MAPI_parameterCount(short element, LONG* err)
{
    const bool ok = element >= 0 && element < kElements;
    if (err)
        *err = ok ? S_OK : E_FAIL;
    return ok ? kParameters : 0;
}

short ModelDouble::MAPI_channelCount(short element, LONG* err)
{
    const bool ok = element >= 0 && element < kElements;
    if (err)
        *err = ok ? S_OK : E_FAIL;
    return ok ? kChannels : 0;
}

int ModelDouble::MAPI_getDefaultValue(
    short, short parameter, short channel, bool alternative, LONG* err)
{
    if (err)
        *err = S_OK;
    // Parameter 2, channel 1 gives 121, or 521 for the alternative. The element plays no part and
    // is not checked.
    return alternative ? altDefaultValue(parameter, channel) : defaultValue(parameter, channel);
}

int ModelDouble::MAPI_getMinValue(short, short parameter, short, LONG* err)
{
    if (err)
        *err = S_OK;
    return minValue(parameter);
}

int ModelDouble::MAPI_getMaxValue(short, short parameter, short channel, LONG* err)
{
    if (err)
        *err = S_OK;
    return maxValue(parameter, channel);
}

int ModelDouble::MAPI_getValue(short element, short parameter, short channel, int, LONG* err)
{
    int value = 0;
    const LONG result = MAPI_readValue(&value, element, parameter, channel);
    if (err)
        *err = result;
    return value;
}

LONG ModelDouble::MAPI_setValue(short element, short parameter, short channel, int value,
    unsigned int changeMarks, int transmit)
{
    if (!valid(element, parameter, channel))
        return E_INVALIDARG;
    MAPI_lock(true);
    m_values[element][parameter][channel] = value;
    // Marks are added to those already stored and stay until MAPI_testChangeMark clears them.
    // Without transmit the console bit is left out: 2047 becomes 2031. Value and marks change in
    // one hold, so a sweep that takes the lock cannot meet a mark whose value is not stored yet.
    m_marks[element][parameter][channel] |= transmit ? changeMarks : (changeMarks & ~kConsoleMark);
    MAPI_lock(false);
    return S_OK;
}

unsigned int ModelDouble::MAPI_allChangeMarks(LONG* err)
{
    if (err)
        *err = S_OK;
    return kAllMarks;
}

unsigned int ModelDouble::MAPI_observerChangeMark(LONG* err)
{
    if (err)
        *err = S_OK;
    return kObserverMark;
}

unsigned int ModelDouble::MAPI_consoleChangeMark(LONG* err)
{
    if (err)
        *err = S_OK;
    return kConsoleMark;
}

namespace {

bool offTheGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() != app->thread();
}

} // namespace

LONG ModelDouble::MAPI_lock(bool lock) const
{
    const bool other = lock && offTheGuiThread();
    // Tries are counted before the call that may block, so a waiting thread already shows in the
    // count. Unlocking counts as neither a try nor a hold.
    if (other)
        ++m_otherTries;
    const LONG result = StdIMemAPI::MAPI_lock(lock);
    if (other && result == S_OK)
        ++m_otherTaken;
    return result;
}

LONG ModelDouble::MAPI_tryLock() const
{
    const bool other = offTheGuiThread();
    if (other)
        ++m_otherTries;
    const LONG result = StdIMemAPI::MAPI_tryLock();
    if (result != S_OK)
        ++m_tryLockFailures;
    else if (other)
        ++m_otherTaken;
    return result;
}

LONG ModelDouble::MAPI_setResponseHandler(TResponseHandler* handler)
{
    MAPI_lock(true);
    m_handler = handler;
    MAPI_lock(false);
    return S_OK;
}

MemAPITask* ModelDouble::MAPI_memAPITask(LONG* err)
{
    MAPI_lock(true);
    // Creation under the lock keeps two callers from starting two tasks. A task that has ended is
    // still returned until stopTask clears it.
    if (!m_task) {
        m_task = new MemAPITask(this);
        m_task->start();
    }
    MemAPITask* task = m_task;
    MAPI_lock(false);
    if (err)
        *err = S_OK;
    return task;
}

LONG ModelDouble::MAPI_writeMIDI(const void* data, int length)
{
    return onWrite ? onWrite(data, length) : S_OK;
}

LONG ModelDouble::MAPI_readMIDI(const void* data, int length, bool a, bool b)
{
    if (onRead)
        return onRead(data, length, a, b);
    return length > 0 ? S_OK : E_INVALIDARG;
}

LONG ModelDouble::MAPI_readValue(int* value, short element, short parameter, short channel)
{
    // Checked before locking, so the early return leaves no lock held.
    if (!value || !valid(element, parameter, channel))
        return E_INVALIDARG;
    MAPI_lock(true);
    *value = m_values[element][parameter][channel];
    MAPI_lock(false);
    return S_OK;
}

LONG ModelDouble::MAPI_elementChanged(short element, unsigned int marks)
{
    ++m_elementChangedCalls;
    if (element < 0 || element >= kElements)
        return E_FAIL;
    bool changed = false;
    MAPI_lock(true);
    for (int p = 0; p < kParameters; ++p)
        for (int c = 0; c < kChannels; ++c)
            changed = changed || (m_marks[element][p][c] & marks);
    MAPI_lock(false);
    return changed ? S_OK : E_FAIL;
}

LONG ModelDouble::MAPI_testChangeMark(
    short element, short parameter, short channel, unsigned int marks, bool clear)
{
    if (!valid(element, parameter, channel))
        return E_FAIL;
    MAPI_lock(true);
    unsigned& stored = m_marks[element][parameter][channel];
    // True when at least one of the asked bits is set, taken before clearing. Both steps share one
    // hold, so a mark set by a writer in between cannot be lost. Clearing 18 from 2047 leaves
    // 2029.
    const bool set = stored & marks;
    if (clear)
        stored &= ~marks;
    MAPI_lock(false);
    return set ? S_OK : E_FAIL;
}

LONG ModelDouble::MAPI_resolveNamedAddress(TAddressList* out, const QString& namedAddress)
{
    if (!out)
        return E_INVALIDARG;
    *out = {};
    return onResolve ? onResolve(out, namedAddress) : S_OK;
}

LONG ModelDouble::MAPI_connectProxy(TMemProxy* proxy, int index)
{
    if (!proxy || index < 0)
        return E_FAIL;
    MAPI_lock(true);
    proxy->m_memAPI = this;
    // Disconnects while the proxy still has its old address, since selectResolvedEntry below may
    // replace it.
    if (proxy->m_connected)
        proxy->disconnectMemAPI();
    // Entries from an earlier binding are reused, so binding for another index does not resolve
    // the name again.
    if (proxy->m_addresses.count == 0 && !proxy->m_namedAddress.isEmpty()) {
        MAPI_resolveNamedAddress(&proxy->m_addresses, proxy->m_namedAddress);
        proxy->m_namedAddress = QStringLiteral("VOID");
    }
    proxy->selectResolvedEntry(index);
    proxy->applyConnection(index);
    MAPI_lock(false);
    return S_OK;
}

LONG ModelDouble::MAPI_connectWidgets(QObject* root, int index)
{
    if (MAPI_closingDown(false) == S_OK)
        return S_OK;
    MAPI_lock(true);
    // The passes run 0, 2, 1, each over the whole tree, so no proxy is refreshed here before the
    // last one is bound. MAPI_connectProxy locks again inside this hold, so the lock must be
    // recursive.
    walkProxies(0, root, index);
    walkProxies(2, root, index);
    walkProxies(1, root, index);
    MAPI_lock(false);
    return S_OK;
}

void ModelDouble::walkProxies(int pass, QObject* object, int index)
{
    if (!object)
        return;
    for (QObject* child : object->children())
        walkProxies(pass, child, index);
    auto* proxy = dynamic_cast<TMemProxy*>(object);
    if (!proxy)
        return;
    // A counter, not a flag, so it can nest with other silencing; it stays raised through the
    // refresh, when the object's signals are already unblocked.
    ++proxy->m_silence;
    if (pass == 0) {
        object->blockSignals(true);
    } else if (pass == 2) {
        MAPI_connectProxy(proxy, index);
    } else {
        object->blockSignals(false);
        proxy->process(nullptr, kProxyRefresh, 1);
    }
    --proxy->m_silence;
}

IUnknown* ModelDouble::MAPI_xtnd(LONG* err)
{
    if (err)
        *err = S_OK;
    return this;
}

LONG ModelDouble::MAPI_sendParameterChange(short element, short parameter, short channel, int value)
{
    const SentChange change { element, parameter, channel, value };
    MAPI_lock(true);
    m_sent.push_back(change);
    MAPI_lock(false);
    // Runs after the change is recorded, so the hook can already find it in sent().
    if (onSend)
        onSend(change);
    return S_OK;
}

LONG ModelDouble::MAPI_serviceFrequentTasks()
{
    ++m_frequentServices;
    return S_OK;
}

ProxyDouble::ProxyDouble(IMemAPI* model, short element, short parameter, short channel)
    : m_element(element)
    , m_parameter(parameter)
    , m_channel(channel)
{
    m_memAPI = model;
}

void ProxyDouble::process(const quint8*, int, quint32)
{
    if (!NS_Utilities::mainThreadRunning()) {
        ++offThreadCalls;
        MAPI_postObserverEvent(m_memAPI, this);
        const int pending = m_pendingUpdates.load();
        int seen = maxPending.load();
        // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends
        // once the exchange succeeds or seen has reached pending.
        while (pending > seen && !maxPending.compare_exchange_weak(seen, pending)) { }
        return;
    }
    shown.push_back(m_memAPI->MAPI_getValue(m_element, m_parameter, m_channel, 0, nullptr));
}
