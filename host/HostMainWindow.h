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

signals:
    // The user closed the window: the host ends the component before it quits.
    void closeRequested();
    // The user asked to choose the console's MIDI ports.
    void consolePortsRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The whole page where the screen has room for it; else the room the screen has (the
    // page's workspace then scrolls), inside the screen's available area.
    void fitToScreen();

    QWidget* m_pageContainer;
    bool m_fitted = false;
};
