// Waits in the event loop for the end of a component's disposal: every object of the component
// gives back its reference on the application server as its very last step.
#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class DisposalWatch : public QObject {
public:
    explicit DisposalWatch(int timeoutMs);
    ~DisposalWatch() override;

    // The references the application server holds while no component exists.
    void setBaseline(int references) { m_baseline = references; }
    // On the GUI thread, after the last release of a component: done(true) runs on a later turn
    // of the event loop once the server holds no more than the baseline, done(false) when that
    // has not happened within the time-out.
    void whenDone(std::function<void(bool disposed)> done);

private:
    void check();
    void finish(bool disposed);

    int m_baseline = 0;
    int m_timeoutMs;
    QList<std::function<void(bool)>> m_waiting;
    QTimer m_timeout;
};
