// The editor host's main window: the place where the component's property page will sit, and
// the host's menus.
#pragma once

#include <QMainWindow>

class HostMainWindow : public QMainWindow {
    Q_OBJECT
public:
    HostMainWindow();

    // The widget that holds the component's property page.
    QWidget* pageContainer() const { return m_pageContainer; }
    // Keeps the window's size and place in the settings for the next run.
    void storePlace() const;
    // Where the window opens the first time on a screen's available area: most of it, and at
    // least the whole page (whole, the window's content with its bars) where there is room
    // for it, centred; frame is what the title bar and the edges add.
    static QRect firstPlace(const QRect& room, const QSize& frame, const QSize& whole);

signals:
    // The user closed the window or chose Quit: the host ends the component before it quits.
    void closeRequested();
    // The user asked to choose the console's MIDI ports.
    void consolePortsRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The size and place of the last run; else the first place, the whole page where the
    // screen has room for it (else the page's workspace scrolls).
    void placeOnScreen();

    QWidget* m_pageContainer;
    bool m_placed = false;
};
