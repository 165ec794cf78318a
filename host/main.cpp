// zt4r_host: the editor host application. It registers the component (--regsvr, --unregsvr)
// or loads it, runs it in its main window and ends it in the system's order.
#include "ComponentLibrary.h"
#include "ConsolePortChoice.h"
#include "ConsolePortsDialog.h"
#include "EditorHost.h"
#include "HostLog.h"
#include "HostMainWindow.h"
#include "HostOptions.h"
#include "HostRestart.h"
#include "HostScreenshots.h"
#include "HostSession.h"
#include "HostVirtualConsole.h"
#include "StartPaintWatch.h"

#include "qtoptserver/CAppServer.h"
#include "win/settingslocation.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

int registration(const HostOptions& options)
{
    const bool registering = !options.registerPath.isEmpty();
    ComponentLibrary library;
    QString error;
    if (!library.load(registering ? options.registerPath : options.unregisterPath, &error)) {
        HostLog::report(error);
        return 1;
    }
    const HRESULT result = registering ? library.registerServer() : library.unregisterServer();
    HostLog::report(QStringLiteral("%1 %2: %3")
                        .arg(registering ? QStringLiteral("DllRegisterServer")
                                         : QStringLiteral("DllUnregisterServer"),
                            library.path(), HostLog::resultText(result)));
    return result == S_OK ? 0 : 1;
}

// The console link's ports for this run: those named on the command line are stored as the
// user's choice; the virtual console's are handed to the component for this run alone and never
// stored. False with a message when a named port is not there.
bool chooseConsolePorts(const HostOptions& options, EditorHost& host, QString* error)
{
    if (!options.midiIn.isEmpty() || !options.midiOut.isEmpty()) {
        ConsolePortChoice choice = ConsolePortChoice::stored();
        for (bool output : { false, true }) {
            const QString& name = output ? options.midiOut : options.midiIn;
            if (name.isEmpty())
                continue;
            QUuid id;
            for (const HostMIDIPort& port : host.midi().ports(output))
                if (port.name == name && id.isNull())
                    id = port.id;
            if (id.isNull()) {
                *error
                    = QStringLiteral("there is no MIDI %1 port named \"%2\"")
                          .arg(output ? QStringLiteral("output") : QStringLiteral("input"), name);
                return false;
            }
            (output ? choice.output : choice.input) = id;
        }
        if (!choice.store(error))
            return false;
    } else if (options.virtualConsole) {
        host.setRunConsolePorts(
            ConsolePortChoice { HostMIDIPorts::portId(HostVirtualConsole::kPortName, false),
                HostMIDIPorts::portId(HostVirtualConsole::kPortName, true) });
    }
    return true;
}

// The windows a start shows: the host's own and the editor windows in its workspace.
QList<const QWidget*> startWindows(const QMainWindow& window)
{
    QList<const QWidget*> windows { &window };
    if (const QMdiArea* workspace = window.findChild<QMdiArea*>())
        for (const QMdiSubWindow* editor : workspace->subWindowList())
            if (editor->isVisible())
                windows.append(editor);
    return windows;
}

// Runs the component until the window is closed or the time given on the command line ends.
int run(int& argc, char** argv, const HostOptions& options, ComponentLibrary& library)
{
    GUID clsid = kComponentClassId;
    QString path = options.componentPath;
    QString error;
    if (path.isEmpty() && !ComponentLibrary::findRegistered(&clsid, &path, &error)) {
        HostLog::report(error);
        return 1;
    }
    if (!library.load(path, &error)) {
        HostLog::report(error);
        return 1;
    }

    QApplication app(argc, argv);
    CAppServer* server = CAppServer::Instance();
    int status = 0;
    {
        HostMainWindow window;
        // Declared before the host, so that its ports outlast the component's connections.
        std::unique_ptr<HostVirtualConsole> virtualConsole;
        if (options.virtualConsole)
            virtualConsole = std::make_unique<HostVirtualConsole>(
                options.virtualConsoleChannels == 32 ? zt4r::consolesim::ConsoleFrame::Channels32
                                                     : zt4r::consolesim::ConsoleFrame::Channels48,
                options.virtualConsoleCommands);
        EditorHost host(library, clsid);
        host.midi().checkPorts();
        host.midi().startWatching();
        if (!chooseConsolePorts(options, host, &error)) {
            HostLog::report(error);
            status = 1;
        } else if (!host.start(&error)) {
            HostLog::report(error);
            status = 1;
        } else {
            if (FAILED(host.initialiseResult()))
                status = 1;
            bool finishing = false;
            auto finish = [&] {
                if (finishing)
                    return;
                finishing = true;
                window.storePlace();
                host.shutDown();
                // exit, not quit: the window refuses to close while the component runs.
                host.whenDisposed([](bool) { QCoreApplication::exit(0); });
            };
            // The session stream carried across a restart; a changed session or library file
            // is not dropped without a word when the user closes the window.
            HostSession session([&host] { return host.session(); });
            // The component reads the console's ports when it starts, so a new choice
            // restarts it; the session travels across, windows and changes included.
            auto chooseConsole = [&] {
                ConsolePortsDialog dialog(host.midi().ports(false), host.midi().ports(true),
                    host.consolePorts(), &window);
                if (dialog.exec() != QDialog::Accepted || finishing
                    || dialog.choice() == host.consolePorts())
                    return;
                restartForConsolePorts(host, session, window.pageContainer(), dialog.choice(),
                    [&] { return !finishing; },
                    [&](bool ok, const QString& restartError) {
                        if (ok)
                            return;
                        HostLog::report(restartError);
                        QMessageBox::warning(&window, QObject::tr("Console ports"),
                            QObject::tr("The editor could not start again with the new "
                                        "console ports: %1.")
                                .arg(restartError));
                    });
            };
            // The session's files and the synchronisation are the editor's own menus (File and
            // Synchronization), so the host adds no menu of its own.
            QObject::connect(&window, &HostMainWindow::closeRequested, &app, [&] {
                if (finishing || session.maySessionEnd(&window))
                    finish();
            });
            QObject::connect(&window, &HostMainWindow::consolePortsRequested, &app, chooseConsole);
            // The time of an ending on its own counts from when the user sees the editor.
            StartPaintWatch started([&window] { return startWindows(window); }, [&] {
                HostLog::report(QStringLiteral("start windows painted: %1 editor window(s)")
                                    .arg(startWindows(window).size() - 1));
                if (options.quitAfterMs >= 0)
                    QTimer::singleShot(options.quitAfterMs, Qt::PreciseTimer, &app, finish);
            });
            window.show();
            if (!host.showPage(window.pageContainer(), &error))
                HostLog::report(error);
            if (!options.screenshotDir.isEmpty())
                takeHostScreenshots(&window, options.screenshotDir, finish);
            app.exec();
        }
        host.shutDown();
        if (const ULONG held = host.referencesHeld()) {
            HostLog::report(
                QStringLiteral("the component still holds %1 reference(s) of the host").arg(held));
            status = 1;
        }
        if (virtualConsole)
            HostLog::report(virtualConsole->summary());
    }
    server->release();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    HostOptions options;
    QString error;
    if (!options.parse(arguments, &error)) {
        if (!options.helpRequested) {
            HostLog::report(error);
            return 2;
        }
        std::fputs(error.toLocal8Bit().constData(), stdout);
        return 0;
    }
    options.applyLocations();
    zt4rApplySettingsLocation();
    if (!options.registerPath.isEmpty() || !options.unregisterPath.isEmpty())
        return registration(options);
    // Nothing the user chooses may be silently lost.
    if (!HostOptions::settingsWritable(&error)) {
        HostLog::report(error);
        return 1;
    }

    // The component's file stays loaded past the application object: the routines it gave
    // the application run when that goes.
    ComponentLibrary library;
    int status = run(argc, argv, options, library);
    if (library.isLoaded()) {
        const HRESULT unload = library.canUnloadNow();
        HostLog::report(QStringLiteral("component released, DllCanUnloadNow: %1")
                            .arg(HostLog::resultText(unload)));
        if (unload != S_OK)
            status = 1;
    }
    return status;
}
