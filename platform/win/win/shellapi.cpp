/*
 * Resolves the file named in a shell call to an absolute local path, then hands it to the desktop
 * or to the hook a test has set. Each outcome goes back to the caller as a small number inside a
 * HINSTANCE. The hook is shared between threads, so setting and fetching it take the same mutex.
 */
#include "win/shellapi.h"

#include "win/olestr.h"
#include "win/platformlog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QUrl>

namespace {

QMutex s_hookLock;
std::function<bool(const TShellExecuteCall&)> s_openHook;

HINSTANCE shellResult(intptr_t code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

} // namespace

HINSTANCE ShellExecuteW(HWND owner, LPCOLESTR verb, LPCOLESTR file, LPCOLESTR parameters,
                        LPCOLESTR directory, int show)
{
    TShellExecuteCall call{owner,
                           qStringFromOle(verb),
                           qStringFromOle(file),
                           QString(),
                           qStringFromOle(parameters),
                           qStringFromOle(directory),
                           show};
    // An empty verb counts as "open". Case is ignored, so "OPEN" passes while "print" ends here
    // with 31.
    if (!call.verb.isEmpty() && call.verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return shellResult(SE_ERR_NOASSOC);
    QString path = call.file;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return shellResult(SE_ERR_FNF);
    QString base = call.directory;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // QDir leaves an absolute path as it is, so base only matters for a relative one.
    const QFileInfo info(QDir(base.isEmpty() ? QDir::currentPath() : base), path);
    if (!info.exists())
        return shellResult(SE_ERR_FNF);
    call.localPath = info.absoluteFilePath();

    // The hook is copied under the lock and called after it is released, so a hook that sets
    // another hook does not deadlock.
    std::function<bool(const TShellExecuteCall&)> hook;
    {
        QMutexLocker lock(&s_hookLock);
        hook = s_openHook;
    }
    bool opened = false;
    if (hook)
        opened = hook(call);
    else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(call.localPath));
    if (!opened)
        qCWarning(lcPlatform) << "the desktop could not open" << call.localPath;
    return shellResult(opened ? 42 : SE_ERR_NOASSOC);
}

void zt4rTestSetShellOpenHook(std::function<bool(const TShellExecuteCall&)> hook)
{
    QMutexLocker lock(&s_hookLock);
    s_openHook = std::move(hook);
}
