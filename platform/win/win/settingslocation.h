// Where QSettings keep their files, the organisation domain of the editor's settings, and the
// settings object every part of the editor opens its settings through.
#pragma once

#include <QSettings>
#include <QString>

// The organisation every library of the editor passes to QSettings.
inline constexpr char kZt4rSettingsOrganization[] = "zt4r-editor";

// No settings file of the editor is larger; its settings hold a few kilobytes.
inline constexpr qint64 kLargestSettingsFile = 1024 * 1024;

// When ZT4R_SETTINGS_DIR is set, QSettings of every organisation keep their files below it, in
// native and INI format alike: user scope in the directory itself, system scope in its
// "system" folder (so that both stay writable and apart). Call it before the first QSettings.
void zt4rApplySettingsLocation();

// The file Qt keeps the native-format settings of an organisation's application in, in scope.
// Their files are not opened (as long as Qt names them as it does now).
QString zt4rSettingsFile(
    QSettings::Scope scope, const QString& organisation, const QString& application);

// The settings of one application of the editor, in the one file zt4rSettingsFile names (the
// organisation's and the system's files are no fallbacks). The file is looked at before Qt opens
// it: anything but a regular file of at most kLargestSettingsFile bytes is refused, with a
// warning that names it and says why, once a run. The settings then start empty and live in a
// stand-in file of the run's own, so that what the user has in the refused file is never
// overwritten; the changes of the run last until it ends.
class Zt4rSettings : public QSettings {
public:
    Zt4rSettings(const QString& organisation, const QString& application,
        Scope scope = QSettings::UserScope);
};
