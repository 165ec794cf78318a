/*
 * Takes two pictures of the primary screen in a chain of single-shot timers, so the event loop can
 * paint between the steps. The first timer reports the widget regions, saves the window picture
 * and opens the menu; the second saves the menu picture and closes it. A page without the menu
 * ends the chain early, and done is called there as well.
 */
#include "HostScreenshots.h"

#include "HostLog.h"

#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {

// The editor shows its windows and menus within this time of the page's activation.
constexpr int kSettleMs = 1500;
constexpr int kMenuSettleMs = 700;

void grabScreen(const QString& path)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window 0 means the whole screen. Without a screen the pixmap stays null, and the report
    // reads 0x0 and "not saved".
    const QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
    HostLog::report(QStringLiteral("screenshot %1 %2x%3: %4")
                        .arg(path)
                        .arg(picture.width())
                        .arg(picture.height())
                        .arg(picture.save(path, "PNG") ? QStringLiteral("saved")
                                                       : QStringLiteral("not saved")));
}

void reportRegion(const char* name, const QWidget* widget)
{
    if (!widget)
        return;
    // Global coordinates, because the picture shows the screen and not the window: a bar of 800 by
    // 20 at 100, 50 is reported as "100 50 800 20".
    const QRect r(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    HostLog::report(QStringLiteral("screenshot region %1 %2 %3 %4 %5")
                        .arg(QLatin1String(name))
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height()));
}

// The page's menu bar: the one inside the page, not the host's own.
QMenuBar* pageMenuBar(QMainWindow* window)
{
    // The search is recursive and finds the host's own bar too, hence the comparison.
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (bar != window->menuBar())
            return bar;
    return nullptr;
}

} // namespace

void takeHostScreenshots(QMainWindow* window, const QString& folder, std::function<void()> done)
{
    QDir().mkpath(folder);
    // The window is the timer's context: if it is destroyed first, the step is dropped and done is
    // not called.
    QTimer::singleShot(kSettleMs, window, [=] {
        QMenuBar* page = pageMenuBar(window);
        reportRegion("host-menu", window->menuBar());
        reportRegion("page-menu", page);
        reportRegion("workspace", window->findChild<QMdiArea*>());
        grabScreen(QDir(folder).filePath(QStringLiteral("host_window.png")));
        QAction* windows = nullptr;
        if (page)
            for (QAction* action : page->actions())
                if (action->text() == QLatin1String("&Windows"))
                    windows = action;
        if (!windows) {
            HostLog::report(QStringLiteral("screenshot: the page has no \"&Windows\" menu"));
            done();
            return;
        }
        // Making the action active pops its menu up; the picture waits for the next timer so that
        // the menu is painted.
        page->setActiveAction(windows);
        QTimer::singleShot(kMenuSettleMs, window, [=] {
            reportRegion("windows-menu", windows->menu());
            grabScreen(QDir(folder).filePath(QStringLiteral("windows_menu.png")));
            // Closed before done, so the caller does not go on with an open popup.
            windows->menu()->close();
            done();
        });
    });
}
