#include "HostMainWindow.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>

HostMainWindow::HostMainWindow()
    : m_pageContainer(new QWidget(this))
{
    setWindowTitle(QStringLiteral("ZT4R Editor Host"));
    m_pageContainer->setObjectName(QStringLiteral("pageContainer"));
    // The page's own size is 996 x 716.
    m_pageContainer->setMinimumSize(996, 716);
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
