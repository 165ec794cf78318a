// Sliding panels.
#include "CAnimMenu.h"

#include <QPainter>

CAnimMenu::CAnimMenu(QWidget* parent, const char* name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_timer.setInterval(kStepMs);
    // The timer is only prepared here; startAnimation starts it.
    connect(&m_timer, &QTimer::timeout, this, &CAnimMenu::step);
}

CAnimMenu::~CAnimMenu() = default;

void CAnimMenu::setCloseImage(const QString& name)
{
    m_close.setImage(name);
    update();
}

void CAnimMenu::setCloseImage(const QPixmap& pixmap)
{
    m_close.setImage(pixmap);
    update();
}

void CAnimMenu::setMoveImage(const QString& name)
{
    m_move.setImage(name);
    update();
}

void CAnimMenu::setMoveImage(const QPixmap& pixmap)
{
    m_move.setImage(pixmap);
    update();
}

void CAnimMenu::setStatus(AnimWindowStatus status)
{
    if (status == m_status)
        return;
    // Stored before the signal goes out, so a slot that reads the status sees the new one.
    m_status = status;
    update();
    emit stateChanged(status);
}

// Jumps to an end position without sliding. showMenu is emitted even when the status was already
// right, whereas stateChanged is not.
void CAnimMenu::setOpen(bool open)
{
    m_timer.stop();
    m_progress = open ? kSteps : 0;
    setStatus(open ? Open : Closed);
    emit showMenu(open);
}

// Starts a slide or turns a running one round. m_progress is kept, so a panel caught at step 3
// while opening closes in 3 ticks from where it stands.
void CAnimMenu::startAnimation()
{
    switch (m_status) {
    case Closed:
    case Closing:
        setStatus(Opening);
        break;
    case Open:
        // The window's own panel is told to go before the slide starts; when opening, it is told
        // to appear only after the slide has ended.
        emit showMenu(false);
        setStatus(Closing);
        break;
    case Opening:
        setStatus(Closing);
        break;
    }
    m_timer.start();
}

void CAnimMenu::step()
{
    // The status is tested first, so the counter moves only in the direction of the current slide.
    if (m_status == Opening && ++m_progress >= kSteps) {
        m_timer.stop();
        m_progress = kSteps;
        setStatus(Open);
        emit showMenu(true);
    } else if (m_status == Closing && --m_progress <= 0) {
        m_timer.stop();
        m_progress = 0;
        setStatus(Closed);
    }
    update();
}

void CAnimMenu::paintEvent(QPaintEvent*)
{
    if (m_status == Open)
        return; // the window's own panel is shown
    QPainter painter(this);
    const QPixmap closed = m_close.frame(0);
    const QPixmap moving = m_move.frame(0);
    if (m_status == Closed) {
        if (!closed.isNull())
            painter.drawPixmap(0, 0, closed);
        else {
            // Only the top quarter is filled: a height of 100 takes 75 off the bottom and leaves
            // 25.
            painter.fillRect(rect().adjusted(0, 0, 0, -(height() * 3 / 4)), QColor(70, 74, 86));
            painter.setPen(NS_Widgets::fallbackText(isEnabled()));
            painter.drawText(rect().adjusted(0, 0, 0, -(height() * 3 / 4)), Qt::AlignCenter,
                QStringLiteral("+"));
        }
        return;
    }
    // Moving: the panel slides down from the top as it opens.
    const int shown = height() * m_progress / kSteps;
    const QRect target(0, 0, width(), shown);
    if (!moving.isNull()) {
        // The source rectangle in the picture's own pixels (twice as many at 200 %).
        const qreal ratio = moving.devicePixelRatio();
        // The source is the lowest strip of the picture, so its bottom edge leads the slide. With
        // ratio 2, a picture 400 pixels high and 50 units shown, it covers rows 300 to 400.
        painter.drawPixmap(QRectF(target), moving,
            QRectF(0, moving.height() - shown * ratio, moving.width(), shown * ratio));
    } else {
        painter.fillRect(target, QColor(70, 74, 86));
    }
}
