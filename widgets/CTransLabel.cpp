// Transparent labels.
#include "CTransLabel.h"

#include "CImageStrip.h"

#include <QPainter>

// Draws a label's text in place of QLabel's own painting, in a font fitted to the label's size and
// shortened where it is still too wide, while the background stays see-through.
CTransLabel::CTransLabel(QWidget* parent, const char* name)
    : QLabel(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // Clicks reach the control underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize CTransLabel::sizeHint() const
{
    return QLabel::sizeHint();
}

void CTransLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(NS_Widgets::fittingFont(font().family(), height(), text(), width() - 2));
    // Measured with the painter's metrics, so the fitted font must be set first. The minimum of 4
    // keeps a collapsed label from asking for a zero width.
    const QString shown
        = NS_Widgets::elidedToFit(painter.fontMetrics(), text(), std::max(4, width()));
    painter.drawText(rect(), int(alignment()), shown);
}
