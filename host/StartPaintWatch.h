// Tells once when a start is over for the user: the GUI thread goes idle with the windows of
// the start on the screen.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QWidget>

#include <functional>

class StartPaintWatch : public QObject {
public:
    // windows gives, at each idle moment, the widgets that must be on the screen; done runs
    // once, at the first idle moment at which each of them has been painted or is hidden
    // behind others.
    StartPaintWatch(std::function<QList<const QWidget*>()> windows, std::function<void()> done);
    ~StartPaintWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();
    void stop();

    std::function<QList<const QWidget*>()> m_windows;
    std::function<void()> m_done;
    QSet<const QObject*> m_painted;
    QMetaObject::Connection m_idle;
    bool m_watching = true;
};
