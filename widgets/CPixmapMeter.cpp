// Picture meters.
#include "CPixmapMeter.h"

#include <QPainter>

// Chooses a sub-image from the current level at each paint, so a new level needs only a repaint.
// Without a picture, CMeter does the drawing.
CPixmapMeter::CPixmapMeter(QWidget* parent, const char* name)
    : CMeter(parent, name)
{
    m_strip.setSubImages(51);
}

CPixmapMeter::~CPixmapMeter() = default;

void CPixmapMeter::setCombinedImage(const QString& name)
{
    m_strip.setImage(name);
    update();
}

void CPixmapMeter::setCombinedImage(const QPixmap& pixmap)
{
    m_strip.setImage(pixmap);
    update();
}

void CPixmapMeter::setSubImages(int count)
{
    m_strip.setSubImages(count);
    update();
}

int CPixmapMeter::shownImage() const
{
    const int last = m_strip.subImages() - 1;
    // Integer division rounds down: with 51 sub-images last is 50, and level 64 gives 64 * 50 /
    // 127 = 25.
    return last <= 0 ? 0 : level() * last / kTopLevel;
}

void CPixmapMeter::paintEvent(QPaintEvent* event)
{
    const QPixmap picture = m_strip.frame(shownImage());
    if (picture.isNull()) {
        CMeter::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (isEnabled())
        painter.drawPixmap(0, 0, picture);
    else
        NS_Widgets::drawGreyed(painter, QPoint(0, 0), picture);
}
