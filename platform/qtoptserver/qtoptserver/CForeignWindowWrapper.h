// CForeignWindowWrapper: a main window that lives inside a window of the host, named by the
// host's window handle, and tells whoever created it when that host window's activation changes.
#pragma once

#include "win/wintypes.h"

#include <QMainWindow>
#include <QMutex>
#include <QPointer>

class CForeignWindowWrapper : public QMainWindow {
    Q_OBJECT
public:
    // Called with the wrapper and 1 (activated) or 0 (deactivated), on the GUI thread.
    typedef void (*FocusCallback)(QObject* wrapper, int activation);

    // On the GUI thread: attaches to the host window named by parent (nothing for a handle
    // that names no window) at position and size (either may be null).
    CForeignWindowWrapper(
        HWND parent, const QPoint* position, const QSize* size, FocusCallback focusCallback);
    ~CForeignWindowWrapper() override;

    // Any thread: marks the wrapper detached at once; the widget leaves its host window (hidden)
    // on the GUI thread's next turn.
    void myRemoveParent();
    // GUI thread: attaches to parent at position and size; a null parent detaches, hidden.
    // With show the wrapper is shown once attached.
    void mySetParent(HWND parent, const QPoint* position, const QSize* size, bool show);

    // The host window the wrapper is attached to, null while detached.
    HWND attachedWindow() const;
    // The host's frame window whose activation counts: the host window's top-level window,
    // or the MDI child frame it sits in.
    HWND frameWindow() const;
    bool frameIsMDIChild() const;

    // Guards the attachment state; the focus callback's user holds it around its own work.
    QMutex& lock() const { return m_lock; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(QWidget* host, const QPoint* position, const QSize* size);
    void detach();

    mutable QMutex m_lock;
    FocusCallback m_focusCallback;
    HWND m_attached = nullptr; // under m_lock
    HWND m_frame = nullptr; // under m_lock
    bool m_frameIsMDIChild = false; // under m_lock
    QPointer<QWidget> m_watchedFrame; // GUI thread
};
