// Dynamics meters.
#include "CThresholdMeter.h"

#include "ThreadUtilities.h"

#include <QPainter>

#include <algorithm>

// Shows a processor's gain reduction as one frame of an image strip, picked from its on state and
// the meter level set against a threshold level. connectMemAPI binds the base meter first,
// resolves the state and threshold names for that binding's channel, and observes each distinct
// address. Later notifications come in through process, which has readProcessor fetch both values
// again and ask for a repaint. disconnectMemAPI takes the observers off before the base class lets
// go.
CThresholdMeter::CThresholdMeter(QWidget* parent, const char* name)
    : CMeter(parent, name)
{
    setMeterSelector(103);
    m_strip.setSubImages(4);
}

CThresholdMeter::~CThresholdMeter()
{
    // By the time a base class destructor runs, m_keys and this class's disconnectMemAPI override
    // are gone, so the release is asked for here.
    releaseRegistration();
}

void CThresholdMeter::setCombinedImage(const QString& name)
{
    m_strip.setImage(name);
    update();
}

void CThresholdMeter::setCombinedImage(const QPixmap& pixmap)
{
    m_strip.setImage(pixmap);
    update();
}

void CThresholdMeter::setSubImages(int count)
{
    m_strip.setSubImages(count);
    update();
}

void CThresholdMeter::setThresholdLevel(int level)
{
    // The lower bound of 1 keeps shownImage from dividing by zero.
    m_thresholdLevel = std::clamp(level, 1, kTopLevel);
    update();
}

void CThresholdMeter::setThresholdTable(int table)
{
    m_thresholdTable = table;
    update();
}

void CThresholdMeter::updateErasePixmap(const QPixmap*)
{
    // The meter draws its whole face each time; nothing behind it is kept.
    update();
}

IMemAPI::TSingleBaseAddress CThresholdMeter::resolveForChannel(const QString& name) const
{
    IMemAPI::TSingleBaseAddress address;
    if (name.isEmpty() || !m_memAPI || channel < 0)
        return address;
    IMemAPI::TAddressList list;
    // Only the first match is used. Anything less leaves the address as constructed, and callers
    // take its negative element to mean unbound.
    if (m_memAPI->MAPI_resolveNamedAddress(&list, name) == S_OK && list.count > 0
        && list.entries && list.entries[0].element > 0 && list.entries[0].parameter >= 0) {
        address.element = list.entries[0].element;
        address.parameter = list.entries[0].parameter;
        address.channel = channel;
    }
    // The entries belong to this caller and are freed whether or not they were usable; deleting a
    // null array does nothing.
    delete[] list.entries;
    return address;
}

void CThresholdMeter::connectMemAPI()
{
    CMeter::connectMemAPI();
    if (!m_connected || !m_memAPI)
        return;
    m_state = resolveForChannel(m_stateName);
    m_threshold = resolveForChannel(m_thresholdName);
    m_keys.clear();
    for (const IMemAPI::TSingleBaseAddress& a : { m_state, m_threshold }) {
        if (a.element < 0)
            continue;
        // Both names may resolve to one address. Its key is then registered once, so that
        // disconnectMemAPI unregisters it once as well.
        const quint32 key = MAPI_observerKey(a.element, a.parameter, a.channel);
        if (m_keys.contains(key))
            continue;
        m_memAPI->MAPI_registerObserver(this, key, nullptr);
        m_keys.append(key);
    }
    readProcessor();
}

void CThresholdMeter::disconnectMemAPI()
{
    if (m_memAPI) {
        // These are the keys recorded at connection, so the list may be cleared only after this
        // loop.
        for (quint32 key : std::as_const(m_keys))
            m_memAPI->MAPI_unregisterObserver(this, key);
    }
    m_keys.clear();
    m_state = {};
    m_threshold = {};
    m_on = false;
    CMeter::disconnectMemAPI();
}

void CThresholdMeter::readProcessor()
{
    if (!m_memAPI)
        return;
    // An unbound state address counts as off, which makes shownImage return 0 whatever the level.
    m_on = m_state.element >= 0
        && m_memAPI->MAPI_getValue(m_state.element, m_state.parameter, m_state.channel, 0,
               nullptr)
            != 0;
    m_thresholdValue = m_threshold.element >= 0
        ? m_memAPI->MAPI_getValue(
              m_threshold.element, m_threshold.parameter, m_threshold.channel, 0, nullptr)
        : 0;
    QString tip;
    // The previous tip stays when no threshold is bound or the conversion to text fails.
    if (m_threshold.element >= 0
        && m_memAPI->MAPI_valueToText(m_threshold.channel, m_thresholdTable, &tip, nullptr,
               m_thresholdValue, 0, m_threshold.element, m_threshold.parameter)
            == S_OK)
        setToolTip(tip);
    update();
}

void CThresholdMeter::process(const quint8* rawData, int operation, quint32 extra)
{
    // A proxy refresh that carries data is left to the base meter. Whatever else arrives only
    // signals that the state and threshold need reading again.
    if (rawData && operation == kProxyRefresh) {
        CMeter::process(rawData, operation, extra);
        return;
    }
    // readProcessor ends in setToolTip and update, which Qt allows only on the main thread, so
    // other threads post an event to this meter instead.
    if (!NS_Utilities::mainThreadRunning()) {
        if (m_memAPI)
            MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    readProcessor();
}

int CThresholdMeter::shownImage() const
{
    const int count = m_strip.subImages();
    if (!m_on || count <= 1)
        return 0;
    if (level() >= m_thresholdLevel || count == 2)
        return count - 1;
    // Levels below the threshold share the frames between the first and the last. With 4 frames
    // and a threshold of 88, level 43 gives 1 + 86 / 88 = 1, level 44 gives 1 + 88 / 88 = 2, and
    // level 88 has already returned 3.
    return 1 + level() * (count - 2) / m_thresholdLevel;
}

void CThresholdMeter::paintEvent(QPaintEvent* event)
{
    const QPixmap picture = m_strip.frame(shownImage());
    if (picture.isNull()) {
        CMeter::paintEvent(event);
        // Opened only after the base class has painted, because a widget takes one active painter
        // at a time.
        QPainter painter(this);
        // The threshold level as a tick; a processor that is off is dimmed.
        painter.setPen(QColor(250, 250, 120));
        const bool vertical = height() >= width();
        // Counted from the top edge of a vertical meter and from the left edge of a horizontal
        // one.
        const int at = (vertical ? height() : width()) * m_thresholdLevel / kTopLevel;
        if (vertical)
            painter.drawLine(0, at, width() - 1, at);
        else
            painter.drawLine(at, 0, at, height() - 1);
        if (!m_on)
            painter.fillRect(rect(), QColor(0, 0, 0, 140));
        return;
    }
    QPainter painter(this);
    if (isEnabled())
        painter.drawPixmap(0, 0, picture);
    else
        NS_Widgets::drawGreyed(painter, QPoint(0, 0), picture);
}
