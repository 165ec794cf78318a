// Directory listing, module paths and help documents opened with the desktop.
#pragma once

#include "win/wintypes.h"

#include <QDir>
#include <QString>
#include <QStringList>

class QWidget;

namespace NS_Utilities {

// Appends the absolute path of every file of dir to out; with recursive, of every file below
// it too (the files of a folder before those of its sub-folders). Sets dir's filter to folders
// and files without symbolic links.
void enumDirectory(QDir& dir, QStringList& out, bool recursive);

// The full path of a loaded module; a null module means the program's executable.
QString moduleLocation(HINSTANCE module);

// Opens the help document file lying beside module; warns under caption when it cannot.
void ShowHelpDocumentation(const QString& caption, QWidget* parent, const QString& file,
                           HINSTANCE module);

// Opens path with the program the desktop associates with it; true when that worked.
bool LaunchHelpSystem(const QString& path, QWidget* owner);

} // namespace NS_Utilities
