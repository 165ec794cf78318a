// Level meters.
#include "CMeter.h"

#include "TMeterReading.h"
#include "ThreadUtilities.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegion>

#include <algorithm>

// Turns meter readings into a bar with a peak tick, or into a lamp, and repaints only what a
// reading changes. A reading enters through process, goes on to takeData, which stores m_level and
// m_peak and invalidates the difference, and paintEvent later draws from those two fields. barRect
// and peakRect serve both the invalidation and the painting, so a change to their geometry reaches
// both. connectMemAPI remembers the address it asked data for, and disconnectMemAPI cancels that
// same request.
CMeter::CMeter(QWidget* parent, const char* name)
    : QWidget(parent)
    , CMemProxyWidget(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::NoFocus);
    resetLevels();
    updateOpaquePainting();
}

CMeter::~CMeter()
{
    // Called while the members and both bases still exist; a virtual call made from here reaches
    // this class's overrides, not those of a subclass.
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
    updateOpaquePainting();
    update();
}

void CMeter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateOpaquePainting();
}

void CMeter::updateOpaquePainting()
{
    // Without a background picture the meter fills its rectangle itself.
    const QPixmap& off = m_off.pixmap();
    // A picture without alpha of 10 by 100 covers a meter of that size; at 10 by 120 the lowest 20
    // rows stay unpainted, so the attribute must go off or they would keep stale pixels.
    const bool covered = off.isNull()
        || (!off.hasAlphaChannel() && m_off.frameSize().width() >= width()
            && m_off.frameSize().height() >= height());
    setAttribute(Qt::WA_OpaquePaintEvent, covered);
}

void CMeter::setChangeMeterImage(const QString& name)
{
    setMeterImage(name);
}

void CMeter::setMeterSelector(int selector)
{
    m_selector = selector;
    // A level stored under the old selector may mean the opposite under the new one (level against
    // reduction), so the meter stays at 0 until the next reading.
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
        // The address members may change while connected; the cancelling call has to name the
        // address that was asked for.
        m_requestedElement = element;
        m_requestedParameter = parameter;
        m_requestedChannel = channel;
    }
    // Set even when the request was refused: m_requesting alone tells whether there is something
    // to cancel.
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
    // takeData does not test its pointer, so null data must stop here; it then only repaints the
    // level already held.
    if (rawData && operation == kProxyRefresh)
        takeData(rawData);
    else
        update();
}

void CMeter::takeData(const quint8* data)
{
    const int current = std::min(kTopLevel, TMeterReading::current(data));
    const int peak = std::min(kTopLevel, TMeterReading::peak(data));
    const int oldLevel = m_level;
    const int oldPeak = m_peak;
    if (isReduction()) {
        // A reading of 100 gives a reduction of 27, and 127 gives none.
        m_level = kTopLevel - current; // the smallest level is the most reduction
        m_peak = 0;
    } else {
        m_level = current;
        // The peak is never below the level: with a level of 90 and a reported peak of 80 the tick
        // stands at 90.
        m_peak = std::max(peak, current);
    }
    if (isLamp()) {
        // A lamp looks the same at 5 and at 90, so only a step to or from 0 repaints it.
        if ((oldLevel > 0) != (m_level > 0))
            update();
        return;
    }
    // In a vertical meter 254 pixels high, going from 50 to 60 lengthens the bar from 100 to 120
    // rows, and only those 20 rows are repainted.
    QRegion changed = QRegion(barRect(oldLevel)).xored(QRegion(barRect(m_level)));
    if (m_peak != oldPeak)
        changed += QRegion(peakRect(oldPeak)) + QRegion(peakRect(m_peak));
    if (!changed.isEmpty())
        update(changed);
}

QRect CMeter::barRect(int level) const
{
    const bool vertical = height() >= width();
    // Integer division rounds down: at a height of 100, level 1 lights no row and 127 lights all
    // 100.
    const int lit = (vertical ? height() : width()) * level / kTopLevel;
    // Levels grow from the bottom (or the left); reductions from the top.
    if (!vertical)
        return QRect(0, 0, lit, height());
    return isReduction() ? QRect(0, 0, width(), lit) : QRect(0, height() - lit, width(), lit);
}

QRect CMeter::peakRect(int peak) const
{
    if (isReduction() || peak <= 0)
        return QRect();
    const bool vertical = height() >= width();
    const int at = (vertical ? height() : width()) * peak / kTopLevel;
    // A peak equal to the level falls on the outermost lit row or column, inside the bar.
    return vertical ? QRect(0, height() - at, width(), 1) : QRect(at - 1, 0, 1, height());
}

void CMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool vertical = height() >= width();
    const QPixmap& off = m_off.pixmap();
    const QPixmap& on = m_on.pixmap();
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
    const QRect bar = barRect(m_level);
    if (bar.isEmpty()) {
        // Nothing lit (QPainter would read an empty source rectangle as the whole picture).
    } else if (!on.isNull()) {
        // The source rectangle in the picture's own pixels (twice as many at 200 %).
        const qreal ratio = on.devicePixelRatio();
        painter.drawPixmap(QRectF(bar), on,
            QRectF(bar.x() * ratio, bar.y() * ratio, bar.width() * ratio, bar.height() * ratio));
    } else {
        // The gradient spans the whole meter, not the bar, so a pixel's colour depends on its
        // place alone. The partial repaint in takeData relies on this.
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
    // The peak fills its own rectangle, the one a later reading repaints: a line drawn with a
    // pen would fall on a neighbouring device row at 200 % and stay there as a streak.
    const QRect tick = peakRect(m_peak);
    if (!tick.isNull())
        painter.fillRect(tick, QColor(250, 250, 250));
}
