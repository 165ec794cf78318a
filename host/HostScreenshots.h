// Screenshots of the whole screen for review: the host window with the page, then with the
// page's "&Windows" menu open. The regions of the host's menu bar, the page's menu bar and the
// workspace are reported, so that a test can look at them in the pictures.
#pragma once

#include <QString>

#include <functional>

class QMainWindow;

// Takes the pictures into folder (host_window.png, windows_menu.png) once the page has had
// time to show, then calls done.
void takeHostScreenshots(QMainWindow* window, const QString& folder, std::function<void()> done);
