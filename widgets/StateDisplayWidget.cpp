// State pictures.
#include "StateDisplayWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

StateDisplayWidget::StateDisplayWidget(QWidget* parent, const char* name)
    : QWidget(parent)
    , CMemProxyWidget(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

StateDisplayWidget::~StateDisplayWidget()
{
    // Runs in the destructor body, while the strip and both base classes still exist; members and
    // bases are destroyed only afterwards.
    releaseRegistration();
}

void StateDisplayWidget::setCombinedImage(const QString& name)
{
    m_strip.setImage(name);
    update();
}

void StateDisplayWidget::setCombinedImage(const QPixmap& pixmap)
{
    m_strip.setImage(pixmap);
    update();
}

void StateDisplayWidget::setSubImages(int count)
{
    m_strip.setSubImages(count);
    update();
}

QSize StateDisplayWidget::sizeHint() const
{
    return m_strip.isNull() ? QSize(32, 10) : m_strip.frameSize();
}

void StateDisplayWidget::setBooleanLogic(bool on)
{
    m_boolean = on;
    // Applies the new rule to the last parameter value at once. An unbound widget keeps the state
    // given to setValue.
    if (isBound())
        showValue(m_value);
}

void StateDisplayWidget::setCompareValue(int value)
{
    m_compare = value;
    if (isBound())
        showValue(m_value);
}

void StateDisplayWidget::showValue(int value)
{
    m_value = value;
    // With compare value 3, boolean logic turns 3 into state 1 and 5 into state 0; without it, 5
    // is passed on as state 5, subject to the clamp in setValue.
    setValue(m_boolean ? (value == m_compare ? 1 : 0) : value);
}

void StateDisplayWidget::setValue(int n)
{
    // With four sub-images, 7 becomes 3 and -1 becomes 0. std::clamp needs a strip count of at
    // least 1, or its bounds cross.
    m_state = std::clamp(n, 0, m_strip.subImages() - 1);
    update();
}

void StateDisplayWidget::process(const quint8* rawData, int operation, quint32 extra)
{
    handleProcess(rawData, operation, extra);
}

void StateDisplayWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap picture = m_strip.frame(m_state);
    if (!picture.isNull()) {
        if (isEnabled())
            painter.drawPixmap(0, 0, picture);
        else
            NS_Widgets::drawGreyed(painter, QPoint(0, 0), picture);
        return;
    }
    // Fallback: one segment per state, the current one lit.
    const int count = m_strip.subImages();
    // A width of 100 with four states gives 25-pixel steps, each filled for 24 to leave a gap. The
    // minimum of 2 keeps every cell at least one pixel wide.
    const int segment = std::max(2, width() / std::max(1, count));
    for (int i = 0; i < count; ++i) {
        const QRect cell(i * segment, 0, segment - 1, height());
        painter.fillRect(cell, NS_Widgets::fallbackFace(i == m_state, isEnabled()));
    }
    painter.setPen(NS_Widgets::fallbackText(isEnabled()));
    painter.setFont(NS_Widgets::fittingFont(font().family(), height()));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_state));
}

void StateDisplayWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the widget cancels the click. The signal reports the state shown and does
    // not change it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked(m_state);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
