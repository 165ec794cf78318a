// Qt 3 widget calls in Qt 6 form.
#include "Qt3Shims.h"

#include <QPalette>
#include <QWidget>

namespace NS_Qt3 {

// Sets colours and pictures by changing a copy of the widget's palette and handing it back, and
// ignores a null widget. Backgrounds also depend on the auto fill flag, which the functions here
// switch along with the palette.
void setPaletteBackgroundColor(QWidget* widget, const QColor& color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setPaletteForegroundColor(QWidget* widget, const QColor& color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    // Plain widgets, text fields and buttons draw their text from different roles, so all three
    // are set.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void setPaletteBackgroundPixmap(QWidget* widget, const QPixmap& pixmap)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window,
        pixmap.isNull() ? QBrush(palette.color(QPalette::Window)) : QBrush(pixmap));
    widget->setPalette(palette);
    // Qt paints the window brush only while auto fill is on. Removing the picture therefore also
    // ends a fill that setPaletteBackgroundColor turned on.
    widget->setAutoFillBackground(!pixmap.isNull());
}

void setBackgroundOrigin(QWidget* widget, BackgroundOrigin origin)
{
    // The background setters turn auto fill on, so this has to be called after them to take
    // effect.
    if (widget && origin != WidgetOrigin)
        widget->setAutoFillBackground(false);
}

} // namespace NS_Qt3
