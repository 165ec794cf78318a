// Switched pictures.
#include "CPixmapSwitcher.h"

#include <QPainter>

#include <algorithm>

// Shows the sub-image at m_current in one of two ways: painted by paintEvent, or set as the
// palette's window brush so that Qt fills the background with it. Changes to strip, mode or index
// go through pictureChanged, which updates the palette, the layout and the display together.
// Without a picture, the index is drawn as a number.
CPixmapSwitcher::CPixmapSwitcher(QWidget* parent, const char* name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CPixmapSwitcher::~CPixmapSwitcher() = default;

void CPixmapSwitcher::setCombinedImage(const QString& name)
{
    m_strip.setImage(name);
    pictureChanged();
}

void CPixmapSwitcher::setCombinedImage(const QPixmap& pixmap)
{
    m_strip.setImage(pixmap);
    pictureChanged();
}

void CPixmapSwitcher::setSubImages(int count)
{
    m_strip.setSubImages(count);
    // A shorter strip can leave the index past its end: index 5 with 4 sub-images becomes 3.
    m_current = std::clamp(m_current, 0, m_strip.subImages() - 1);
    pictureChanged();
}

void CPixmapSwitcher::setPaletteBitmapMode(bool on)
{
    m_paletteMode = on;
    pictureChanged();
}

void CPixmapSwitcher::setCurrentImage(int n)
{
    n = std::clamp(n, 0, m_strip.subImages() - 1);
    if (n == m_current)
        return;
    m_current = n;
    pictureChanged();
}

void CPixmapSwitcher::pictureChanged()
{
    if (m_paletteMode) {
        QPalette p = palette();
        const QPixmap picture = m_strip.frame(m_current);
        // Taking only the colour of the old brush drops the texture of an earlier picture.
        if (picture.isNull())
            p.setBrush(QPalette::Window, p.brush(QPalette::Window).color());
        else
            p.setBrush(QPalette::Window, QBrush(picture));
        setPalette(p);
        // Qt fills a child widget's background from its own palette only with this on.
        setAutoFillBackground(!picture.isNull());
    }
    // The size hint follows the frame size, so layouts must ask for it again.
    updateGeometry();
    update();
}

QSize CPixmapSwitcher::sizeHint() const
{
    return m_strip.isNull() ? QSize(33, 7) : m_strip.frameSize();
}

void CPixmapSwitcher::paintEvent(QPaintEvent*)
{
    if (m_paletteMode && !m_strip.isNull())
        return; // the background is the picture
    QPainter painter(this);
    const QPixmap picture = m_strip.frame(m_current);
    if (!picture.isNull()) {
        if (isEnabled())
            painter.drawPixmap(0, 0, picture);
        else
            NS_Widgets::drawGreyed(painter, QPoint(0, 0), picture);
        return;
    }
    // Fallback: the index as a number on a plain face.
    painter.fillRect(rect(), NS_Widgets::fallbackFace(false, isEnabled()));
    painter.setPen(NS_Widgets::fallbackText(isEnabled()));
    const QString text = QString::number(m_current);
    painter.setFont(NS_Widgets::fittingFont(font().family(), height(), text, width()));
    painter.drawText(rect(), Qt::AlignCenter, text);
}
