// Level meters.
#include "CMeter.h"

#include "TMeterReading.h"
#include "ThreadUtilities.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

CMeter::CMeter(QWidget* parent, const char* name)
    : QWidget(parent)
    , CMemProxyWidget(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::NoFocus);
    resetLevels();
}

CMeter::~CMeter()
{
    releaseRegistration();
}

void CMeter::setMeterImage(const QString& name)
{
    m_on.setImage(name);
    update();
}

void CMeter::setMeterBgndImage(const QString& name)
{
    m_off.setImage(name);
    update();
}

void CMeter::setChangeMeterImage(const QString& name)
{
    setMeterImage(name);
}

void CMeter::setMeterSelector(int selector)
{
    m_selector = selector;
    resetLevels();
    update();
}

void CMeter::resetLevels()
{
    m_level = 0;
    m_peak = 0;
}

void CMeter::connectMemAPI()
{
    if (!m_memAPI || !memAPIReady())
        return;
    noteRegistration();
    if (m_memAPI->MAPI_reqMeterData(true, this, element, parameter, channel) == S_OK) {
        m_requesting = true;
        m_requestedElement = element;
        m_requestedParameter = parameter;
        m_requestedChannel = channel;
    }
    m_connected = 1;
}

void CMeter::disconnectMemAPI()
{
    if (m_requesting && m_memAPI) {
        m_memAPI->MAPI_reqMeterData(
            false, this, m_requestedElement, m_requestedParameter, m_requestedChannel);
    }
    m_requesting = false;
    m_connected = 0;
    resetLevels();
    update();
}

void CMeter::process(const quint8* rawData, int operation, quint32)
{
    if (!NS_Utilities::mainThreadRunning())
        return; // meter data arrives on the GUI thread; nothing to re-read elsewhere
    if (rawData && operation == kProxyRefresh)
        takeData(rawData);
    else
        update();
}

void CMeter::takeData(const quint8* data)
{
    const int current = std::min(kTopLevel, TMeterReading::current(data));
    const int peak = std::min(kTopLevel, TMeterReading::peak(data));
    if (isReduction()) {
        m_level = kTopLevel - current; // the smallest level is the most reduction
        m_peak = 0;
    } else {
        m_level = current;
        m_peak = std::max(peak, current);
    }
    update();
}

void CMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool vertical = height() >= width();
    const QPixmap off = m_off.frame(0);
    const QPixmap on = m_on.frame(0);
    if (!off.isNull())
        painter.drawPixmap(0, 0, off);
    else
        painter.fillRect(rect(), QColor(16, 18, 16));
    if (isLamp()) {
        if (m_level > 0) {
            if (!on.isNull())
                painter.drawPixmap(0, 0, on);
            else
                painter.fillRect(rect(), QColor(80, 230, 80));
        }
        return;
    }
    const int length = vertical ? height() : width();
    const int lit = length * m_level / kTopLevel;
    // Levels grow from the bottom (or the left); reductions from the top.
    QRect bar;
    if (vertical)
        bar = isReduction() ? QRect(0, 0, width(), lit) : QRect(0, height() - lit, width(), lit);
    else
        bar = QRect(0, 0, lit, height());
    if (bar.isEmpty()) {
        // Nothing lit (QPainter would read an empty source rectangle as the whole picture).
    } else if (!on.isNull()) {
        painter.drawPixmap(bar.topLeft(), on, bar);
    } else {
        QLinearGradient gradient(0, height(), vertical ? 0 : width(), vertical ? 0 : height());
        if (isReduction()) {
            gradient.setColorAt(0, QColor(230, 150, 40));
            gradient.setColorAt(1, QColor(230, 150, 40));
        } else {
            gradient.setColorAt(0, QColor(60, 200, 70));
            gradient.setColorAt(0.75, QColor(220, 220, 60));
            gradient.setColorAt(1, QColor(240, 60, 50));
        }
        painter.fillRect(bar, gradient);
    }
    if (!isReduction() && m_peak > 0) {
        const int at = length * m_peak / kTopLevel;
        painter.setPen(QColor(250, 250, 250));
        if (vertical)
            painter.drawLine(0, height() - at, width() - 1, height() - at);
        else
            painter.drawLine(at - 1, 0, at - 1, height() - 1);
    }
}
