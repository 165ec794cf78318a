// The Qt 3 widget calls the windows make, in Qt 6 form: palette colours and background
// pictures of any widget, and the background origin.
#pragma once

#include <QColor>
#include <QPixmap>

class QWidget;

namespace NS_Qt3 {

// Where a background picture starts: at the widget itself, or at the ancestor that paints it,
// so that the window's background shows through.
enum BackgroundOrigin { WidgetOrigin, ParentOrigin, WindowOrigin, AncestorOrigin };

void setPaletteBackgroundColor(QWidget* widget, const QColor& color);
void setPaletteForegroundColor(QWidget* widget, const QColor& color);
// Tiles the picture behind the widget's own drawing; a null picture removes it.
void setPaletteBackgroundPixmap(QWidget* widget, const QPixmap& pixmap);
// AncestorOrigin and the like leave the widget unfilled, so its parent's picture shows.
void setBackgroundOrigin(QWidget* widget, BackgroundOrigin origin);

} // namespace NS_Qt3
