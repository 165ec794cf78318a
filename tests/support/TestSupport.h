// Helpers shared by the tests: event-loop waits, a paint counter, the warnings logged and the
// per-process temporary directory.
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace zt4r::test {

// Runs the GUI thread's event loop until pred() is true or timeoutMs has passed;
// returns pred()'s last answer.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Runs the event loop for ms milliseconds, delivering posted events.
void processEventsFor(int ms);

// Runs body and, should it not return within boundMs, ends the test program with a message
// naming what, rather than leaving the whole run hanging (threads waiting for each other).
void returnsWithin(const char* what, int boundMs, const std::function<void()>& body);

// The temporary directory of this test process (settings and registry live below it).
QString tempRoot();

// Collects the warnings (and worse) logged on any thread while it lives; one at a time.
class WarningLog {
public:
    WarningLog();
    ~WarningLog();
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;
    QStringList lines() const;
    // The lines that contain text.
    QStringList linesWith(const QString& text) const;
};

// Counts the paint events of the object it watches.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace zt4r::test
