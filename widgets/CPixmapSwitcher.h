// A picture that shows one sub-image of its combined image, chosen by index.
#pragma once

#include "CImageStrip.h"

#include <QWidget>

// In palette-bitmap mode the sub-image is the widget's background, so that children drawn
// over their ancestor's background (a graph over its grid) show it.
class CPixmapSwitcher : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString combinedImage READ combinedImageName WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ subImages WRITE setSubImages)
    Q_PROPERTY(bool paletteBitmapMode READ paletteBitmapMode WRITE setPaletteBitmapMode)
    Q_PROPERTY(int currentImage READ currentImage WRITE setCurrentImage)
public:
    explicit CPixmapSwitcher(QWidget* parent = nullptr, const char* name = nullptr);
    ~CPixmapSwitcher() override;

    void setCombinedImage(const QString& name);
    void setCombinedImage(const QPixmap& pixmap);
    QString combinedImageName() const { return m_strip.name(); }
    int subImages() const { return m_strip.subImages(); }
    void setSubImages(int count);
    bool paletteBitmapMode() const { return m_paletteMode; }
    void setPaletteBitmapMode(bool on);
    int currentImage() const { return m_current; }
    QSize sizeHint() const override;

public slots:
    // Shows sub-image n, clamped to the strip.
    void setCurrentImage(int n);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pictureChanged();

    CImageStrip m_strip;
    bool m_paletteMode = false;
    int m_current = 0;
};
