// The shell's "open" action: a document opened with the program the desktop associates with it.
#pragma once

#include "win/wintypes.h"

#include <QString>

#include <functional>

#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

// Opens file with the desktop (QDesktopServices::openUrl). '\' in the path counts as '/'; a
// relative path is taken from directory, or else the working directory. Results as the shell
// gives them: above 32 on success (42), SE_ERR_FNF (2) for a missing file, SE_ERR_NOASSOC (31)
// for a verb other than "open" or when the desktop cannot open it. Parameters are not used.
HINSTANCE ShellExecuteW(HWND owner, LPCOLESTR verb, LPCOLESTR file, LPCOLESTR parameters,
                        LPCOLESTR directory, int show);

// One call as it came, with the local path it resolved to.
struct TShellExecuteCall {
    HWND owner;
    QString verb;
    QString file;
    QString localPath;
    QString parameters;
    QString directory;
    int show;
};

// Test hook: replaces the desktop's open step for files that exist; its answer (true =
// opened) stands for the desktop's. An empty function goes back to the desktop.
void zt4rTestSetShellOpenHook(std::function<bool(const TShellExecuteCall&)> hook);
