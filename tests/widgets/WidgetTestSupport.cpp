/*
 * Synthetic input events are sent straight to a widget and report back whether it was taken, and
 * test strips give each state a colour that comes from its position.
 */
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

bool keyAccepted(QWidget* widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // Cleared so that a true result means a handler accepted it. An ignored key goes on to the
    // parent widget, which may also accept it.
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

bool wheelAccepted(QWidget* widget, int steps, QPoint at)
{
    // One notch is 120 units of angle, so steps of -1 sends -120.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

QPixmap makeStrip(int w, int h, int n, int categories)
{
    QPixmap strip(w * categories, h * n);
    strip.fill(Qt::black);
    QPainter painter(&strip);
    for (int c = 0; c < categories; ++c) {
        for (int i = 0; i < n; ++i) {
            painter.fillRect(c * w, i * h, w, h,
                QColor::fromHsv(
                    (i * 360 / std::max(1, n) + c * 17) % 360, 200, 100 + (i * 37) % 150));
        }
    }
    return strip;
}
