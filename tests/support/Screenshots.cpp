// The screenshots of the window tests: scale tag, not-blank count and checked save.
#include "Screenshots.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

namespace zt4r::test {

QString scaleTag(qreal ratio)
{
    return ratio > 1.5 ? QStringLiteral("2x") : QStringLiteral("1x");
}

QString scaleTag()
{
    return scaleTag(qGuiApp->devicePixelRatio());
}

QSize devicePixels(QSize size, qreal ratio)
{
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
    EXPECT_EQ(grab.size(), devicePixels(size, ratio)) << state.toStdString();
    const QImage image = grab.toImage();
    EXPECT_GT(distinctColours(image, 3), 8) << state.toStdString();
    saveScreenshot(image, dir, QStringLiteral("%1_%2_%3.png").arg(prefix, state, scaleTag(ratio)));
}

} // namespace zt4r::test
