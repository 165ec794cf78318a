/*
 * Turns the command line into the host's options and checks that the settings can be stored.
 * parse() comes first, since applyLocations() reads the fields it fills and passes the chosen
 * settings folder and registry file on as environment variables. settingsWritable() uses none of
 * the fields: it asks for the settings file's path and tries out its folder. Failures come back as
 * false with a text for the user, and so does a request for help, which helpRequested tells apart.
 */
#include "HostOptions.h"

#include "win/settingslocation.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

// error must point to a string, as it is written without a test. The fields are filled while later
// checks are still to come, so after false they may hold part of the new values and should not be
// used.
bool HostOptions::parse(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("ZT4R editor host"));
    parser.addHelpOption();
    // These objects are also the keys by which isSet() and value() are asked further down. An
    // option missing from the addOptions list below would be rejected as unknown.
    const QCommandLineOption regsvr(QStringLiteral("regsvr"),
        QStringLiteral("Register the component file and end."), QStringLiteral("file"));
    const QCommandLineOption unregsvr(QStringLiteral("unregsvr"),
        QStringLiteral("Unregister the component file and end."), QStringLiteral("file"));
    const QCommandLineOption component(QStringLiteral("component"),
        QStringLiteral("Load this component file instead of the registered one."),
        QStringLiteral("file"));
    const QCommandLineOption settings(QStringLiteral("settings-dir"),
        QStringLiteral("Keep the settings in this folder."), QStringLiteral("dir"));
    const QCommandLineOption registry(QStringLiteral("registry"),
        QStringLiteral("Keep the registry in this file."), QStringLiteral("file"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
        QStringLiteral("End on its own this many milliseconds after the windows of the start "
                       "are painted."),
        QStringLiteral("ms"));
    const QCommandLineOption virtualConsoleOption(QStringLiteral("virtual-console"),
        QStringLiteral("Offer a virtual console among the MIDI ports and link the editor to it."));
    const QCommandLineOption frameOption(QStringLiteral("virtual-console-frame"),
        QStringLiteral("Start the virtual console as the frame of 48 (the default) or 32 "
                       "channels; implies --virtual-console."),
        QStringLiteral("channels"));
    const QCommandLineOption commandsOption(QStringLiteral("virtual-console-commands"),
        QStringLiteral("Perform the lines of this file or named pipe at the virtual console, as "
                       "a user at its surface would (README); implies --virtual-console."),
        QStringLiteral("file"));
    const QCommandLineOption midiInOption(QStringLiteral("midi-in"),
        QStringLiteral("Receive the console's messages at the MIDI input port of this name."),
        QStringLiteral("port"));
    const QCommandLineOption midiOutOption(QStringLiteral("midi-out"),
        QStringLiteral("Send to the console through the MIDI output port of this name."),
        QStringLiteral("port"));
    const QCommandLineOption screenshots(QStringLiteral("screenshots"),
        QStringLiteral("Save pictures of the screen with the editor into this folder, then end."),
        QStringLiteral("dir"));
    parser.addOptions(
        { regsvr, unregsvr, component, settings, registry, quitAfter, virtualConsoleOption,
            frameOption, commandsOption, midiInOption, midiOutOption, screenshots });
    // parse() only reports, whereas QCommandLineParser::process() would print and end the program
    // itself and needs the application object. The first argument is taken as the program's name
    // and not as an option.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // The host takes no options of Qt's own, so --help-all has nothing more to show.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // Help is looked at before the other checks, so "--help extra" shows the help and not the
        // complaint about "extra". An unknown option beside --help has already failed above.
        helpRequested = true;
        *error = parser.helpText();
        // Asked before the application object exists, the parser has no program name of its own.
        if (!arguments.isEmpty())
            error->replace(
                QStringLiteral("<executable_name>"), QFileInfo(arguments.first()).fileName());
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error
            = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    // None of the options declares a default, so one that was not given yields an empty string.
    // Empty therefore means "not asked for" in these fields, and an option given with an empty
    // value counts the same.
    registerPath = parser.value(regsvr);
    unregisterPath = parser.value(unregsvr);
    componentPath = parser.value(component);
    settingsDir = parser.value(settings);
    registryFile = parser.value(registry);
    // "--virtual-console-frame 32" alone is enough to switch the console on; the frame's value is
    // checked just below.
    virtualConsole = parser.isSet(virtualConsoleOption) || parser.isSet(frameOption)
        || parser.isSet(commandsOption);
    if (parser.isSet(frameOption)) {
        const QString frame = parser.value(frameOption);
        // Compared as text, so "048" is refused although it would convert to 48. Past this test
        // toInt() cannot fail. Without the option virtualConsoleChannels keeps the value it had.
        if (frame != QLatin1String("48") && frame != QLatin1String("32")) {
            *error
                = QStringLiteral("--virtual-console-frame takes 48 or 32, not \"%1\"").arg(frame);
            return false;
        }
        virtualConsoleChannels = frame.toInt();
    }
    virtualConsoleCommands = parser.value(commandsOption);
    midiIn = parser.value(midiInOption);
    midiOut = parser.value(midiOutOption);
    screenshotDir = parser.value(screenshots);
    // Asked with isSet() because an empty value has to be an error here, while a missing option
    // leaves quitAfterMs alone.
    if (parser.isSet(quitAfter)) {
        bool ok = false;
        quitAfterMs = parser.value(quitAfter).toInt(&ok);
        // "0" and "1500" pass. "5s" and "3000000000" do not convert to an int, and "-5" converts
        // but is negative.
        if (!ok || quitAfterMs < 0) {
            *error = QStringLiteral("--quit-after needs a number of milliseconds");
            return false;
        }
    }
    // Checked by value, so the two clash only when both name a file.
    if (!registerPath.isEmpty() && !unregisterPath.isEmpty()) {
        *error = QStringLiteral("--regsvr and --unregsvr exclude each other");
        return false;
    }
    return true;
}

// The variables hold for the whole process, so this has to run before the code that reads them. A
// field left empty keeps a variable already set in the environment, which means an option
// overrides the variable of the same purpose.
void HostOptions::applyLocations() const
{
    if (!settingsDir.isEmpty())
        qputenv("ZT4R_SETTINGS_DIR", settingsDir.toLocal8Bit());
    if (!registryFile.isEmpty())
        qputenv("ZT4R_REGISTRY", registryFile.toLocal8Bit());
}

// Tries the folder, then an existing file, then the making of a new file, and keeps the first
// reason found. error is written only on failure.
bool HostOptions::settingsWritable(QString* error)
{
    // The same organization and product names as the main window uses for its settings; with
    // others the check would speak of a different file.
    const QString file = zt4rSettingsFile(QSettings::UserScope,
        QLatin1String(kZt4rSettingsOrganization), QStringLiteral("zt4r"));
    const QString folder = QFileInfo(file).absolutePath();
    QString reason;
    // mkpath() also succeeds for a folder that exists. A missing one is made with its parents and
    // stays, even if a later test fails.
    if (!QDir().mkpath(folder))
        reason = QStringLiteral("the folder cannot be made");
    else if (QFileInfo::exists(file) && !QFileInfo(file).isWritable())
        reason = QStringLiteral("%1 is read-only").arg(file);
    else {
        // A writable file does not show that its folder accepts new ones, so one is really
        // created. The X's are replaced to make an unused name, and the file is removed when probe
        // goes out of scope.
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-probe-XXXXXX")));
        if (!probe.open())
            reason = probe.errorString();
    }
    if (reason.isEmpty())
        return true;
    *error = QStringLiteral("the settings cannot be kept in %1 (%2); choose a writable folder "
                            "with --settings-dir")
                 .arg(folder, reason);
    return false;
}
