// Rotary controls.
#include "CDial.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

// Pixels of vertical drag for the whole range of a wide parameter.
constexpr double kDragTravel = 120.0;
// Smallest drag per step for narrow ranges.
constexpr double kPixelsPerStep = 4.0;

} // namespace

CDial::CDial(QWidget* parent, const char* name)
    : CValueControl(parent, name)
{
    // With the starting count of 61 the frames run from 0 to 60, so the middle of the range shows
    // frame 30.
    m_strip.setSubImages(61);
}

CDial::~CDial()
{
    // Runs while the object is still a CDial; once the base destructors take over, virtual calls
    // no longer reach this class's overrides.
    releaseRegistration();
}

void CDial::setCombinedImage(const QString& name)
{
    m_strip.setImage(name);
    update();
}

void CDial::setCombinedImage(const QPixmap& pixmap)
{
    m_strip.setImage(pixmap);
    update();
}

void CDial::setSubImages(int count)
{
    m_strip.setSubImages(count);
    update();
}

// With 61 frames, a range of 0 to 127 and value 100, 0.787 * 60 rounds to frame 47, or 13 when
// inverted. The on/off mode returns first, so inversion never swaps its two end frames.
int CDial::knobImage() const
{
    const int last = m_strip.subImages() - 1;
    if (m_altMode)
        return m_value != 0 ? last : 0;
    const int image = int(std::lround(fraction() * last));
    return m_inverted ? last - image : image;
}

void CDial::setInverted(bool inverted)
{
    m_inverted = inverted;
    update();
}

void CDial::setNotchesHidden(bool hidden)
{
    m_notchesHidden = hidden;
    update();
}

void CDial::changeAltAddressMode(bool alternative)
{
    m_altMode = alternative;
    update();
}

QString CDial::currentText() const
{
    if (m_altMode)
        return m_value != 0 ? QStringLiteral("ON") : QStringLiteral("OFF");
    return CValueControl::currentText();
}

void CDial::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap knob = m_strip.frame(knobImage());
    if (!knob.isNull()) {
        const QSize size = m_strip.frameSize(); // in the widget's pixels, at 200 % too
        const QPoint at((width() - size.width()) / 2, (height() - size.height()) / 2);
        if (isEnabled())
            painter.drawPixmap(at, knob);
        else
            NS_Widgets::drawGreyed(painter, at, knob);
    } else {
        // Fallback: a knob with a lit arc from the minimum to the value and a pointer.
        const int side = std::min(width(), height()) - 4;
        const QRectF face((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        painter.setPen(QPen(QColor(20, 20, 24), 1));
        painter.setBrush(isEnabled() ? QColor(70, 74, 86) : QColor(60, 60, 60));
        painter.drawEllipse(face);
        // Repeats the choices of knobImage() as a fraction, so the drawn face and the strip agree
        // on direction and on the two end positions.
        double turn = m_altMode ? (m_value != 0 ? 1.0 : 0.0) : fraction();
        if (m_inverted && !m_altMode)
            turn = 1.0 - turn;
        if (!m_notchesHidden) {
            painter.setPen(QPen(QColor(150, 150, 160), 1));
            for (int i = 0; i <= 10; ++i) {
                // Eleven notches 27 degrees apart cover the 270 degree sweep from 225 (lower left)
                // to -45 (lower right). The sine is negated because y grows downwards.
                const double a = qDegreesToRadians(225.0 - i * 27.0);
                const QPointF dir(std::cos(a), -std::sin(a));
                painter.drawLine(face.center() + dir * (side / 2.0 - 1),
                    face.center() + dir * (side / 2.0 + 1.5));
            }
        }
        const int startAngle = 225 * 16;
        painter.setPen(QPen(isEnabled() ? QColor(80, 200, 230) : QColor(120, 120, 120), 2));
        // Qt counts arcs in sixteenths of a degree, counterclockwise when positive, hence the
        // minus. A turn of 0.5 spans -2160 units and ends at the top.
        painter.drawArc(face.adjusted(1, 1, -1, -1), startAngle, -int(turn * 270 * 16));
        const double angle = qDegreesToRadians(225.0 - turn * 270.0);
        const QPointF centre = face.center();
        painter.setPen(QPen(isEnabled() ? QColor(240, 240, 240) : QColor(150, 150, 150), 2));
        painter.drawLine(
            centre, centre + QPointF(std::cos(angle), -std::sin(angle)) * (side / 2.0 - 2));
        if (!isEnabled()) {
            painter.setBrush(QBrush(QColor(150, 150, 150, 90), Qt::BDiagPattern));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(face);
        }
    }
    drawFocus(painter);
}

void CDial::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_dragStartY = int(event->position().y());
    // Moves are measured from this starting point and not added up, so rounding does not
    // accumulate and returning the mouse restores the value.
    m_dragStartValue = m_value;
    event->accept();
}

void CDial::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const double pixels = m_dragStartY - event->position().y();
    const int range = m_maximum - m_minimum;
    const double perPixel = std::max(range / kDragTravel, 0.0);
    // Wide ranges move by the range over 120 pixels, narrow ones by one step per 4 pixels. A range
    // of 600 gives 5 per pixel, a range of 10 needs 40 pixels in all; both rules meet at a range
    // of 30.
    const double steps
        = perPixel * kPixelsPerStep >= 1.0 ? pixels * perPixel : pixels / kPixelsPerStep;
    // In on/off mode a drag shorter than 4 pixels changes nothing; beyond that only its direction
    // counts.
    if (m_altMode) {
        if (std::abs(pixels) >= kPixelsPerStep)
            userChange(pixels > 0 ? m_maximum : m_minimum);
    } else {
        // Truncating towards zero gives the same dead zone in both directions around the press.
        userChange(m_dragStartValue + turnDirection() * int(std::trunc(steps)));
    }
    event->accept();
}

void CDial::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    event->accept();
}
