// The host's main window: the page filling it, the MIDI menu with Quit, the size and place
// kept from one run to the next.
#include "HostMainWindow.h"

#include "HostLog.h"
#include "win/checkedfile.h"
#include "win/settingslocation.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

namespace {

// The host keeps its window's place in the component's settings file, beside the console ports.
const QString kSettingsProduct = QStringLiteral("zt4r");
const QString kPlaceKey = QStringLiteral("host/mainWindowGeometry");
// The first time the window takes this share of the screen's available area.
constexpr int kFirstSharePercent = 90;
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
    midi->addSeparator();
    // Quit asks what closing the window asks.
    QAction* quit = midi->addAction(tr("&Quit"), this, &HostMainWindow::closeRequested);
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence(tr("Ctrl+Q")));
    statusBar();
}

void HostMainWindow::storePlace() const
{
    // Written as every other setting is, checked, so that a failed write is told.
    Zt4rSettings settings(QLatin1String(kZt4rSettingsOrganization), kSettingsProduct);
    settings.setValue(kPlaceKey, saveGeometry());
    QString why;
    if (!syncSettingsChecked(settings, &why))
        HostLog::report(QStringLiteral("the window's place could not be stored (%1)").arg(why));
}

void HostMainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit closeRequested();
}

void HostMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        placeOnScreen();
    }
}

void HostMainWindow::placeOnScreen()
{
    const QByteArray stored
        = Zt4rSettings(QLatin1String(kZt4rSettingsOrganization), kSettingsProduct)
              .value(kPlaceKey)
              .toByteArray();
    if (!stored.isEmpty() && restoreGeometry(stored))
        return;
    QScreen* s = screen();
    if (!s)
        return;
    const QSize frame = frameGeometry().size() - size();
    const QSize page = kPageSize;
    const QSize whole
        = page + QSize(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    const QRect place = firstPlace(s->availableGeometry(), frame, whole);
    resize(place.size());
    move(place.topLeft());
}

QRect HostMainWindow::firstPlace(const QRect& room, const QSize& frame, const QSize& whole)
{
    const QSize most = room.size() * kFirstSharePercent / 100 - frame;
    const QSize size = whole.expandedTo(most).boundedTo(room.size() - frame);
    // The frame's corner, title bar included, so that the whole frame is centred.
    const QSize framed = size + frame;
    const QPoint corner = room.topLeft()
        + QPoint((room.width() - framed.width()) / 2, (room.height() - framed.height()) / 2);
    return QRect(corner, size);
}
