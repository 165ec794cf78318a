// Where QSettings keep their files, and the organisation domain of the editor's settings.
#pragma once

// The organisation every library of the editor passes to QSettings.
inline constexpr char kZt4rSettingsOrganization[] = "zt4r-editor";

// When ZT4R_SETTINGS_DIR is set, QSettings of every organisation keep their files below it, in
// native and INI format alike: user scope in the directory itself, system scope in its
// "system" folder (so that both stay writable and apart). Call it before the first QSettings.
void zt4rApplySettingsLocation();
