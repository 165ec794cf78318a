/*
 * Callers draw from construction on without calling begin(); leaving the scope puts the result on
 * screen.
 */
#include "ZPainter.h"

#include <QWidget>

namespace NS_Utilities {

ZPainter::ZPainter(QWidget* widget)
    : m_widget(widget)
    , m_pixmap(widget->size())
{
    const QPalette& palette = widget->palette();
    m_pixmap.fill(palette.color(widget->backgroundRole()));
    // begin() resets the painter's state, so font, pen and background are set after it.
    begin(&m_pixmap);
    setFont(widget->font());
    setPen(palette.color(widget->foregroundRole()));
    setBackground(palette.brush(widget->backgroundRole()));
}

ZPainter::~ZPainter()
{
    // Painting must end before the pixmap is copied; the base destructor would come too late.
    end();
    QPainter onWidget(m_widget);
    onWidget.drawPixmap(0, 0, m_pixmap);
}

} // namespace NS_Utilities
