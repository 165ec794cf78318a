// Labels with a hot spot.
#include "CHotspotLabel.h"

#include "CImageStrip.h"

#include <QMouseEvent>
#include <QPainter>

CHotspotLabel::CHotspotLabel(QWidget* parent, const char* name)
    : QLabel(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

CHotspotLabel::~CHotspotLabel() = default;

void CHotspotLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Other buttons keep QLabel's handling and leave the stored modifiers as they were.
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    // Stored before the signal, so a directly connected slot that calls lastModifiers gets the
    // keys of this double click.
    m_modifiers = event->modifiers();
    event->accept();
    emit hotspotDoubleClicked();
}

void CHotspotLabel::paintEvent(QPaintEvent* event)
{
    // A picture, or no text at all, is left to QLabel; only a text needs the fitting below.
    if (!pixmap().isNull() || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    // The text is shrunk until it fits, so a channel number is never cut.
    QPainter painter(this);
    painter.setPen(isEnabled() ? palette().color(QPalette::WindowText)
                               : NS_Widgets::fallbackText(false));
    painter.setFont(NS_Widgets::fittingFont(font().family(), height(), text(), width()));
    painter.drawText(rect(), int(alignment()), text());
}
