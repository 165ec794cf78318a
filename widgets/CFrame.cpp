// Frames with curved corners.
#include "CFrame.h"

#include <QPainter>

#include <algorithm>

// Paints a rounded rectangle filled with one colour, outlined unless the frame shape is NoFrame.
// The setters store their value and call update(), so the next paintEvent shows it.
CFrame::CFrame(QWidget* parent, const char* name)
    : QFrame(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CFrame::~CFrame() = default;

void CFrame::setXRnd(int percent)
{
    m_xRnd = std::clamp(percent, 0, 100);
    update();
}

void CFrame::setYRnd(int percent)
{
    m_yRnd = std::clamp(percent, 0, 100);
    update();
}

void CFrame::setInsideColor(const QColor& color)
{
    m_inside = color;
    update();
}

void CFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that an outline one pixel wide, centred on this edge, stays inside the
    // widget.
    const QRectF inside = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (frameShape() == QFrame::NoFrame)
        painter.setPen(Qt::NoPen);
    else
        painter.setPen(QPen(palette().color(QPalette::WindowText), std::max(1, lineWidth())));
    painter.setBrush(m_inside);
    painter.drawRoundedRect(inside, m_xRnd, m_yRnd, Qt::RelativeSize);
}
