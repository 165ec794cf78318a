// Desktop shims: keyboard state, window enumeration over the application's widgets and GUI
// resource counts, each with a test hook. They need a QApplication only when they are used.
#pragma once

#include "win/wintypes.h"

#include <initializer_list>

// ---- keyboard: the generic Shift, Control and Alt keys.
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12

// Fills state[256]; a held key has the high bit (0x80) of its byte set. The state is the GUI
// thread's: other threads see no keys held. Always TRUE for a non-null state.
BOOL GetKeyboardState(BYTE* state);
// The high bit (0x8000) is set while the key is held.
SHORT GetKeyState(int virtualKey);

// Test hook: the keyboard reports exactly these keys held until zt4rTestClearHeldKeys.
void zt4rTestSetHeldKeys(std::initializer_list<int> virtualKeys);
void zt4rTestClearHeldKeys();

// ---- windows: every widget of the application stands for one window.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND window, LPARAM param);

// Calls proc for every top-level widget, on the GUI thread only; FALSE when proc stopped the
// walk or when called from another thread.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
// Calls proc for every descendant of parent at all depths (a null parent: as EnumWindows).
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);

// Test hook: while count >= 0, EnumWindows reports count stand-in top-level windows without
// children in place of the real ones; -1 goes back to the real ones.
void zt4rTestSetWindowCount(int count);

// ---- window handles: a handle names a widget of this process (GUI thread only).
class QWidget;

// The handle of widget, null for null.
HWND zt4rWindowHandle(QWidget* widget);
// The widget a handle names; null for a handle that names no live widget of this process.
QWidget* zt4rWidgetOfHandle(HWND window);

// The active top-level window of the application, null when none is active.
HWND GetActiveWindow();
// The parent widget's handle, null for a top-level window or an unknown handle.
HWND GetParent(HWND window);

#define WM_MDIGETACTIVE 0x0229u
// Only WM_MDIGETACTIVE is understood: sent to an MDI client (a QMdiArea or its viewport), it
// answers the handle of the active child window (its QMdiSubWindow), 0 when there is none.
LPARAM SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- GUI resources: this platform has no handle quota; the counts are 0.
#define GR_GDIOBJECTS 0u
#define GR_USEROBJECTS 1u

HANDLE GetCurrentProcess();
DWORD GetGuiResources(HANDLE process, DWORD flags);

// Test hook: GetGuiResources reports these figures until zt4rTestClearGuiResources.
void zt4rTestSetGuiResources(DWORD gdiObjects, DWORD userObjects);
void zt4rTestClearGuiResources();
