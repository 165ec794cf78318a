// Graphic equaliser curves.
#include "CGEQCurve.h"

#include <QPainter>
#include <QPainterPath>

// Draws 31 consecutive parameters as one smooth line. The binding holds the address of band 0 and
// extraAddresses derives the others from it; refreshExtra and showValue fill m_gains, which bandY
// turns into pixels for paintEvent.
CGEQCurve::CGEQCurve(QWidget* parent, const char* name)
    : QWidget(parent)
    , CMemProxyWidget(this)
    , m_gains(kBands, 0)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CGEQCurve::~CGEQCurve()
{
    releaseRegistration();
}

void CGEQCurve::process(const quint8* rawData, int operation, quint32 extra)
{
    handleProcess(rawData, operation, extra);
}

QList<IMemAPI::TSingleBaseAddress> CGEQCurve::extraAddresses() const
{
    QList<IMemAPI::TSingleBaseAddress> addresses;
    // Starts at 1 because band 0 is the binding's own address.
    for (int band = 1; band < kBands; ++band) {
        IMemAPI::TSingleBaseAddress address;
        address.element = element;
        address.parameter = short(parameter + band);
        address.channel = channel;
        addresses.append(address);
    }
    return addresses;
}

void CGEQCurve::refreshExtra()
{
    if (!isBound())
        return;
    for (int band = 0; band < kBands; ++band)
        m_gains[band] = m_memAPI->MAPI_getValue(element, short(parameter + band), channel, 0,
            nullptr);
}

void CGEQCurve::showValue(int value)
{
    m_gains[0] = value;
    update();
}

double CGEQCurve::bandY(int band) const
{
    // At least 1, so that equal limits don't divide by zero.
    const double range = std::max(1, m_maximum - m_minimum);
    const double centre = (m_minimum + m_maximum) / 2.0;
    const double gain = (m_gains.value(band) - centre) / (range / 2.0); // -1 to 1
    const double margin = 3.0;
    // With limits -12 and 12 and a height of 81, gain 12 gives 40.5 - 37.5 = 3 pixels from the top
    // and gain 0 gives the middle, 40.5.
    return (height() / 2.0) - gain * (height() / 2.0 - margin);
}

void CGEQCurve::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor line = isEnabled() ? palette().color(QPalette::WindowText) : QColor(110, 110, 110);
    QColor zero = line;
    zero.setAlpha(70);
    painter.setPen(QPen(zero, 1, Qt::DashLine));
    painter.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
    // A smooth line through the bands, evenly spaced as the sliders below are.
    const double step = double(width()) / kBands;
    QPainterPath path;
    path.moveTo(0, bandY(0));
    QPointF previous(step / 2, bandY(0));
    path.lineTo(previous);
    for (int band = 1; band < kBands; ++band) {
        const QPointF point(step * (band + 0.5), bandY(band));
        const double mid = (previous.x() + point.x()) / 2;
        // Both control points lie halfway across, at the heights of their own ends, so the curve
        // is level at each band and doesn't overshoot between two.
        path.cubicTo(QPointF(mid, previous.y()), QPointF(mid, point.y()), point);
        previous = point;
    }
    path.lineTo(width(), previous.y());
    painter.setPen(QPen(line, 1.5));
    painter.drawPath(path);
}
