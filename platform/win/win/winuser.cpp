/*
 * Answers keyboard, window and resource queries from what Qt knows of the application, or from
 * figures a test has set; an override is looked at before Qt is asked. A window handle is a
 * widget's address cast to HWND, and it is turned back only by searching the application's live
 * widgets, so a stale or invented handle is compared but not dereferenced. Queries that touch
 * widgets answer only on the GUI thread. The key override is guarded by a mutex, the other
 * overrides are atomics.
 */
#include "win/winuser.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMutex>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstring>

namespace {

// Guards s_keysOverridden and s_heldKeys together, so a reader gets one complete set of keys.
QMutex s_hookLock;
bool s_keysOverridden = false;
BYTE s_heldKeys[256] = {};

// Negative means no override; 0 is a real override that reports no windows at all.
std::atomic<int> s_windowCount{-1};

std::atomic<bool> s_resourcesOverridden{false};
std::atomic<DWORD> s_gdiObjects{0};
std::atomic<DWORD> s_userObjects{0};

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QApplication* widgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

HWND windowOf(QWidget* widget)
{
    return reinterpret_cast<HWND>(widget);
}

// The widget behind a handle from the enumeration; null for anything else.
QWidget* widgetOf(HWND window)
{
    // Comparing addresses costs a walk over all widgets, but needs nothing from the handle itself.
    const auto all = QApplication::allWidgets();
    for (QWidget* widget : all)
        if (windowOf(widget) == window)
            return widget;
    return nullptr;
}

} // namespace

BOOL GetKeyboardState(BYTE* state)
{
    if (!state)
        return FALSE;
    {
        QMutexLocker lock(&s_hookLock);
        if (s_keysOverridden) {
            std::memcpy(state, s_heldKeys, sizeof(s_heldKeys));
            return TRUE;
        }
    }
    // Clearing first makes "no keys held" the answer without a GUI application or off its thread.
    std::memset(state, 0, 256);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !onGuiThread())
        return TRUE;
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    if (held & Qt::ShiftModifier)
        state[VK_SHIFT] = 0x80;
    if (held & Qt::ControlModifier)
        state[VK_CONTROL] = 0x80;
    if (held & Qt::AltModifier)
        state[VK_MENU] = 0x80;
    return TRUE;
}

// Without an override only the three modifier bytes can be set, so any other key code reads as not
// held.
SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    BYTE state[256];
    GetKeyboardState(state);
    // 0x8000 does not fit a signed 16-bit value; 0x8000 - 0x10000 is -32768, which has just that
    // bit set, so callers may also test for a negative result.
    return (state[virtualKey] & 0x80) ? SHORT(0x8000 - 0x10000) : SHORT(0);
}

void zt4rTestSetHeldKeys(std::initializer_list<int> virtualKeys)
{
    QMutexLocker lock(&s_hookLock);
    std::memset(s_heldKeys, 0, sizeof(s_heldKeys));
    for (int key : virtualKeys)
        if (key >= 0 && key < 256)
            s_heldKeys[key] = 0x80;
    s_keysOverridden = true;
}

void zt4rTestClearHeldKeys()
{
    QMutexLocker lock(&s_hookLock);
    s_keysOverridden = false;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param)
{
    if (!proc || !onGuiThread())
        return FALSE;
    const int standIns = s_windowCount.load();
    // The handles are 9, 17, 25 and so on: odd, so they cannot equal the address of an aligned
    // widget. EnumChildWindows therefore finds no widget for them and reports no children.
    if (standIns >= 0) {
        // Distinct, non-null handles that name no widget.
        for (int i = 0; i < standIns; ++i)
            if (!proc(reinterpret_cast<HWND>(static_cast<uintptr_t>(i + 1) * 8 + 1), param))
                return FALSE;
        return TRUE;
    }
    if (!widgetApplication())
        return TRUE;
    const auto topLevel = QApplication::topLevelWidgets();
    for (QWidget* widget : topLevel)
        if (!proc(windowOf(widget), param))
            return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param)
{
    if (!parent)
        return EnumWindows(proc, param);
    if (!proc || !onGuiThread() || !widgetApplication())
        return FALSE;
    QWidget* widget = widgetOf(parent);
    if (!widget)
        return TRUE;
    const auto descendants = widget->findChildren<QWidget*>();
    for (QWidget* child : descendants)
        if (!proc(windowOf(child), param))
            return FALSE;
    return TRUE;
}

void zt4rTestSetWindowCount(int count)
{
    s_windowCount = count < 0 ? -1 : count;
}

HWND zt4rWindowHandle(QWidget* widget)
{
    return windowOf(widget);
}

QWidget* zt4rWidgetOfHandle(HWND window)
{
    if (!window || !widgetApplication() || !onGuiThread())
        return nullptr;
    return widgetOf(window);
}

HWND GetActiveWindow()
{
    if (!widgetApplication() || !onGuiThread())
        return nullptr;
    return windowOf(QApplication::activeWindow());
}

HWND GetParent(HWND window)
{
    QWidget* widget = zt4rWidgetOfHandle(window);
    // A dialog can have a parent widget and still be a window of its own, hence the isWindow test.
    return widget && !widget->isWindow() ? windowOf(widget->parentWidget()) : nullptr;
}

LPARAM SendMessageW(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message != WM_MDIGETACTIVE)
        return 0;
    QWidget* widget = zt4rWidgetOfHandle(window);
    auto* area = qobject_cast<QMdiArea*>(widget);
    // The handle may name the area's viewport, whose parent is the area.
    if (!area && widget)
        area = qobject_cast<QMdiArea*>(widget->parentWidget());
    if (!area)
        return 0;
    return reinterpret_cast<LPARAM>(windowOf(area->activeSubWindow()));
}

HANDLE GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

DWORD GetGuiResources(HANDLE, DWORD flags)
{
    if (!s_resourcesOverridden)
        return 0;
    return flags == GR_GDIOBJECTS ? s_gdiObjects.load()
                                  : flags == GR_USEROBJECTS ? s_userObjects.load() : 0;
}

void zt4rTestSetGuiResources(DWORD gdiObjects, DWORD userObjects)
{
    // The figures are stored before the flag, so a thread that sees the flag set does not read the
    // initial zeros.
    s_gdiObjects = gdiObjects;
    s_userObjects = userObjects;
    s_resourcesOverridden = true;
}

void zt4rTestClearGuiResources()
{
    s_resourcesOverridden = false;
}
