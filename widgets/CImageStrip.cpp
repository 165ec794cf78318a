// Combined images, the library's log category and the shared drawing helpers.
#include "CImageStrip.h"

#include "WidgetUtilities.h"
#include "WidgetsLog.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

// With QtWarningMsg as the default level, the debug message about a missing image stays silent
// until a logging rule enables it.
Q_LOGGING_CATEGORY(lcWidgets, "zt4r.widgets", QtWarningMsg)

void CImageStrip::setImage(const QString& name)
{
    // The name is kept even when no picture is found: name() gives back what was asked for, and
    // isNull tells whether it was there.
    m_name = name;
    m_pixmap = name.isEmpty() ? QPixmap() : NS_Utilities::loadScreenPixmap(name);
    if (!name.isEmpty() && m_pixmap.isNull())
        qCDebug(lcWidgets) << "no image named" << name << "- the control draws its own";
}

void CImageStrip::setImage(const QPixmap& pixmap)
{
    m_name.clear();
    m_pixmap = pixmap;
}

void CImageStrip::setSubImages(int count)
{
    // At least 1, because frameSize divides by the count and frame clamps to count - 1.
    m_subImages = std::max(1, count);
}

void CImageStrip::setCategories(int count)
{
    m_categories = std::max(1, count);
}

QSize CImageStrip::frameSize() const
{
    if (m_pixmap.isNull())
        return {};
    const QSize whole = m_pixmap.deviceIndependentSize().toSize();
    // Whole-number division: a picture 100 pixels high with 3 states gives frames of 33, and the
    // last pixel row belongs to none.
    return { std::max(1, whole.width() / m_categories), std::max(1, whole.height() / m_subImages) };
}

QPixmap CImageStrip::frame(int state, int category) const
{
    if (m_pixmap.isNull())
        return {};
    // In the picture's own pixels: twice the frame's size at 200 %.
    const qreal ratio = m_pixmap.devicePixelRatio();
    // At a ratio of 2 a frame of 26 by 26 is cut as 52 by 52 raw pixels; the ratio set on the copy
    // makes it draw at 26 by 26 again.
    const QSize size = frameSize() * ratio;
    state = std::clamp(state, 0, m_subImages - 1);
    category = std::clamp(category, 0, m_categories - 1);
    QPixmap frame = m_pixmap.copy(
        category * size.width(), state * size.height(), size.width(), size.height());
    frame.setDevicePixelRatio(ratio);
    return frame;
}

namespace NS_Widgets {

int pixelSizeForHeight(int height)
{
    // Ascent plus descent of the common sans families is about 1.2 pixel sizes.
    return std::max(6, (height * 5) / 6 + 1);
}

QFont fittingFont(const QString& family, int lineHeight)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    int size = pixelSizeForHeight(lineHeight);
    font.setPixelSize(size);
    // The first size is an estimate, so the real font is measured and shrunk pixel by pixel until
    // it is at most one pixel too high or reaches 6.
    while (size > 6 && QFontMetrics(font).height() > lineHeight + 1)
        font.setPixelSize(--size);
    return font;
}

QString displayedText(QString text)
{
    text.replace(QChar(0x20AC), QChar(0x221E));
    return text;
}

QFont fittingFont(const QString& family, int lineHeight, const QString& text, int width)
{
    QFont font = fittingFont(family, lineHeight);
    int size = font.pixelSize();
    while (size > 6 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(--size);
    // Still too wide at the smallest size: the letters are narrowed (down to half) to fit.
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    if (advance > width && width > 0) {
        // A text 120 pixels wide in a width of 80 starts at 66 percent. Letter widths need not
        // scale exactly, so the loop measures again and narrows further.
        font.setStretch(std::max(50, 100 * width / advance));
        while (font.stretch() > 50 && QFontMetrics(font).horizontalAdvance(text) > width)
            font.setStretch(font.stretch() - 5);
    }
    return font;
}

QString elidedToFit(const QFontMetrics& metrics, const QString& text, int width)
{
    return metrics.horizontalAdvance(text) <= width
        ? text
        : metrics.elidedText(text, Qt::ElideRight, width);
}

void drawGreyed(QPainter& painter, const QPoint& at, const QPixmap& pixmap)
{
    QImage grey = NS_Utilities::applyGreyTransformation(pixmap);
    // The source's transparency is put on the grey image, so its clear parts do not cover what
    // lies behind.
    if (pixmap.hasAlphaChannel())
        grey.setAlphaChannel(pixmap.toImage().convertToFormat(QImage::Format_Alpha8));
    painter.save();
    painter.setOpacity(0.55);
    painter.drawImage(at, grey);
    painter.restore();
}

QColor fallbackFace(bool on, bool enabled)
{
    if (!enabled)
        return on ? QColor(90, 96, 90) : QColor(58, 58, 62);
    return on ? QColor(60, 200, 90) : QColor(40, 44, 56);
}

QColor fallbackText(bool enabled)
{
    return enabled ? QColor(235, 235, 235) : QColor(130, 130, 130);
}

} // namespace NS_Widgets
