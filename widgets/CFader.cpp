// Faders.
#include "CFader.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The fader law of the model covers at most 255 positions (one byte of its argument).
constexpr int kMaxLawPositions = 255;

} // namespace

CFader::CFader(QWidget* parent, const char* name)
    : CValueControl(parent, name)
{
    m_minimum = 0;
    m_maximum = 1023;
}

CFader::~CFader()
{
    releaseRegistration();
}

void CFader::setThumbImage(const QString& name)
{
    m_thumb.setImage(name);
    update();
}

void CFader::setThumbImage(const QPixmap& pixmap)
{
    m_thumb.setImage(pixmap);
    update();
}

void CFader::setSubImages(int count)
{
    m_thumb.setSubImages(count);
    update();
}

void CFader::setFlipValues(bool flip)
{
    m_flip = flip;
    update();
}

void CFader::updateErasePixmap(const QPixmap*)
{
    update();
}

// Without a picture the thumb takes an eighth of the track, kept between 6 and 18 pixels, and the
// full width across it: a height of 138 gives 17.
QSize CFader::thumbSize() const
{
    if (!m_thumb.isNull())
        return m_thumb.frameSize();
    if (m_horizontal)
        return { std::max(6, std::min(18, width() / 8)), height() };
    return { width(), std::max(6, std::min(18, height() / 8)) };
}

// Never below 1, because valueOfPosition() divides by it even when the thumb fills the widget.
int CFader::travel() const
{
    if (m_horizontal)
        return std::max(1, width() - thumbSize().width());
    return std::max(1, height() - thumbSize().height());
}

// Asks the model's fader law first and falls back to a linear scale when the track is too long,
// the model is not ready or the call does not return S_OK. Linearly, value 512 of 0 to 1023 on a
// travel of 121 lands on position 61.
int CFader::positionOfValue(int value) const
{
    const int positions = travel();
    if (m_memAPI && memAPIReady() && positions <= kMaxLawPositions) {
        // Goes in as the number of positions and comes back as the result.
        unsigned int io = unsigned(positions);
        if (m_memAPI->MAPI_faderValueToPosition(&io, element, parameter, value) == S_OK)
            return std::clamp(int(io), 0, positions);
    }
    if (m_maximum <= m_minimum)
        return 0;
    return int(std::lround(double(value - m_minimum) * positions / (m_maximum - m_minimum)));
}

// The inverse of positionOfValue(), under the same conditions, so that drawing and dragging follow
// the same law. The way back is not exact when values outnumber positions: on the linear scale
// above, position 61 gives 516, not 512.
int CFader::valueOfPosition(int position) const
{
    const int positions = travel();
    position = std::clamp(position, 0, positions);
    if (m_memAPI && memAPIReady() && positions <= kMaxLawPositions) {
        unsigned int io = unsigned(positions);
        if (m_memAPI->MAPI_positionToFaderValue(&io, element, parameter, position) == S_OK)
            return clampToRange(int(io));
    }
    return clampToRange(
        m_minimum + int(std::lround(double(position) * (m_maximum - m_minimum) / positions)));
}

int CFader::thumbTop() const
{
    const int position = positionOfValue(m_value);
    // Flipped: the maximum at the top; otherwise the minimum is at the top.
    return m_flip ? travel() - position : position;
}

int CFader::valueAtThumbTop(int top) const
{
    top = std::clamp(top, 0, travel());
    // Mirrors just as thumbTop() does, so both directions agree: with travel 121 and flipped
    // values, top 60 stands for position 61.
    return valueOfPosition(m_flip ? travel() - top : top);
}

QRect CFader::thumbRect() const
{
    const QSize size = thumbSize();
    if (m_horizontal)
        return QRect(QPoint(thumbTop(), (height() - size.height()) / 2), size);
    return QRect(QPoint((width() - size.width()) / 2, thumbTop()), size);
}

void CFader::setHorizontal(bool horizontal)
{
    m_horizontal = horizontal;
    // The size hint depends on the orientation, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void CFader::useDisabledImage(bool use)
{
    m_useDisabledImage = use;
    update();
}

void CFader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn disabled (a band not in use) a fader still takes the user's input.
    const bool enabled = isEnabled() && !m_useDisabledImage;
    const QRect thumb = thumbRect();
    // The slot the thumb runs in.
    const QColor slot = enabled ? QColor(10, 10, 12) : QColor(70, 70, 70);
    // The slot begins half a thumb in and is as long as the travel, so it follows the path of the
    // thumb's middle.
    if (m_horizontal)
        painter.fillRect(QRect(thumbSize().width() / 2, height() / 2 - 1, travel(), 2), slot);
    else
        painter.fillRect(QRect(width() / 2 - 1, thumbSize().height() / 2, 2, travel()), slot);
    // A strip of three or more frames holds normal, dragged and disabled in that order. With
    // fewer, frame 0 serves every state and is greyed when disabled.
    const int state = m_thumb.subImages() >= 3 ? (!enabled ? 2 : (m_dragging ? 1 : 0)) : 0;
    const QPixmap picture = m_thumb.frame(state);
    if (!picture.isNull()) {
        if (enabled || m_thumb.subImages() >= 3)
            painter.drawPixmap(thumb.topLeft(), picture);
        else
            NS_Widgets::drawGreyed(painter, thumb.topLeft(), picture);
    } else {
        painter.setPen(QColor(20, 20, 20));
        painter.setBrush(enabled ? QColor(200, 200, 205) : QColor(110, 110, 110));
        // Qt draws a rectangle's outline one pixel beyond its size, hence the reduction.
        painter.drawRect(thumb.adjusted(0, 0, -1, -1));
        painter.setPen(enabled ? QColor(20, 20, 20) : QColor(80, 80, 80));
        if (m_horizontal)
            painter.drawLine(
                thumb.center().x(), thumb.top() + 1, thumb.center().x(), thumb.bottom() - 1);
        else
            painter.drawLine(
                thumb.left() + 1, thumb.center().y(), thumb.right() - 1, thumb.center().y());
    }
    drawFocus(painter);
}

void CFader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int y = alongTrack(event->position().toPoint());
    const QRect thumb = thumbRect();
    m_dragging = true;
    if (thumb.contains(event->position().toPoint())) {
        // Keeps the distance from the pointer to the thumb's leading edge, so grabbing the thumb
        // neither moves it nor changes the value.
        m_grabOffset = y - (m_horizontal ? thumb.left() : thumb.top());
    } else {
        // A press on the track moves the thumb's middle there.
        m_grabOffset = (m_horizontal ? thumb.width() : thumb.height()) / 2;
        // With a thumb 17 high the offset is 8, so a press at 80 puts the top at 72.
        userChange(valueAtThumbTop(y - m_grabOffset));
    }
    // Shows the dragged frame even when the press changed no value.
    update();
    event->accept();
}

void CFader::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Pointer positions past either end are clamped in valueAtThumbTop() and give the value at
    // that end.
    userChange(valueAtThumbTop(alongTrack(event->position().toPoint()) - m_grabOffset));
    event->accept();
}

void CFader::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    update();
    event->accept();
}
