// Widget, picture and keyboard functions shared by every window. GUI thread unless told.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;

namespace NS_Utilities {

// The modifiers held now: Shift 0x100, Ctrl 0x200, Alt 0x400, ORed.
int modifierState();

// Any thread. On the GUI thread, closes the active popup widget (without deleting it);
// true when no popup widget is active afterwards.
bool cancelPopupWidgets();

// Guards the opening of an editor window: on the GUI thread, when the desktop holds more than
// 5500 windows, deletes widget, warns (unless silent) and returns null; otherwise, and on any
// other thread, returns widget.
QWidget* checkForSystemLimit(QWidget* widget, const char* caption, bool silent);

// 1 plus the number of widget's descendants; for null, all widgets of the application.
int numberOfWidgets(QWidget* widget);

// Covers widget with a greyed picture of itself (disable) or uncovers it; with whole, the
// cover goes and the widget itself is deleted later (disable) or shown.
void hideShowWidgets(bool disable, QWidget* widget, bool whole);

// The greyed picture of widget: saturation down by 85 %, value 65 % of the way to white.
void createDisabledImage(QWidget* widget, QPixmap* out);

// A grey version of a picture: (56 red + 33 green + 11 blue) / 100, at least 50, opaque.
QImage applyGreyTransformation(const QPixmap& pixmap);

// The picture registered under name (ImageRegistry.h), else the file "./images/" + name,
// else a null pixmap.
QPixmap loadPixmap(const QString& name);
// The picture for screens of the application's pixel ratio: at 200 % and more the one painted
// at twice the size (ImageNames.h) where there is one, with that ratio; else loadPixmap's. Only
// the picture a screen needs is inflated.
QPixmap loadScreenPixmap(const QString& name);

// Draws frame cell (column x, row y) of a sheet of grid.width() x grid.height() equal frames
// at *at, or at (0, 0); nothing for a row outside the grid or an empty sheet.
void drawPartialPixmap(QPainter& painter, const QPoint& cell, const QPixmap& sheet,
                       const QSize& grid, const QPoint* at = nullptr);

// Clears owner first, then deletes the widget it held.
template <typename Widget>
void deleteOwnedWidget(Widget*& owner)
{
    if (!owner)
        return;
    Widget* held = owner;
    owner = nullptr;
    delete held;
}

} // namespace NS_Utilities
