/*
 * Lists the files of a folder tree and opens help documents through the desktop.
 * ShowHelpDocumentation builds the document's path from the folder moduleLocation reports and
 * hands it to LaunchHelpSystem. Only when that fails does it look whether the file exists, to
 * choose between the two warnings.
 */
#include "FileUtilities.h"

#include "UserDialogs.h"

#include "win/module.h"
#include "win/olestr.h"
#include "win/shellapi.h"

#include <QFileInfo>
#include <QWidget>

#include <vector>

namespace NS_Utilities {

namespace {

void listDirectory(QDir& dir, QStringList& out, bool recursive)
{
    // Leaving out symbolic links also keeps the recursion from running in circles through a link
    // to a folder above.
    dir.setFilter(QDir::Dirs | QDir::Files | QDir::NoSymLinks);
    const QString absolute = QDir::cleanPath(dir.absolutePath());
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo& entry : entries)
        if (!entry.isDir())
            out.append(QDir::cleanPath(entry.absoluteFilePath()));
    if (!recursive)
        return;
    for (const QFileInfo& entry : entries) {
        if (!entry.isDir())
            continue;
        // "." and ".." resolve to the folder itself and its parent, which are not longer.
        const QString path = QDir::cleanPath(entry.absoluteFilePath());
        // For "/a/b", the entry ".." gives the shorter "/a" and is passed over, while "/a/b/c" is
        // entered.
        if (path.size() <= absolute.size() || path == absolute)
            continue;
        // Sub-folders are listed by name without regard to case, whereas the top folder keeps the
        // caller's sorting. The filter given here is replaced as soon as listDirectory starts.
        QDir sub(path + QLatin1Char('/'), QString(), QDir::Name | QDir::IgnoreCase,
                 QDir::AllEntries);
        listDirectory(sub, out, true);
    }
}

} // namespace

void enumDirectory(QDir& dir, QStringList& out, bool recursive)
{
    listDirectory(dir, out, recursive);
}

QString moduleLocation(HINSTANCE module)
{
    std::vector<OLECHAR> path(4096);
    const DWORD length = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
    // A length of 0 means the call failed, and the result is then a null string.
    return length ? qStringFromOle(path.data()) : QString();
}

void ShowHelpDocumentation(const QString& caption, QWidget* parent, const QString& file,
                           HINSTANCE module)
{
    const QFileInfo document(QFileInfo(moduleLocation(module)).dir().filePath(file));
    if (LaunchHelpSystem(document.filePath(), parent))
        return;
    // The document is there, but the desktop has no program for its kind of file.
    if (document.isFile()) {
        // Both values go into one arg call, so a "%1" inside the path is not taken for a place to
        // fill.
        showWarning(nullptr, caption,
                    QStringLiteral("No program on this computer opens %1 files.\n\n"
                                   "The help document is \"%2\".\n")
                        .arg(document.suffix().toUpper(), document.filePath()));
        return;
    }
    showWarning(nullptr, caption,
                QStringLiteral("Failed to load \"%1\" help document.\n\n"
                               "Please try re-installing the package.\n")
                    .arg(document.filePath()));
}

bool LaunchHelpSystem(const QString& path, QWidget* owner)
{
    QString shellPath = path;
    shellPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The owner's window, as the desktop shims name windows.
    HWND window = owner ? reinterpret_cast<HWND>(owner->window()) : nullptr;
    const HINSTANCE result = ShellExecuteW(window, oleLiteral(u"open"), oleFromQString(shellPath),
                                           nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success by a value above 32; the handle it returns is no real module.
    return reinterpret_cast<intptr_t>(result) > 32;
}

} // namespace NS_Utilities
