// The editor host's command line.
#pragma once

#include <QString>
#include <QStringList>

struct HostOptions {
    QString registerPath; // --regsvr: register the component file and end
    QString unregisterPath; // --unregsvr: unregister it and end
    QString componentPath; // --component: load this file instead of the registered one
    QString settingsDir; // --settings-dir: where the settings are kept
    QString registryFile; // --registry: the registry file
    int quitAfterMs = -1; // --quit-after: end on its own after this long
    bool virtualConsole = false; // --virtual-console: offer the virtual console and use it
    int virtualConsoleChannels = 48; // --virtual-console-frame: its frame, 48 or 32 channels
    QString virtualConsoleCommands; // --virtual-console-commands: what a user does at it
    QString midiIn; // --midi-in: the console link's input port, by name
    QString midiOut; // --midi-out: its output port, by name
    bool helpRequested = false; // -h, --help or --help-all: the help is all there is to do
    QString screenshotDir; // --screenshots: save pictures of the screen there, then end

    // Parses arguments (the program's name first); false with a message in error otherwise,
    // which is the help text when the help was asked for.
    bool parse(const QStringList& arguments, QString* error);
    // Points the settings and the registry where the options say, before either is used.
    void applyLocations() const;
    // Whether the component's settings can be written where they are kept now; false with the
    // folder and the reason in error otherwise.
    static bool settingsWritable(QString* error);
};
