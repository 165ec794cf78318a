// The meter observer and its element objects.
#include "TMeterObserverProxy.h"

#include "CSimpleNotifier.h"
#include "ConsoleSysEx.h"
#include "ConsoleTimeouts.h"
#include "ModelLock.h"
#include "TMeterReading.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>

using namespace MeterAddress;

namespace {

// The resting level of a reduction meter: no reduction.
constexpr std::array<quint8, 2> kNoReduction { 63, 127 };

bool above(const std::array<quint8, 2>& a, const std::array<quint8, 2>& b)
{
    return TMeterReading::level(a[0], a[1]) > TMeterReading::level(b[0], b[1]);
}

// Objects the GUI thread's event loop and timers serve.
void moveToGuiThread(QObject* object)
{
    // Qt lets an object be moved only from the thread it lives on, so this has to be called by the
    // thread that has just made it.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && object->thread() != app->thread())
        object->moveToThread(app->thread());
}

} // namespace

// ---- CMeterObserverElement ---------------------------------------------------------------

CMeterObserverElement::CMeterObserverElement(IMemAPI* model, bool inverted)
    : m_inverted(inverted)
    , m_model(model)
{
    m_current = restingLevel();
}

CMeterObserverElement::Pair CMeterObserverElement::restingLevel() const
{
    return m_inverted ? kNoReduction : Pair {};
}

bool CMeterObserverElement::event(QEvent* e)
{
    // Queued slot calls and timers are the object's own; observer events go to the base.
    return TObserverProxy::event(e) || QObject::event(e);
}

// Folds one level into what the next updateMeter will emit. A plain meter holds the largest: of
// 40, 90 and 60 between two updates, 90 goes out. An inverted meter holds the smallest, the
// deepest reduction, and gathers no peak.
void CMeterObserverElement::activate(const quint8* data)
{
    if (!data)
        return;
    const Pair pair { data[0], data[1] };
    ModelLock lock(m_model);
    if (!m_inverted) {
        // The first level after an update is taken even when it is not above the resting level, so
        // a signal that falls to silence still marks a change.
        if (!m_hasLevel || above(pair, m_current)) {
            m_current = pair;
            m_changed = true;
        }
        // The peak is compared by itself and is not put back by updateMeter, so it outlasts the
        // cycles until the hold is switched off or the meter is reset.
        if (m_peakHold != 0 && above(pair, m_peak)) {
            m_peak = pair;
            m_changed = true;
        }
    } else if (!m_hasLevel || above(m_current, pair)) {
        m_current = pair;
        m_changed = true;
    }
    m_hasLevel = true;
}

void CMeterObserverElement::markChanged()
{
    ModelLock lock(m_model);
    m_changed = true;
}

// Copies the reading and restarts the fold under the lock, then emits after releasing it, so that
// the windows' slots do not run inside this lock. The bytes live on this stack frame, so a
// receiver has to use or copy them during the call.
void CMeterObserverElement::updateMeter()
{
    quint8 reading[TMeterReading::kBytes];
    {
        ModelLock lock(m_model);
        if (!m_changed)
            return;
        reading[0] = m_current[0];
        reading[1] = m_current[1];
        reading[2] = m_peak[0];
        reading[3] = m_peak[1];
        m_current = restingLevel();
        m_changed = false;
        m_hasLevel = false;
    }
    emit trigger(reading, 0, 0);
}

void CMeterObserverElement::resetMeter()
{
    ModelLock lock(m_model);
    m_current = restingLevel();
    m_peak = {};
    m_changed = true;
}

void CMeterObserverElement::peakHoldChange(int value)
{
    ModelLock lock(m_model);
    m_peakHold = value;
    if (value == 0)
        m_peak = {};
    m_changed = true;
}

// Levels and peak gathered at the old meter point are thrown away when the point really changes;
// the same value again just marks the element changed. resetMeter takes the model lock a second
// time, so the lock has to allow nesting on one thread.
void CMeterObserverElement::positionChange(int value)
{
    ModelLock lock(m_model);
    if (value != m_meterPoint) {
        m_meterPoint = value;
        resetMeter();
    }
    m_changed = true;
}

// ---- TMeterObserverProxy -----------------------------------------------------------------

TMeterObserverProxy::TMeterObserverProxy(IMemAPI* model, int pauses)
    : m_model(model)
    , m_pauseCount(std::max(pauses, 0))
{
    // Off the GUI thread the notifiers are made later, by a posted call. Until then the notifier
    // pointers are null and new elements start with 0; createNotifiers then sends them the real
    // values.
    moveToGuiThread(this);
    if (onGuiThread())
        createNotifiers();
    else
        postToGui([](QObject* self) {
            if (self)
                static_cast<TMeterObserverProxy*>(self)->createNotifiers();
        });
}

TMeterObserverProxy::~TMeterObserverProxy()
{
    // Comes first: it sends the stop request if the stream runs and makes running() false, so
    // readMeterData drops what it is handed from here on.
    pause();
    delete m_renewal;
    delete m_cycle;
    delete m_peakHold;
    delete m_inpPoint;
    delete m_outPoint;
    delete m_cuePoint;
    for (CMeterObserverElement*& element : m_slots) {
        delete element;
        element = nullptr;
    }
}

bool TMeterObserverProxy::event(QEvent* e)
{
    return TObserverProxy::event(e) || QObject::event(e);
}

bool TMeterObserverProxy::onGuiThread() const
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void TMeterObserverProxy::postToGui(void (*call)(QObject*))
{
    if (CAppServer::s_marshallDispatcher)
        QCoreApplication::postEvent(
            CAppServer::s_marshallDispatcher, new TMarshallEvent(this, call));
}

void TMeterObserverProxy::createNotifiers()
{
    if (!m_model || m_peakHold)
        return;
    ModelLock lock(m_model);
    m_peakHold = CSimpleNotifier::Create(*m_model, this,
        QStringLiteral("00kSetupMeterSetup/kMeterSetupPeakHold"), 0, "1handlePeakHoldChanged(int)");
    m_inpPoint = CSimpleNotifier::Create(*m_model, this,
        QStringLiteral("00kSetupMeterSetup/kMeterSetupInpPoint"), 0,
        "1handleMeterPointChanged(int)");
    m_outPoint = CSimpleNotifier::Create(*m_model, this,
        QStringLiteral("00kSetupMeterSetup/kMeterSetupOutPoint"), 0,
        "1handleMeterPointChanged(int)");
    // Elements made before the notifiers take their values now.
    handlePeakHoldChanged(0);
    changeMeterPoint();
}

int TMeterObserverProxy::notifierValue(CSimpleNotifier* notifier)
{
    if (!notifier)
        return 0;
    const int value = notifier->getValue();
    return value == CSimpleNotifier::kUnsetValue ? 0 : value;
}

// ---- Meter data ----------------------------------------------------------------------------

void TMeterObserverProxy::activate(const quint8* message)
{
    // 43 1n 3E 11 21, the data, F7: the F7 is the first byte with its top bit set.
    constexpr int kHead = 5;
    if (!message)
        return;
    // No length comes with the message, so the scan depends on a byte with its top bit set being
    // there. With 8 level bytes the F7 is at index 16, and 11 bytes go on: group, block, first
    // position and the levels.
    int end = 0;
    while (!(message[end] & 0x80))
        ++end;
    if (end > kHead)
        readMeterData(message + kHead, end - kHead);
}

void TMeterObserverProxy::readMeterData(const quint8* data, int length)
{
    if (!data || length < 3)
        return;
    ModelLock lock(m_model);
    const int g = data[0];
    if (!running() || g >= kGroupCount)
        return;
    const TGroup& t = group(g);
    const int block = data[1];
    int firstBlock = 0, endBlock = 0;
    if (block == kAllBlocks) {
        endBlock = t.blocks;
    } else if (block < t.blocks) {
        firstBlock = block;
        endBlock = block + 1;
    }
    const quint8* p = data + 3;
    const quint8* const end = data + length;
    if (g == kIndicatorGroup) {
        // Four bytes a block, 7 bits each, first highest; bits 0 to 23 are the indicators.
        for (int b = firstBlock; b < endBlock && end - p >= 4; ++b, p += 4) {
            // Bytes 0, 0, 1, 2 give 1 << 7 | 2 = 130, so indicators 1 and 7 of the block are lit
            // and the other 22 are off.
            const quint32 bits = (quint32(p[0]) << 21) | (quint32(p[1]) << 14)
                | (quint32(p[2]) << 7) | quint32(p[3]);
            for (int i = 0; i < kIndicatorBits; ++i) {
                if (CMeterObserverElement* m = m_slots[t.firstIndex + kIndicatorBits * b + i]) {
                    // Goes through the same fold as a level, so an element that is not inverted
                    // emits lit if the indicator was lit at some moment between two updates.
                    const quint8 pair[2] = { 0, quint8((bits >> i) & 1 ? 127 : 0) };
                    m->activate(pair);
                }
            }
        }
        return;
    }
    // Position-major: every block of the range for a position before the next position.
    const int first = data[2] == kFromStart ? 0 : data[2];
    // With two blocks from position 0 the bytes are block 0 position 0, block 1 position 0, block
    // 0 position 1, and so on.
    for (int q = first; q < t.positions; ++q) {
        for (int b = firstBlock; b < endBlock; ++b) {
            if (p == end)
                return;
            // The byte is taken before the slot is looked up, since a position without a slot or
            // an element still has its byte in the message; leaving it would shift the levels that
            // follow.
            const quint8 pair[2] = { 0, *p++ };
            const int index = slotOf(g, b, q);
            if (index >= 0 && m_slots[index])
                m_slots[index]->activate(pair);
        }
    }
}

// ---- Elements and usage ------------------------------------------------------------------

CMeterObserverElement* TMeterObserverProxy::meterElement(short e, short parameter, short channel)
{
    const TMeter m = meter(e, parameter, channel);
    if (!m.valid)
        return nullptr;
    ModelLock lock(m_model);
    // A reference into the table, so that a new element lands in its slot. The lock spans the test
    // and the creation, or two threads could make two elements for one meter.
    CMeterObserverElement*& element = m_slots[m.index];
    if (!element)
        element = createMeterElement(m);
    else
        element->markChanged();
    return element;
}

CMeterObserverElement* TMeterObserverProxy::slot(int index) const
{
    return index >= 0 && index < kSlotCount ? m_slots[index] : nullptr;
}

CMeterObserverElement* TMeterObserverProxy::createMeterElement(const TMeter& m)
{
    if (!m_model)
        return nullptr;
    auto* element = new CMeterObserverElement(m_model, m.inverted);
    moveToGuiThread(element);
    connect(this, &TMeterObserverProxy::meterUpdate, element, &CMeterObserverElement::updateMeter);
    connect(this, &TMeterObserverProxy::meterReset, element, &CMeterObserverElement::resetMeter);
    connect(this, &TMeterObserverProxy::peakHoldChanged, element,
        &CMeterObserverElement::peakHoldChange);
    element->peakHoldChange(notifierValue(m_peakHold));
    if (m.point == Point::Input) {
        connect(this, &TMeterObserverProxy::inpPointChanged, element,
            &CMeterObserverElement::positionChange);
        element->positionChange(notifierValue(m_inpPoint));
    } else if (m.point == Point::Output) {
        connect(this, &TMeterObserverProxy::outPointChanged, element,
            &CMeterObserverElement::positionChange);
        element->positionChange(notifierValue(m_outPoint));
    }
    return element;
}

int TMeterObserverProxy::changeUsage(bool on, short element, short parameter)
{
    // Every channel of an element and parameter shares one key.
    const quint32 k = meter(element, parameter, 0).key;
    ModelLock lock(m_model);
    // A key seen for the first time starts at 0. Its entry stays when the count falls back to 0,
    // which is why the requests below test for at least 1.
    int& count = m_keyUsage[k];
    count += on ? 1 : -1;
    return count;
}

int TMeterObserverProxy::usage(quint32 k) const
{
    ModelLock lock(m_model);
    return m_keyUsage.value(k, 0);
}

int TMeterObserverProxy::addUser()
{
    ModelLock lock(m_model);
    return ++m_users;
}

int TMeterObserverProxy::removeUser()
{
    ModelLock lock(m_model);
    if (m_users > 0)
        --m_users;
    return m_users;
}

int TMeterObserverProxy::userCount() const
{
    ModelLock lock(m_model);
    return m_users;
}

// ---- Requests ------------------------------------------------------------------------------

void TMeterObserverProxy::sendRequest(quint32 k)
{
    const auto* std = dynamic_cast<const StdIMemAPI*>(m_model);
    quint8 buf[ConsoleSysEx::kMeterRequestLength];
    const int n = ConsoleSysEx::buildMeterRequest(buf, sizeof buf,
        std ? std->midiCommunicationChannel() : 0, keyGroup(k), keyBlock(k), keyPositions(k));
    if (n > 0)
        m_model->MAPI_writeMIDI(buf, n); // not retried: the next renewal sends it again
}

void TMeterObserverProxy::requestKey(quint32 k)
{
    ModelLock lock(m_model);
    if (running() && m_users > 0 && m_keyUsage.value(k, 0) >= 1)
        sendRequest(k);
}

// The caller holds the model lock, as postMeterRequest and resume do, since changeUsage may alter
// the map from another thread during the walk.
void TMeterObserverProxy::requestKeysInUse()
{
    for (auto it = m_keyUsage.cbegin(); it != m_keyUsage.cend(); ++it) {
        if (it.value() >= 1)
            sendRequest(it.key());
    }
}

void TMeterObserverProxy::postMeterRequest()
{
    ModelLock lock(m_model);
    // This is where the renewal ends: its timer fires once, and with the stream stopped or no user
    // left it is not started again. setActive, resume or a new postMeterRequest brings it back.
    if (!running() || m_users <= 0)
        return;
    requestKeysInUse();
    startRenewal();
}

void TMeterObserverProxy::startRenewal()
{
    if (!onGuiThread()) {
        postToGui([](QObject* self) {
            if (self)
                static_cast<TMeterObserverProxy*>(self)->startRenewal();
        });
        return;
    }
    if (userCount() <= 0)
        return;
    if (!m_renewal) {
        m_renewal = new QTimer;
        m_renewal->setSingleShot(true);
        connect(m_renewal, &QTimer::timeout, this, &TMeterObserverProxy::postMeterRequest);
    }
    // A renewal already running is left alone, so a stream of new requests cannot keep pushing it
    // back.
    if (!m_renewal->isActive())
        m_renewal->start(ConsoleTimeouts::ms(ConsoleTimeouts::kMeterRenewal));
}

void TMeterObserverProxy::postMeterStopRequest()
{
    const auto* std = dynamic_cast<const StdIMemAPI*>(m_model);
    quint8 buf[ConsoleSysEx::kMeterRequestLength];
    const int n
        = ConsoleSysEx::buildMeterStop(buf, sizeof buf, std ? std->midiCommunicationChannel() : 0);
    if (n > 0)
        m_model->MAPI_writeMIDI(buf, n);
}

// ---- The update cycle and the meter setup ------------------------------------------------

void TMeterObserverProxy::updateMeter()
{
    if (userCount() <= 0)
        return;
    if (!onGuiThread()) {
        {
            ModelLock lock(m_model);
            if (m_updatePending)
                return;
            m_updatePending = true;
        }
        postToGui([](QObject* self) {
            if (self)
                static_cast<TMeterObserverProxy*>(self)->updateMeter();
        });
        return;
    }
    {
        ModelLock lock(m_model);
        // Cleared before the signal, so that a call made on another thread while the meters emit
        // posts a new cycle.
        m_updatePending = false;
    }
    emit meterUpdate();
    // One cycle at a time: a cycle started again while one is pending takes its place.
    if (!m_cycle) {
        m_cycle = new QTimer;
        m_cycle->setSingleShot(true);
        connect(m_cycle, &QTimer::timeout, this, &TMeterObserverProxy::updateMeter);
    }
    m_cycle->start(ConsoleTimeouts::ms(ConsoleTimeouts::kMeterUpdate));
}

void TMeterObserverProxy::handlePeakHoldChanged(int)
{
    emit peakHoldChanged(notifierValue(m_peakHold));
}

// The new value is not passed on; changeMeterPoint reads both notifiers when the delay is over, so
// of several quick changes the last value counts. With this object as context, the timer drops the
// call if the object is gone.
void TMeterObserverProxy::handleMeterPointChanged(int)
{
    QTimer::singleShot(ConsoleTimeouts::ms(ConsoleTimeouts::kMeterPointChange), this,
        &TMeterObserverProxy::changeMeterPoint);
}

void TMeterObserverProxy::changeMeterPoint()
{
    if (!m_inpPoint || !m_outPoint)
        return;
    emit inpPointChanged(notifierValue(m_inpPoint));
    emit outPointChanged(notifierValue(m_outPoint));
}

void TMeterObserverProxy::handleResetMeter(bool online)
{
    if (online == m_link)
        return;
    m_link = online;
    emit meterReset();
}

// ---- Switches ------------------------------------------------------------------------------

bool TMeterObserverProxy::active() const
{
    ModelLock lock(m_model);
    return m_active;
}

int TMeterObserverProxy::pauseCount() const
{
    ModelLock lock(m_model);
    return m_pauseCount;
}

void TMeterObserverProxy::setActive(bool a)
{
    bool stopping = false, starting = false;
    {
        ModelLock lock(m_model);
        if (a == m_active)
            return;
        // Compares the stream's state before and after rather than the switch itself. With one
        // pause open both are false, so nothing is sent and no meter is reset; the last resume
        // then goes by m_active as it was left.
        const bool before = running();
        m_active = a;
        const bool after = running();
        stopping = before && !after;
        starting = !before && after;
    }
    if (stopping) {
        postMeterStopRequest();
        emit meterReset();
    } else if (starting) {
        postMeterRequest();
    }
}

void TMeterObserverProxy::pause()
{
    ModelLock lock(m_model);
    // The stop is sent and the count raised under one lock, so no meter request can go out between
    // the two. The elements keep their levels, unlike after setActive(false).
    if (m_active && m_pauseCount == 0)
        postMeterStopRequest();
    ++m_pauseCount;
}

void TMeterObserverProxy::resume()
{
    ModelLock lock(m_model);
    if (m_pauseCount == 0)
        return;
    --m_pauseCount;
    // With two pauses open the first resume leaves the count at 1 and sends nothing; the second
    // requests the keys again, provided the observer is active and has users.
    if (running() && m_users > 0) {
        requestKeysInUse();
        startRenewal();
    }
}
