// The console link of the model: the one way out (paced), the one way in (recognised and
// dispatched), parameter changes both ways, requests, the online state the link keeps, and
// the services that keep windows in step.
#include "PluvoIMemAPI.h"

#include "ConsoleLog.h"
#include "ConsoleMarshal.h"
#include "ConsoleSysEx.h"
#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "PluvoIMemAPIQObject.h"
#include "TMIDIProxyInOut.h"
#include "TMemProxyBasic.h"
#include "TMeterObserverProxy.h"
#include "TResponseHandler.h"
#include "ThreadUtilities.h"
#include "mem_desc_names.h"
#include "mem_element.h"

#include <QMdiArea>
#include <QThread>
#include <QMdiSubWindow>
#include <QWidget>

using namespace ConsoleSysEx;

namespace {

// Asked for when the link becomes complete: what tells the editor which console it talks to.
const PluvoIMemAPI::TRequestRow kInitialPrologue[] = {
    { kBackupModelName, PluvoIMemAPI::kAllOfThem, 0 },
    { kUK_Password_Admin, PluvoIMemAPI::kAllOfThem, 0 },
    { kBackupCurrentFs, PluvoIMemAPI::kAllOfThem, 0 },
    { kSetupHX530, kHX530PortValidity, PluvoIMemAPI::kAllOfThem },
    { kSetupHX530Type, kHX530Type, PluvoIMemAPI::kAllOfThem },
    { kBackupPhantomMaster, kPhantomMaster, PluvoIMemAPI::kAllOfThem },
    { -1, 0, 0 },
};

QString hex(const void* data, int length)
{
    return QByteArray(static_cast<const char*>(data), length).toHex(' ');
}

bool isPasswordElement(int element)
{
    return element == kUK_Password_Admin || element == kUK_Password_Current
        || element == kUK_Password_Create;
}

// A message as the link log shows it: in hex, the value bytes of a password masked, so that
// no password word reaches a log.
QString logText(const void* data, int length, bool startStripped, uint8_t channel)
{
    QByteArray bytes(static_cast<const char*>(data), length);
    const TMessage m = recognise(data, length, startStripped, channel);
    TParameterMessage p;
    if (m.kind != Kind::Invalid && readParameter(m, &p) && isPasswordElement(p.element)
        && p.values) {
        const qsizetype from = p.values - static_cast<const uint8_t*>(data);
        const qsizetype count = qsizetype(p.valueCount) * 5;
        if (from >= 0 && from + count <= bytes.size())
            bytes.replace(from, count, QByteArray(count, '\x7F'));
    }
    return bytes.toHex(' ');
}

} // namespace

// ---- The way out -------------------------------------------------------------------------

LONG PluvoIMemAPI::MAPI_writeMIDI(const void* data, int length)
{
    if (!data || length <= 0)
        return E_FAIL;
    // The component detaches and ends its port proxies under the model lock: held for the
    // send, the proxy cannot go while the message is on its way through it.
    ModelLock lock(this);
    // A cancelled synchronisation sends nothing more, whatever step it is at.
    if (m_silencedThread && m_silencedThread == QThread::currentThread())
        return E_ABORT;
    TMIDIProxyInOut* io = MAPI_ioProxy(0);
    if (!io || !(MAPI_online() & 1))
        return E_FAIL;
    m_pacer.beforeSend();
    const bool sent = io->outputData(length, data);
    qCDebug(lcLink) << (sent ? "sent" : "refused")
                    << logText(data, length, false, midiCommunicationChannel());
    return sent ? S_OK : E_FAIL;
}

LONG PluvoIMemAPI::MAPI_sendParameterChange(short e, short parameter, short channel, int value)
{
    uint8_t buf[kParameterChangeLength];
    const int n = buildParameterChange(
        buf, sizeof buf, midiCommunicationChannel(), e, parameter, channel, value);
    return MAPI_writeMIDI(buf, n);
}

LONG PluvoIMemAPI::requestParameter(short e, short parameter, short channel)
{
    uint8_t buf[kParameterRequestLength];
    const int n
        = buildParameterRequest(buf, sizeof buf, midiCommunicationChannel(), e, parameter, channel);
    return MAPI_writeMIDI(buf, n);
}

LONG PluvoIMemAPI::requestParameterList(const TRequestRow* list)
{
    for (const TRequestRow* row = list; row && row->element >= 0; ++row) {
        const int parameters
            = row->parameter == kAllOfThem ? MAPI_parameterCount(row->element, nullptr) : 1;
        const int channels
            = row->channel == kAllOfThem ? MAPI_channelCount(row->element, nullptr) : 1;
        for (int p = 0; p < parameters; ++p) {
            const short parameter = row->parameter == kAllOfThem ? short(p) : row->parameter;
            for (int c = 0; c < channels; ++c) {
                const short channel = row->channel == kAllOfThem ? short(c) : row->channel;
                const LONG result = requestParameter(row->element, parameter, channel);
                if (result != S_OK)
                    return result;
            }
        }
    }
    return S_OK;
}

const PluvoIMemAPI::TRequestRow* PluvoIMemAPI::initialPrologue()
{
    return kInitialPrologue;
}

LONG PluvoIMemAPI::requestInitialPrologue()
{
    ModelLock lock(this);
    if (!m_memory)
        return E_FAIL;
    return requestParameterList(kInitialPrologue);
}

// ---- The way in --------------------------------------------------------------------------

LONG PluvoIMemAPI::MAPI_readMIDI(const void* data, int length, bool startStripped, bool ignore)
{
    if (ignore)
        return 0;
    const TMessage m = recognise(data, length, startStripped, midiCommunicationChannel());
    if (m.kind == Kind::Invalid) {
        qCDebug(lcLink) << "dropped" << (data && length > 0 ? hex(data, length) : QString());
        return 0;
    }
    ModelLock lock(this);
    if (m.kind == Kind::KeepAlive) {
        if (PluvoIMemAPIQObject* c = companion())
            c->keepAliveReceived();
        return 0;
    }
    if (!(MAPI_online() & 1))
        return 0;
    qCDebug(lcLink) << "received"
                    << logText(data, length, startStripped, midiCommunicationChannel());
    switch (m.kind) {
    case Kind::Function:
        if (m_pendingReply)
            m_pendingReply->match(m.body, m.bodyLength); // from the 00 through F7
        receiveFunctionMessage(m);
        break;
    case Kind::ParameterChange:
        receiveParameterChange(m.body, m.bodyLength);
        break;
    // Meter data and time code go to whatever observer the registry holds for their key (the
    // model's meter observer while windows use meters): the message from its 43 on, the time
    // code from the byte after 2B; both end with F7.
    case Kind::MeterData:
        if (TObserverProxy* meters = MAPI_findObserver(MAPI_meterDataKey, nullptr))
            meters->activate(m.msg);
        break;
    case Kind::TimeCodeData:
        if (TObserverProxy* timeCode = MAPI_findObserver(MAPI_timeCodeKey, nullptr))
            timeCode->activate(m.payload);
        break;
    case Kind::BulkDump:
        if (m_pendingReply)
            m_pendingReply->match(m.msg + 4, m.length - 4);
        break;
    default:
        break; // requests travel only towards the console
    }
    return 0;
}

bool PluvoIMemAPI::receiveParameterChange(const quint8* body, int bodyLength)
{
    if (!body || bodyLength < 1 || body[0] != kSelParameter)
        return false;
    // 01, element, parameter and channel, the values, F7.
    if (bodyLength < 1 + 6 + 1)
        return true;
    ModelLock lock(this);
    const int e = read14(body + 1);
    const int parameter = read14(body + 3);
    const int channel = read14(body + 5);
    if (e >= MAPI_elementCount(nullptr))
        return true;

    int first = channel;
    int last = channel;
    const int channels = MAPI_channelCount(short(e), nullptr);
    if (channel == kAllChannels && channels <= kAllChannels) {
        first = 0;
        last = channels - 1;
        if (e == kSetupCueInput)
            last += 4; // the cue element carries four more values than windows show
    }
    // Exactly one value per addressed channel; anything else is not a change we can trust.
    const int valueBytes = bodyLength - 1 - 6 - 1;
    if (last < first || valueBytes != 5 * (last - first + 1)) {
        qCDebug(lcLink) << "parameter change with" << valueBytes << "value bytes dropped";
        return true;
    }

    bool skip = e == kBackupKeySelect && parameter == kKeySelectPreview;
    if (isSelectionParameter(e, parameter) && !receivePreferenceOn())
        skip = true;
    if (!skip) {
        const unsigned marks = MAPI_allChangeMarks(nullptr) & ~MAPI_consoleChangeMark(nullptr);
        const quint8* v = body + 7;
        for (int ch = first; ch <= last; ++ch, v += 5)
            MAPI_setValueAndAlert(
                short(e), short(parameter), short(-1 - ch), readGroup32(v), int(marks));
    }
    if (m_pendingReply)
        m_pendingReply->match(short(e), short(parameter), short(channel));
    return true;
}

LONG PluvoIMemAPI::MAPI_setResponseHandler(TResponseHandler* handler)
{
    ModelLock lock(this);
    // A waiter of a cancelled synchronisation answers at once, as if aborted while waiting.
    if (handler && m_silencedThread && m_silencedThread == QThread::currentThread()) {
        handler->msgReceived(E_ABORT);
        return 0;
    }
    m_pendingReply = handler;
    return 0;
}

void PluvoIMemAPI::abortPendingReply()
{
    ModelLock lock(this);
    if (m_pendingReply)
        m_pendingReply->msgReceived(E_ABORT);
    m_pendingReply = nullptr;
}

// ---- Online state ------------------------------------------------------------------------

LONG PluvoIMemAPI::MAPI_setOnline(unsigned int online)
{
    const unsigned old = MAPI_online();
    StdIMemAPI::MAPI_setOnline(online);
    if ((old & 3) != 3 && (online & 3) == 3) {
        requestInitialPrologue();
        // Entries kept while the console could not be reached travel now.
        if (takePendingEntries(false, false) || takePendingEntries(false, true))
            postToCompanion(
                companion(), [](PluvoIMemAPIQObject& c) { c.scheduleSelectiveBulkReception(); });
    }
    return S_OK;
}

LONG PluvoIMemAPI::MAPI_serviceFrequentTasks()
{
    if (PluvoIMemAPIQObject* c = companion())
        c->notifyFrequentService();
    return S_OK;
}

int PluvoIMemAPI::MAPI_sampleRate(LONG* err)
{
    static const int kRates[] = { 44100, 48000, 88200, 96000 };
    const int v = MAPI_getValue(kBackupCurrentFs, kCurrentFs, 0, 0, err);
    return v >= 0 && v <= 3 ? kRates[v] : 48000;
}

LONG PluvoIMemAPI::MAPI_totalRecall(
    void* selection, bool send, unsigned int flags, IMPClientProgressHandler* handler, LONG* err)
{
    return MAPI_totalRecallEx(selection, send, flags, handler, err, nullptr);
}

// ---- Keeping windows in step ---------------------------------------------------------------

LONG PluvoIMemAPI::MAPI_forceRecursiveUpdate(QWidget* root)
{
    if (++m_forcedUpdates == 1) {
        ModelLock lock(this);
        m_refreshRoot = root;
        m_refreshAll = !root;
        postToCompanion(companion(), [](PluvoIMemAPIQObject& c) { c.model()->runForcedRefresh(); });
    }
    return 0;
}

void PluvoIMemAPI::runForcedRefresh()
{
    m_forcedUpdates = 0;
    QWidget* root = nullptr;
    bool all = false;
    {
        ModelLock lock(this);
        root = m_refreshRoot.data();
        all = m_refreshAll;
    }
    if (all || root) // a root deleted since the request needs no refresh
        refreshWidgets(root);
}

namespace {

void rereadProxy(QObject* object)
{
    if (auto* proxy = dynamic_cast<TMemProxyBasic*>(object))
        proxy->process(nullptr, kProxyRefresh, 1);
}

} // namespace

void PluvoIMemAPI::refreshWidgets(QWidget* root)
{
    if (!root) {
        if (QMdiArea* workspace = MAPI_workspace(nullptr)) {
            for (QMdiSubWindow* window : workspace->subWindowList(QMdiArea::StackingOrder))
                refreshWidgets(window);
        }
        return;
    }
    for (QObject* child : root->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            refreshWidgets(widget);
        else
            rereadProxy(child);
    }
    rereadProxy(root);
}

void PluvoIMemAPI::notifyEffectChange(bool flag, int rack)
{
    if (!NS_Utilities::mainThreadRunning()) {
        ModelLock lock(this);
        postToCompanion(companion(),
            [flag, rack](PluvoIMemAPIQObject& c) { c.model()->notifyEffectChange(flag, rack); });
        return;
    }
    ModelLock lock(this);
    if (!MAPI_cs())
        return;
    int r = rack;
    if (r < 0) {
        r = MAPI_selectedEffectRack(nullptr);
        if (r < 0)
            r = 0;
    }
    notifyLocalChange(kEffect, kEffectType, r < 3 ? r : 3);
}

void PluvoIMemAPI::notifyLibAttrChanged(int libKind, int libIndex, int channel)
{
    ModelLock lock(this);
    if (PluvoIMemAPIQObject* c = companion())
        c->notifyLibAttrChanged(libKind, libIndex, channel);
}

void PluvoIMemAPI::notifyLibRecalled(int libKind, int libIndex, int channel)
{
    ModelLock lock(this);
    if (PluvoIMemAPIQObject* c = companion())
        c->notifyLibRecalled(libKind, libIndex, channel);
}
