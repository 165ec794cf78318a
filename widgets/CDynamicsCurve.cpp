// Dynamics transfer curves.
#include "CDynamicsCurve.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// Plots a transfer curve column by column over a diagonal that marks unchanged level. Levels are
// fractions from 0 to 1: the threshold comes from the bound value, the shape from the subclass's
// transfer(), which reads its other parameters through fraction().
CDynamicsCurve::CDynamicsCurve(QWidget* parent, const char* name)
    : CCurveWidget(parent, name)
{
}

// The order must match the enum in the header, whose values index this list and the value and
// range lists.
QStringList CDynamicsCurve::parameterNames() const
{
    return { QStringLiteral("kDynaThreshold"), QStringLiteral("kDynaRatio"),
        QStringLiteral("kDynaKnee"), QStringLiteral("kDynaRange"), QStringLiteral("kDynaOn") };
}

double CDynamicsCurve::fraction(int index, double fallback) const
{
    // An empty range also takes the fallback, which keeps the division below from dividing by
    // zero.
    if (parameterNumber(index) < 0 || m_maxima.at(index) <= m_minima.at(index))
        return fallback;
    return std::clamp(double(m_values.at(index) - m_minima.at(index))
            / double(m_maxima.at(index) - m_minima.at(index)),
        0.0, 1.0);
}

void CDynamicsCurve::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(painter);
    // The threshold is the bound parameter itself.
    double threshold = 0.6;
    if (isBound() && m_maximum > m_minimum)
        threshold = std::clamp(double(m_value - m_minimum) / (m_maximum - m_minimum), 0.0, 1.0);
    // An element without the switch counts as on. Off changes only the colour, not the shape.
    const bool on = parameterValue(kOn, 1) != 0 && isEnabled();
    painter.setPen(QColor(60, 80, 96));
    painter.drawLine(0, height() - 1, width() - 1, 0);
    QPainterPath path;
    // At least two points, so that steps - 1 is never zero as a divisor.
    const int steps = std::max(2, width());
    for (int i = 0; i < steps; ++i) {
        const double in = i / double(steps - 1);
        const double out = std::clamp(transfer(in, threshold), 0.0, 1.0);
        const QPointF point(in * (width() - 1), (1.0 - out) * (height() - 1));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    painter.setPen(QPen(on ? QColor(250, 190, 80) : QColor(130, 130, 130), 1.5));
    painter.drawPath(path);
}
