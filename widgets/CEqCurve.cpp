// The EQ response curve.
#include "CEqCurve.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Pixels around a handle's centre that catch it.
constexpr int kCatchRadius = 6;
// Band types of the outer bands: 0 peaking, 1 shelving, 2 pass filter.
constexpr int kShelving = 1;
constexpr int kPassFilter = 2;

// An empty range yields the middle, which gainFraction() turns into 0, a flat band.
double fractionOf(int value, int low, int high)
{
    return high > low ? std::clamp(double(value - low) / double(high - low), 0.0, 1.0) : 0.5;
}

} // namespace

CEqCurve::CEqCurve(QWidget* parent, const char* name)
    : CCurveWidget(parent, name)
{
    // One frame for each band, since paintEvent() picks the frame by band number.
    m_handles.setSubImages(kBands);
}

CEqCurve::~CEqCurve()
{
    releaseRegistration();
}

// The index helpers in the header rely on this order: the switch at 0, then frequency, gain and Q
// of each band at 1 to 12, and the two types at 13 and 14. Names count bands from 1 but indexes
// from 0, so band 2 has its gain at 8, "kEQ3G".
QStringList CEqCurve::parameterNames() const
{
    QStringList names { QStringLiteral("kEQOn") };
    for (int band = 1; band <= kBands; ++band) {
        names << QStringLiteral("kEQ%1F").arg(band) << QStringLiteral("kEQ%1G").arg(band)
              << QStringLiteral("kEQ%1Q").arg(band);
    }
    // Only the outer bands have a type; the inner ones are peaking.
    names << QStringLiteral("kEQ1Type") << QStringLiteral("kEQ%1Type").arg(kBands);
    return names;
}

void CEqCurve::setHandleImage(const QString& name)
{
    m_handles.setImage(name);
    update();
}

void CEqCurve::setHandleImage(const QPixmap& pixmap)
{
    m_handles.setImage(pixmap);
    update();
}

double CEqCurve::frequencyFraction(int band) const
{
    const int index = frequencyIndex(band);
    // The fallback places the four bands at 0.125, 0.375, 0.625 and 0.875.
    if (parameterNumber(index) < 0)
        return (band + 0.5) / kBands; // unbound: the bands spread over the range
    return fractionOf(m_values.at(index), m_minima.at(index), m_maxima.at(index));
}

double CEqCurve::gainFraction(int band) const
{
    const int index = gainIndex(band);
    if (parameterNumber(index) < 0)
        return 0.0;
    return fractionOf(m_values.at(index), m_minima.at(index), m_maxima.at(index)) * 2.0 - 1.0;
}

// Adds up what each band contributes at x, where 1 is the full gain of a single band. The final
// clamp limits how far overlapping bands can push the curve.
double CEqCurve::responseAt(double x) const
{
    double sum = 0.0;
    for (int band = 0; band < kBands; ++band) {
        const double centre = frequencyFraction(band);
        const double gain = gainFraction(band);
        const int qNumber = qIndex(band);
        const double q = parameterNumber(qNumber) >= 0
            ? fractionOf(m_values.at(qNumber), m_minima.at(qNumber), m_maxima.at(qNumber))
            : 0.5;
        // A higher Q narrows the band: the width falls from 0.23 at the lowest Q to 0.03 at the
        // highest.
        const double width = 0.03 + 0.2 * (1.0 - q);
        const bool outer = band == 0 || band == kBands - 1;
        // Inner bands have type index -1, so the type is looked up for the outer ones only.
        const int type = outer ? parameterValue(typeIndex(band), 0) : 0;
        const double d = (x - centre) / width;
        if (outer && type == kPassFilter) {
            // High-pass at the bottom band, low-pass at the top band.
            const double beyond = band == 0 ? centre - x : x - centre;
            // The band's gain plays no part here. The drop grows by 12 per unit beyond the centre:
            // 0.1 beyond it takes off 1.2, and from 0.125 on it stays at 1.5.
            sum -= beyond > 0 ? std::min(1.5, beyond * 12.0) : 0.0;
        } else if (outer && type == kShelving) {
            // A smooth step with half the gain at the centre; the sign of d makes the bottom band
            // act to the left and the top band to the right.
            sum += gain / (1.0 + std::exp(band == 0 ? d * 3.0 : -d * 3.0));
        } else {
            sum += gain * std::exp(-d * d);
        }
    }
    return std::clamp(sum, -1.2, 1.2);
}

QPoint CEqCurve::handlePosition(int band) const
{
    const double x = frequencyFraction(band) * (width() - 1);
    // Full gain reaches 45 % of the height from the middle. The curve in paintEvent() uses the
    // same 0.45 and mouseMoveEvent() divides by it, so the three must change together.
    const double y = (0.5 - gainFraction(band) * 0.45) * (height() - 1);
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}

int CEqCurve::bandAt(const QPoint& pos) const
{
    // Goes backwards because paintEvent() draws later bands on top: where handles overlap, the
    // visible one is caught.
    for (int band = kBands - 1; band >= 0; --band) {
        const QPoint d = pos - handlePosition(band);
        if (std::abs(d.x()) <= kCatchRadius && std::abs(d.y()) <= kCatchRadius)
            return band;
    }
    return -1;
}

void CEqCurve::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(painter);
    const bool on = parameterValue(kOnIndex, 1) != 0 && isEnabled();
    painter.setPen(QColor(70, 90, 110));
    painter.drawLine(0, height() / 2, width(), height() / 2);
    QPainterPath path;
    for (int px = 0; px < width(); ++px) {
        const double y
            = (0.5 - responseAt(px / double(std::max(1, width() - 1))) * 0.45) * (height() - 1);
        if (px == 0)
            path.moveTo(px, y);
        else
            path.lineTo(px, y);
    }
    painter.setPen(QPen(on ? QColor(120, 220, 255) : QColor(120, 120, 120), 1.5));
    painter.drawPath(path);
    for (int band = 0; band < kBands; ++band) {
        const QPoint at = handlePosition(band);
        const QPixmap handle = m_handles.frame(band);
        if (!handle.isNull()) {
            // Measured in device-independent pixels, so a high-resolution picture is still centred
            // on its point.
            const QSize half = handle.deviceIndependentSize().toSize() / 2;
            painter.drawPixmap(at - QPoint(half.width(), half.height()), handle);
            continue;
        }
        painter.setPen(QColor(10, 10, 10));
        painter.setBrush(on ? QColor(250, 200, 70) : QColor(140, 140, 140));
        painter.drawEllipse(at, 4, 4);
    }
}

void CEqCurve::mousePressEvent(QMouseEvent* event)
{
    m_dragBand = event->button() == Qt::LeftButton ? bandAt(event->position().toPoint()) : -1;
    // Only a caught handle is the curve's; elsewhere the press is not taken.
    event->setAccepted(m_dragBand >= 0);
}

void CEqCurve::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragBand < 0)
        return;
    const int band = m_dragBand;
    const double x = std::clamp(event->position().x() / std::max(1, width() - 1), 0.0, 1.0);
    const double y = std::clamp(event->position().y() / std::max(1, height() - 1), 0.0, 1.0);
    const int f = frequencyIndex(band);
    const int g = gainIndex(band);
    // Frequency and gain are checked separately, so a band that has only one of them can still be
    // dragged along that axis.
    if (parameterNumber(f) >= 0)
        changeParameter(
            f, m_minima.at(f) + int(std::lround(x * (m_maxima.at(f) - m_minima.at(f)))));
    if (parameterNumber(g) >= 0) {
        // Undoes the scaling of handlePosition(): y = 0.275 gives gain 0.5, which on a range of 0
        // to 100 becomes 75. Positions in the outer 5 % stay at full gain.
        const double gain = std::clamp((0.5 - y) / 0.45, -1.0, 1.0);
        changeParameter(g,
            m_minima.at(g)
                + int(std::lround((gain + 1.0) / 2.0 * (m_maxima.at(g) - m_minima.at(g)))));
    }
    event->accept();
}

void CEqCurve::mouseReleaseEvent(QMouseEvent* event)
{
    // Must read the band before the next line clears it, so that the release is taken only if the
    // press was.
    event->setAccepted(m_dragBand >= 0);
    m_dragBand = -1;
}

void CEqCurve::wheelEvent(QWheelEvent* event)
{
    const int band = bandAt(event->position().toPoint());
    // A usual wheel notch is 120 units; smaller deltas give 0 steps and the event is passed on.
    const int steps = event->angleDelta().y() / 120;
    const int q = qIndex(band);
    // The band test is essential: for band -1 qIndex() returns 0, the valid index of the on
    // switch, which the wheel would then change.
    if (band < 0 || steps == 0 || parameterNumber(q) < 0) {
        event->ignore();
        return;
    }
    changeParameter(q, m_values.at(q) + steps);
    event->accept();
}
