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

private:
    QWidget* m_pageContainer;
};
