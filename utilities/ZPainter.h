// ZPainter: a QPainter that paints into a back buffer and shows it in one copy when it ends.
#pragma once

#include <QPainter>
#include <QPixmap>

class QWidget;

namespace NS_Utilities {

class ZPainter : public QPainter {
public:
    // Paints into a pixmap of the widget's size with the widget's font, pen and background.
    explicit ZPainter(QWidget* widget);
    // Ends painting and copies the whole pixmap onto the widget at (0, 0); called within the
    // widget's paint event.
    virtual ~ZPainter();

private:
    QWidget* m_widget;
    QPixmap m_pixmap;
};

} // namespace NS_Utilities
