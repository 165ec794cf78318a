// The yardstick of the host's start-up benchmark: a Qt Widgets program that opens one window
// with a line of text, tells when it is painted as the host tells it of its start windows, and
// quits.
#include "StartPaintWatch.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("A bare window that paints its text"));
    window.resize(640, 480);
    StartPaintWatch started([&window] { return QList<const QWidget*> { &window }; }, [] {
        std::fputs("start windows painted\n", stderr);
        std::fflush(stderr);
        QCoreApplication::quit();
    });
    window.show();
    return app.exec();
}
