/*
 * Places a main window inside a host widget found from a window handle and reports when the frame
 * around that host gains or loses activation. attach and detach change the widget tree and the
 * event filter on the GUI thread, then publish the resulting handles under m_lock for the getters.
 * myRemoveParent clears the attached handle at once and queues detach for the rest.
 */
#include "qtoptserver/CForeignWindowWrapper.h"

#include "win/winuser.h"

#include <QEvent>
#include <QMdiSubWindow>

namespace {

// The frame whose activation counts for host: the MDI child frame it sits in, else its window.
QWidget* frameOf(QWidget* host, bool* mdiChild)
{
    // The walk starts at host itself and stops at the first window, so an MDI frame beyond a
    // separate dialog does not count.
    for (QWidget* widget = host; widget; widget = widget->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(widget)) {
            *mdiChild = true;
            return widget;
        }
        if (widget->isWindow())
            break;
    }
    *mdiChild = false;
    return host->window();
}

} // namespace

CForeignWindowWrapper::CForeignWindowWrapper(
    HWND parent, const QPoint* position, const QSize* size, FocusCallback focusCallback)
    : m_focusCallback(focusCallback)
{
    QWidget* host = zt4rWidgetOfHandle(parent);
    // A handle that has come to name this very window, or one inside it, is no host.
    if (host && host != this && !isAncestorOf(host))
        attach(host, position, size);
}

CForeignWindowWrapper::~CForeignWindowWrapper()
{
    if (m_watchedFrame)
        m_watchedFrame->removeEventFilter(this);
}

void CForeignWindowWrapper::attach(QWidget* host, const QPoint* position, const QSize* size)
{
    bool mdiChild = false;
    QWidget* frame = frameOf(host, &mdiChild);
    // Changing the parent also hides the widget, so mySetParent shows it again after attach when
    // asked to.
    setParent(host);
    if (position)
        move(*position);
    if (size)
        resize(*size);
    // Removing before installing leaves a single filter even when the frame is the same as before.
    if (m_watchedFrame)
        m_watchedFrame->removeEventFilter(this);
    m_watchedFrame = frame;
    frame->installEventFilter(this);
    // Locked after the widget calls, because events they send can reach the focus callback, whose
    // user takes this non-recursive lock.
    QMutexLocker locker(&m_lock);
    m_attached = zt4rWindowHandle(host);
    m_frame = zt4rWindowHandle(frame);
    m_frameIsMDIChild = mdiChild;
}

void CForeignWindowWrapper::detach()
{
    if (m_watchedFrame)
        m_watchedFrame->removeEventFilter(this);
    m_watchedFrame = nullptr;
    hide();
    setParent(nullptr);
    QMutexLocker locker(&m_lock);
    m_attached = nullptr;
    m_frame = nullptr;
    m_frameIsMDIChild = false;
}

void CForeignWindowWrapper::myRemoveParent()
{
    {
        // m_frame and m_frameIsMDIChild keep their values until the queued detach runs.
        QMutexLocker locker(&m_lock);
        m_attached = nullptr;
    }
    // Widgets are touched on the GUI thread only; the call goes with the wrapper if it dies
    // first.
    QMetaObject::invokeMethod(
        this, [this] { detach(); }, Qt::QueuedConnection);
}

void CForeignWindowWrapper::mySetParent(
    HWND parent, const QPoint* position, const QSize* size, bool show)
{
    QWidget* host = zt4rWidgetOfHandle(parent);
    // Unlike in the constructor, an unusable handle here ends an existing attachment.
    if (!host || host == this || isAncestorOf(host)) {
        detach();
        return;
    }
    attach(host, position, size);
    if (show)
        QMainWindow::show();
}

HWND CForeignWindowWrapper::attachedWindow() const
{
    QMutexLocker locker(&m_lock);
    return m_attached;
}

HWND CForeignWindowWrapper::frameWindow() const
{
    QMutexLocker locker(&m_lock);
    return m_frame;
}

bool CForeignWindowWrapper::frameIsMDIChild() const
{
    QMutexLocker locker(&m_lock);
    return m_frameIsMDIChild;
}

bool CForeignWindowWrapper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedFrame && m_focusCallback
        && (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate))
        m_focusCallback(this, event->type() == QEvent::WindowActivate ? 1 : 0);
    // The base result is passed on, so the frame still handles its own activation event.
    return QMainWindow::eventFilter(watched, event);
}
