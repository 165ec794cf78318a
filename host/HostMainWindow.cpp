// The host's main window: the page filling it, the MIDI menu, the size that fits.
#include "HostMainWindow.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

namespace {

// The page's own size.
constexpr QSize kPageSize(996, 716);

} // namespace

HostMainWindow::HostMainWindow()
    : m_pageContainer(new QWidget)
{
    setWindowTitle(QStringLiteral("ZT4R Editor Host"));
    m_pageContainer->setObjectName(QStringLiteral("pageContainer"));
    // The page takes the room the window has: its menus stay in view and its workspace
    // scrolls where the windows need more (on a small screen, at a high scale factor).
    setCentralWidget(m_pageContainer);
    QMenu* midi = menuBar()->addMenu(tr("&MIDI"));
    midi->addAction(tr("&Console ports..."), this, &HostMainWindow::consolePortsRequested);
    statusBar();
}

void HostMainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit closeRequested();
}

void HostMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_fitted) {
        m_fitted = true;
        fitToScreen();
    }
}

void HostMainWindow::fitToScreen()
{
    QScreen* s = screen();
    if (!s)
        return;
    const QRect room = s->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const QSize page = kPageSize;
    const QSize whole
        = page + QSize(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    resize(whole.boundedTo(room.size() - frame));
    // Inside the available area, title bar included.
    QRect placed(frameGeometry().topLeft(), size() + frame);
    if (!room.contains(placed)) {
        placed.moveRight(std::min(placed.right(), room.right()));
        placed.moveBottom(std::min(placed.bottom(), room.bottom()));
        placed.moveLeft(std::max(placed.left(), room.left()));
        placed.moveTop(std::max(placed.top(), room.top()));
        move(placed.topLeft());
    }
}
