// The shared memory-proxy part of the library's controls.
#include "CMemProxyWidget.h"

#include "TParamInfo.h"
#include "ThreadUtilities.h"
#include "WidgetsLog.h"

#include <QDataStream>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Typed numbers beyond this are clamped before they become a float and an integer: the
// console's widest range is far inside it.
constexpr double kLargestNumber = 1.0e7;

} // namespace

// One parameter of a control that shows several: what the model's event filter takes from the
// control for a mouse event on that part. It copies its parameter's record; a part has no
// default of its own, so a Control-click on it is a plain click.
class CPartProxy final : public TMemProxy {
public:
    void standFor(IMemAPI* model, const IMemAPI::TSingleBaseAddress& address, TMemProxy& control)
    {
        m_memAPI = model;
        element = address.element;
        parameter = address.parameter;
        channel = address.channel;
        m_undoEnabled = control.isUndoEnable();
        m_disabledUI = control.disabledUI();
        m_defaultKind = 0;
    }
    void connectMemAPI() override { }
    void process(const quint8* rawData, int operation, quint32) override
    {
        auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(rawData));
        if (operation == kProxyCopy && stream && m_memAPI && memAPIReady())
            TParamInfoWriter(
                *this, m_memAPI->MAPI_getValue(element, parameter, channel, 0, nullptr), stream);
    }
};

CMemProxyWidget::CMemProxyWidget(QWidget* widget)
    : m_widget(widget)
{
}

CMemProxyWidget::~CMemProxyWidget() = default;

TMemProxy* CMemProxyWidget::realMemoryProxy(QMouseEvent* event)
{
    const std::optional<IMemAPI::TSingleBaseAddress> part
        = event ? partAt(event->position().toPoint()) : std::nullopt;
    if (!part)
        return this;
    if (part->element < 0 || part->parameter < 0 || part->channel < 0 || !m_memAPI)
        return nullptr;
    if (!m_part)
        m_part = std::make_unique<CPartProxy>();
    m_part->standFor(m_memAPI, *part, *this);
    return m_part.get();
}

void CMemProxyWidget::connectMemAPI()
{
    if (!m_memAPI || !memAPIReady())
        return;
    noteRegistration();
    ++m_silence;
    m_memAPI->MAPI_registerObserver(this, observerKey(), nullptr);
    m_extraKeys.clear();
    for (const IMemAPI::TSingleBaseAddress& address : extraAddresses()) {
        if (address.element < 0 || address.parameter < 0 || address.channel < 0)
            continue;
        const quint32 key = MAPI_observerKey(address.element, address.parameter, address.channel);
        if (key == observerKey() || m_extraKeys.contains(key))
            continue;
        m_memAPI->MAPI_registerObserver(this, key, nullptr);
        m_extraKeys.append(key);
    }
    --m_silence;
    m_connected = 1;
}

void CMemProxyWidget::disconnectMemAPI()
{
    if (m_connected && m_memAPI) {
        for (quint32 key : std::as_const(m_extraKeys))
            m_memAPI->MAPI_unregisterObserver(this, key);
    }
    m_extraKeys.clear();
    TMemProxy::disconnectMemAPI();
}

void CMemProxyWidget::handleProcess(const quint8* rawData, int operation, quint32)
{
    if (!m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (rawData && operation == kProxyRefresh) {
        takeData(rawData);
        return;
    }
    if (!memAPIReady())
        return;
    readModel();
    int value = m_value;
    if (!takeProxyOperation(*this, m_memAPI, operation, rawData, value))
        return;
    TMemSilentHelper silent(m_silence, operation);
    if (operation == kProxyRefresh) {
        refreshExtra();
        showValue(m_value);
    } else {
        changeValue(value);
    }
}

bool CMemProxyWidget::readModel()
{
    if (!m_memAPI || !memAPIReady())
        return false;
    m_minimum = m_memAPI->MAPI_getMinValue(element, parameter, channel, nullptr);
    m_maximum = m_memAPI->MAPI_getMaxValue(element, parameter, channel, nullptr);
    if (m_maximum < m_minimum)
        std::swap(m_minimum, m_maximum);
    m_value = m_memAPI->MAPI_getValue(element, parameter, channel, 0, nullptr);
    return true;
}

bool CMemProxyWidget::changeValue(int value)
{
    value = clampToRange(value);
    const bool changed = value != m_value;
    m_value = value;
    const bool written = changed && writeAddress(element, parameter, channel, value);
    // The model may store another value than the one asked (its steps, its rules): the control
    // shows what it holds.
    if (written)
        m_value = m_memAPI->MAPI_getValue(element, parameter, channel, 0, nullptr);
    showValue(m_value);
    return written;
}

bool CMemProxyWidget::writeAddress(short e, short p, short c, int value)
{
    if (m_silence != 0 || !isBound() || e < 0 || p < 0 || c < 0)
        return false;
    m_memAPI->MAPI_setValue(e, p, c, value, m_memAPI->MAPI_allChangeMarks(nullptr), 1);
    return true;
}

int CMemProxyWidget::clampToRange(int value) const
{
    return std::clamp(value, m_minimum, m_maximum);
}

QString CMemProxyWidget::valueText(int kind, int value) const
{
    if (m_memAPI) {
        // A table lists a signed parameter's values from its minimum up (pan: "L63" first).
        const int entry = kind > 0 && m_minimum < 0 ? value - m_minimum : value;
        QString text;
        if (m_memAPI->MAPI_valueToText(channel, kind, &text, nullptr, entry, 0, element, parameter)
                == S_OK
            && !text.isEmpty())
            return text;
    }
    return QString::number(value);
}

std::optional<int> CMemProxyWidget::valueFromNumber(int curve, double number) const
{
    if (!std::isfinite(number)) {
        qCDebug(lcWidgets) << "typed value" << number << "is not a number; nothing written";
        return std::nullopt;
    }
    number = std::clamp(number, -kLargestNumber, kLargestNumber);
    const int value = m_memAPI ? m_memAPI->MAPI_valueFromFloat(curve, float(number), 0)
                               : int(std::trunc(number));
    return clampToRange(value);
}
