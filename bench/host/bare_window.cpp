// The yardstick of the host's start-up benchmark: a Qt Widgets program that opens one window
// and quits as soon as its event loop runs.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    window.show();
    return app.exec();
}
