// The screenshots of the window tests: scale tag, not-blank count, lettering and checked save.
#include "Screenshots.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace zt4r::test {

QString scaleTag(qreal ratio)
{
    // The bound itself counts as "1x": a ratio of exactly 1.5 gives "1x", while 1.75 and 3.0 both
    // give "2x".
    return ratio > 1.5 ? QStringLiteral("2x") : QStringLiteral("1x");
}

QString scaleTag()
{
    return scaleTag(qGuiApp->devicePixelRatio());
}

QSize devicePixels(QSize size, qreal ratio)
{
    // Each side is rounded on its own, halves up: 101 x 51 at a ratio of 1.5 is 151.5 x 76.5 and
    // gives 152 x 77.
    return QSize(qRound(size.width() * ratio), qRound(size.height() * ratio));
}

int distinctColours(const QImage& image, int step)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

bool holdsLettering(const QImage& grab, const QRect& box, qreal ratio)
{
    // Clipped to the grab, so that no pixel outside it is read. A box wholly outside leaves an
    // empty rectangle: neither loop below runs and the answer is false.
    const QRect pixels = QRect(QPoint(qRound(box.left() * ratio), qRound(box.top() * ratio)),
        QSize(qRound(box.width() * ratio), qRound(box.height() * ratio)))
                             .intersected(grab.rect());
    int darkest = 255;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            darkest = std::min(darkest, qGray(grab.pixel(x, y)));
    int bright = 0;
    // With a darkest grey of 20 a pixel counts from 81 up. With a darkest of 195 or more none can
    // count, as 255 is the brightest grey.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            bright += qGray(grab.pixel(x, y)) > darkest + 60 ? 1 : 0;
    return bright >= 3;
}

void saveScreenshot(const QImage& image, const QString& dir, const QString& fileName)
{
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + fileName;
    EXPECT_TRUE(image.save(file)) << file.toStdString();
}

void shootChecked(
    QWidget& widget, const QString& dir, const QString& prefix, const QString& state, QSize size)
{
    const QPixmap grab = widget.grab();
    const qreal ratio = grab.devicePixelRatio();
    // The pixmap's size is in device pixels, hence the conversion. A failed EXPECT does not end
    // the function, so the picture is still saved and can be looked at.
    EXPECT_EQ(grab.size(), devicePixels(size, ratio)) << state.toStdString();
    const QImage image = grab.toImage();
    EXPECT_GT(distinctColours(image, 3), 8) << state.toStdString();
    saveScreenshot(image, dir, QStringLiteral("%1_%2_%3.png").arg(prefix, state, scaleTag(ratio)));
}

} // namespace zt4r::test
