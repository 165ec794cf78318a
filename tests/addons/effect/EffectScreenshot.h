// The screenshots of the effect editor and its reverb windows: saved as
// build/screenshots/effect_<state>_<scale>.png after checking their size and that they are not
// blank. Header-only; for GUI tests that define ZT4R_SCREENSHOT_DIR.
#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

namespace zt4r::test {

inline void shootEffect(QWidget& widget, const QString& state, QSize size)
{
    const QPixmap grab = widget.grab();
    const qreal ratio = grab.devicePixelRatio();
    EXPECT_EQ(grab.size(), QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)))
        << state.toStdString();
    const QImage image = grab.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << state.toStdString();
    QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
    const QString file = QStringLiteral(ZT4R_SCREENSHOT_DIR "/effect_%1_%2.png")
                             .arg(state, ratio > 1.5 ? QStringLiteral("2x") : QStringLiteral("1x"));
    EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace zt4r::test
