// Notifiers: creation and connection, model refreshes, write-back, ranges and channel runs.
#include "CSimpleNotifier.h"

#include "MemAPILog.h"
#include "TParamInfo.h"
#include "ThreadUtilities.h"

#include <QDataStream>

#include <algorithm>
#include <cstring>

namespace {

// Connects the notifier's signal to the receiver's member (a slot or signal in Qt's coded
// form): the one with the notifier when the member's signature names the class.
void connectToMember(CSimpleNotifier* notifier, QObject* receiver, const char* member)
{
    // A null member is allowed: the caller gets a notifier without a connection and can read it
    // through getValue().
    if (!member)
        return;
    // The coded text includes the argument types, so a slot that takes (int, CSimpleNotifier*) is
    // recognised here. It needs the two-argument signal, because Qt refuses a slot with more
    // arguments than the signal supplies.
    const char* signal = std::strstr(member, "CSimpleNotifier")
        ? SIGNAL(valueChangedObj(int, CSimpleNotifier*))
        : SIGNAL(valueChanged(int));
    if (!QObject::connect(notifier, signal, receiver, member))
        qCWarning(lcMemAPI) << "notifier not connected to" << receiver << member;
}

} // namespace

CSimpleNotifier::CSimpleNotifier(QObject* parent, const char* name)
    : QObject(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CSimpleNotifier::~CSimpleNotifier()
{
    releaseRegistration();
}

CSimpleNotifier* CSimpleNotifier::Create(IMemAPI& api, QObject* receiver,
    const QString& namedAddress, int index, const char* member, CSimpleNotifier* existing,
    void* refCon)
{
    CSimpleNotifier* notifier = existing ? existing : new CSimpleNotifier(receiver);
    if (!receiver)
        receiver = notifier->parent();
    // Without a receiver or a parent, the notifier goes back with no refCon, connection or
    // address, and the caller owns it.
    if (!receiver)
        return notifier;
    notifier->setRefCon(refCon);
    connectToMember(notifier, receiver, member);
    notifier->setNamedAddress(namedAddress);
    if (index >= 0)
        api.MAPI_connectWidgets(notifier, index);
    return notifier;
}

CSimpleNotifier* CSimpleNotifier::Create(IMemAPI& api, QObject* receiver,
    const IMemAPI::TSingleAddress* address, int index, const char* member,
    CSimpleNotifier* existing, void* refCon)
{
    CSimpleNotifier* notifier = existing ? existing : new CSimpleNotifier(receiver);
    if (!receiver)
        receiver = notifier->parent();
    notifier->setRefCon(refCon);
    // Unlike the named-address version, a missing receiver skips only the connection; the address
    // and the index are still handled.
    if (receiver)
        connectToMember(notifier, receiver, member);
    if (address)
        notifier->setMemAPIaddress(address->element, address->parameter, address->channel);
    if (index >= 0)
        api.MAPI_connectWidgets(notifier, index);
    return notifier;
}

int CSimpleNotifier::getValue()
{
    // Refreshes m_value without emitting, so a later setValue() with the same number counts as no
    // change.
    if (inActiveMode() && addressReady())
        m_value = m_memAPI->MAPI_getValue(element, parameter, channel, 0, nullptr);
    return m_value;
}

void CSimpleNotifier::triggerValueChanged()
{
    emit valueChanged(m_value);
    emit valueChangedObj(m_value, this);
}

int CSimpleNotifier::clipWithinRange(int value)
{
    return value;
}

bool CSimpleNotifier::inActiveMode()
{
    return true;
}

void CSimpleNotifier::connectMemAPI()
{
    if (!addressReady())
        return;
    noteRegistration();
    // setValue() writes to the model only at silence 0, so a value that arrives during
    // registration is not sent back.
    ++m_silence;
    m_memAPI->MAPI_registerObserver(this, observerKey(), nullptr);
    --m_silence;
    m_connected = 1;
}

// The value is taken as given; process() and the stepping slots clip before they call this.
void CSimpleNotifier::setValue(int value)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    if (value != m_value) {
        // Stored before the model is written, so that a refresh caused by that write finds the
        // value equal and does not write it again.
        m_value = value;
        if (inActiveMode() && addressReady() && m_silence == 0) {
            m_memAPI->MAPI_setValue(
                element, parameter, channel, value, m_memAPI->MAPI_allChangeMarks(nullptr), 1);
        }
        triggerValueChanged();
    } else if (visibilityChanged() || m_alwaysUpdate) {
        // The number is unchanged, but the window must still hear of a new shown or enabled state.
        triggerValueChanged();
    }
}

void CSimpleNotifier::setValueAsUndoStep(int value)
{
    // The step is saved before setValue() overwrites the old state. Both the stored and the
    // model's value must differ: with 3 stored, 5 in the model and 5 chosen, the model would not
    // change, so no step is saved.
    if (NS_Utilities::mainThreadRunning() && isUndoEnable() && inActiveMode() && addressReady()
        && m_silence == 0 && value != m_value
        && m_memAPI->MAPI_getValue(element, parameter, channel, 0, nullptr) != value)
        m_memAPI->MAPI_save4undo(this);
    setValue(value);
}

void CSimpleNotifier::press(int value)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    m_value = value;
    if (inActiveMode() && addressReady() && m_silence == 0)
        m_memAPI->MAPI_setValue(
            element, parameter, channel, value, m_memAPI->MAPI_allChangeMarks(nullptr), 1);
    triggerValueChanged();
}

void CSimpleNotifier::process(const quint8* rawData, int operation, quint32)
{
    if (!addressReady())
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        // The data and operation are dropped. Since one update at most is pending per proxy, a
        // burst of changes ends in one refresh that reads the latest value.
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (!inActiveMode())
        return;
    int value = m_memAPI->MAPI_getValue(element, parameter, channel, 0, nullptr);
    // A notifier has no alternative reset; after a copy it shows the model's value again.
    takeProxyOperation(*this, m_memAPI, operation, rawData, value, false);
    // Must precede setValue() and live until it returns, since setValue() reads m_silence to
    // decide on writing back.
    TMemSilentHelper silent(m_silence, operation);
    setValue(clipWithinRange(value));
}

bool CSimpleNotifier::visibilityChanged()
{
    if (!inActiveMode() || !addressReady() || m_silence != 0)
        return false;
    bool shown = true;
    bool enabled = true;
    if (m_memAPI->MAPI_getIndParamEditState(element, parameter, channel, shown, enabled) != S_OK)
        return false;
    if (shown == m_shown && enabled == m_enabled)
        return false;
    // Remembered so that one change is reported once; a failed query above leaves the old state in
    // place.
    m_shown = shown;
    m_enabled = enabled;
    return true;
}

CValueRangeProxy::CValueRangeProxy(QObject* parent, const char* name)
    : CSimpleNotifier(parent, name)
{
}

int CValueRangeProxy::clipWithinRange(int value)
{
    return std::min(std::max(value, m_minimum), m_maximum);
}

void CValueRangeProxy::connectMemAPI()
{
    CSimpleNotifier::connectMemAPI();
    // A range given through setRange() wins over the model's; otherwise each connection reads it
    // again.
    if (!addressReady() || m_rangeSet)
        return;
    m_minimum = m_memAPI->MAPI_getMinValue(element, parameter, 0, nullptr);
    m_maximum = m_memAPI->MAPI_getMaxValue(element, parameter, 0, nullptr);
}

void CValueRangeProxy::setRange(int first, int end)
{
    m_minimum = first;
    // The end is exclusive: setRange(0, 16) allows 0 to 15.
    m_maximum = end - 1;
    m_rangeSet = true;
}

// Stepping starts from the stored value brought into the range, so that a notifier that has
// no value yet steps from the range's end rather than from the unset marker.
void CValueRangeProxy::decValue()
{
    // With range 0 to 127 an unset notifier counts as 0, so it stays unset, or goes to 127 with
    // looping on.
    const int current = clipWithinRange(storedValue());
    if (current > m_minimum)
        setValue(current - 1);
    else if (m_loop)
        setValue(m_maximum);
}

void CValueRangeProxy::incValue()
{
    // In the same range, an unset notifier steps to 1.
    const int current = clipWithinRange(storedValue());
    if (current < m_maximum)
        setValue(current + 1);
    else if (m_loop)
        setValue(m_minimum);
}

CSimpleNotifierRange::CSimpleNotifierRange(QObject* parent, const char* name, int channelCount)
    : CSimpleNotifier(parent, name)
    , m_channelCount(channelCount)
{
}

CSimpleNotifierRange::~CSimpleNotifierRange()
{
    // Released while the object is still a range: during the base destructor, virtual calls no
    // longer reach this class's disconnectMemAPI().
    releaseRegistration();
}

void CSimpleNotifierRange::connectMemAPI()
{
    if (!addressReady())
        return;
    noteRegistration();
    changeRegistrations(true);
    m_connected = 1;
}

void CSimpleNotifierRange::disconnectMemAPI()
{
    if (m_connected && addressReady())
        changeRegistrations(false);
    m_connected = 0;
}

void CSimpleNotifierRange::setChannelCount(int count)
{
    const bool registered = m_connected && addressReady();
    // The old keys go while the old count still stands; shrinking from 4 to 2 would otherwise
    // leave two channels registered.
    if (registered)
        changeRegistrations(false);
    m_channelCount = count;
    if (registered)
        changeRegistrations(true);
}

void CSimpleNotifierRange::changeRegistrations(bool add)
{
    ++m_silence;
    for (int n = m_channelCount - 1; n >= 0; --n) {
        // Channel 5 with a count of 3 gives keys for channels 7, 6 and 5. The sum must stay below
        // 2048, or it spills into the key's parameter bits.
        const quint32 key = MAPI_observerKey(element, parameter, channel + n);
        if (add)
            m_memAPI->MAPI_registerObserver(this, key, nullptr);
        else
            m_memAPI->MAPI_unregisterObserver(this, key);
    }
    --m_silence;
}
