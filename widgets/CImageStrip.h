// A combined image: the states of a control stacked top to bottom, optionally several
// categories side by side, fetched by name from the application's image registry.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QFontMetrics;
class QPainter;
class QRect;

class CImageStrip {
public:
    // Takes the picture registered under name (or the file NS_Utilities::loadPixmap finds), the
    // one painted for the screens' pixel ratio; an unknown name leaves the strip empty, so the
    // control draws its fallback. Sizes are the screen's (device-independent) pixels.
    void setImage(const QString& name);
    void setImage(const QPixmap& pixmap);
    const QString& name() const { return m_name; }
    const QPixmap& pixmap() const { return m_pixmap; }
    bool isNull() const { return m_pixmap.isNull(); }

    // Number of states stacked vertically (at least 1).
    void setSubImages(int count);
    int subImages() const { return m_subImages; }
    // Number of categories side by side (at least 1).
    void setCategories(int count);
    int categories() const { return m_categories; }

    // The size of one state of one category.
    QSize frameSize() const;
    // State index (clamped to the strip) of a category; a null pixmap for an empty strip.
    QPixmap frame(int state, int category = 0) const;

private:
    QString m_name;
    QPixmap m_pixmap;
    int m_subImages = 1;
    int m_categories = 1;
};

namespace NS_Widgets {

// The pixel size a font must have to fit a text line of the given height.
int pixelSizeForHeight(int height);
// The named family at the given point size, with a pixel size that fits a line of lineHeight
// pixels (the system's own families are absent here; the fallback must still fit).
QFont fittingFont(const QString& family, int lineHeight);
// The same, smaller still where needed (down to 6 pixels) so that text fits width.
QFont fittingFont(const QString& family, int lineHeight, const QString& text, int width);
// A console text as this machine's fonts draw it: the console carries infinity as U+20AC,
// which its own display font draws as the sign.
QString displayedText(QString text);
// text as it fits width in metrics' font: whole when it fits, else elided (Qt's eliding alone
// also cuts a text that just fits).
QString elidedToFit(const QFontMetrics& metrics, const QString& text, int width);
// Draws pixmap greyed, for a disabled control without a disabled image of its own.
void drawGreyed(QPainter& painter, const QPoint& at, const QPixmap& pixmap);
// The colours of the drawn fallbacks.
QColor fallbackFace(bool on, bool enabled);
QColor fallbackText(bool enabled);

} // namespace NS_Widgets
