// The model's meters and time code: the meter observer it owns, the windows' meter requests,
// the meter stream switch and its pauses, and the time code counter passed through.
#include "PluvoIMemAPI.h"

#include "ConsoleSysEx.h"
#include "IPrefsQuery.h"
#include "ModelLock.h"
#include "ObserverBinding.h"
#include "PluvoIMemAPIQObject.h"
#include "TMemProxyBasic.h"
#include "TMeterObserverProxy.h"

#include <QVariant>

namespace {

// Preference: the meter stream starts active when not 0.
constexpr int kMetersActivePreference = 22;

} // namespace

TMeterObserverProxy* PluvoIMemAPI::meterProxy() const
{
    ModelLock lock(this);
    return m_meterProxy;
}

LONG PluvoIMemAPI::MAPI_reqMeterData(
    bool on, TMemProxyBasic* proxy, short element, short parameter, short channel) const
{
    auto* self = const_cast<PluvoIMemAPI*>(this);
    ModelLock lock(this);
    if (!m_meterProxy) {
        auto* meters = new TMeterObserverProxy(self, m_meterPauses);
        IPrefsQuery* prefs = self->MAPI_prefs();
        meters->setActive(prefs ? prefs->value(kMetersActivePreference).toInt() != 0 : true);
        MAPI_signalSlot(SIGNAL(onlineChanged(bool)), meters, SLOT(handleResetMeter(bool)), true);
        self->m_meterProxy = meters;
    }
    TMeterObserverProxy* meters = m_meterProxy;
    auto* target = dynamic_cast<QObject*>(proxy);
    CMeterObserverElement* meter
        = target ? meters->meterElement(element, parameter, channel) : nullptr;
    if (!meter)
        return E_FAIL;
    const quint32 key = MeterAddress::meter(element, parameter, channel).key;
    // An end without a start would take a user away from another window.
    if (!on && meters->usage(key) <= 0)
        return E_FAIL;
    NS_ObserverBinding::unbindProcess(meter, target);
    const int count = meters->changeUsage(on, element, parameter);
    if (!on) {
        if (meters->removeUser() == 0)
            self->MAPI_unregisterObserver(nullptr, MAPI_meterDataKey); // stays ours
        return S_OK;
    }
    if (meters->addUser() == 1) {
        self->MAPI_registerObserver(nullptr, MAPI_meterDataKey, meters);
        meters->postMeterRequest();
        meters->updateMeter();
    } else if (count == 1) {
        meters->requestKey(key);
    }
    // The reading lives only while it is emitted: the window takes it at once.
    NS_ObserverBinding::bindProcess(meter, proxy, target);
    return S_OK;
}

LONG PluvoIMemAPI::MAPI_setMetersActive(bool active)
{
    TMeterObserverProxy* meters = meterProxy();
    if (!meters)
        return E_FAIL;
    meters->setActive(active);
    return S_OK;
}

void PluvoIMemAPI::pauseMeters()
{
    ModelLock lock(this);
    ++m_meterPauses;
    if (m_meterProxy)
        m_meterProxy->pause();
}

void PluvoIMemAPI::resumeMeters()
{
    ModelLock lock(this);
    if (m_meterPauses == 0)
        return;
    --m_meterPauses;
    if (m_meterProxy)
        m_meterProxy->resume();
}

void PluvoIMemAPI::destroyMeterProxy()
{
    TMeterObserverProxy* meters = nullptr;
    {
        ModelLock lock(this);
        meters = m_meterProxy;
        m_meterProxy = nullptr;
        // Out of the registry, which would otherwise delete it as its own.
        MAPI_unregisterObserver(nullptr, MAPI_meterDataKey);
    }
    delete meters;
}

LONG PluvoIMemAPI::MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic* proxy) const
{
    auto* self = const_cast<PluvoIMemAPI*>(this);
    self->MAPI_unregisterObserver(proxy, MAPI_timeCodeKey);
    if (on)
        self->MAPI_registerObserver(proxy, MAPI_timeCodeKey, nullptr);
    quint8 buf[ConsoleSysEx::kTimeCodeSwitchLength];
    const int n
        = ConsoleSysEx::buildTimeCodeSwitch(buf, sizeof buf, midiCommunicationChannel(), on);
    return self->MAPI_writeMIDI(buf, n);
}
