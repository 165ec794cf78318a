// The component's restart for new console ports.
#include "HostRestart.h"

#include "EditorHost.h"
#include "HostSession.h"

void restartForConsolePorts(EditorHost& host, HostSession& session, QWidget* pageContainer,
    const ConsolePortChoice& ports, std::function<bool()> mayStart,
    std::function<void(bool ok, const QString& error)> done)
{
    const bool changed = session.isDirty();
    const QByteArray carried = session.capture();
    QString storeError;
    if (!ports.store(&storeError)) {
        // Nothing changes when the choice cannot be kept: the editor goes on with its ports.
        done(false, storeError);
        return;
    }
    // The carried session names the ports it was saved with; the new choice holds over them.
    host.setRunConsolePorts(ports);
    host.shutDown();
    host.whenDisposed([&host, &session, pageContainer, carried, changed,
                          mayStart = std::move(mayStart), done = std::move(done)](bool disposed) {
        if (!disposed) {
            done(false, QStringLiteral("the editor did not end in time for the new ports"));
            return;
        }
        if (mayStart && !mayStart())
            return;
        QString error;
        if (!host.start(&error) || !host.showPage(pageContainer, &error)) {
            done(false, error);
            return;
        }
        if (!carried.isEmpty() && !session.restore(carried, changed)) {
            done(false, QStringLiteral("the session could not be given back to the editor"));
            return;
        }
        done(true, QString());
    });
}
