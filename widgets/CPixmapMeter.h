// A level meter drawn as one of the sub-images of its combined image.
#pragma once

#include "CMeter.h"

// Sub-image n of the strip's N shows level n * 127 / (N - 1) and above. Binding and level data
// are those of a CMeter; the rack windows bind it for the rack's index.
class CPixmapMeter : public CMeter {
    Q_OBJECT
    Q_PROPERTY(QString combinedImage READ combinedImageName WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ subImages WRITE setSubImages)
    Q_PROPERTY(int meterSetting READ meterSetting WRITE setMeterSetting)
    Q_PROPERTY(QString boundList READ boundList WRITE setBoundList)
public:
    explicit CPixmapMeter(QWidget* parent = nullptr, const char* name = nullptr);
    ~CPixmapMeter() override;

    void setCombinedImage(const QString& name);
    void setCombinedImage(const QPixmap& pixmap);
    QString combinedImageName() const { return m_strip.name(); }
    int subImages() const { return m_strip.subImages(); }
    void setSubImages(int count);
    // Settings the forms give; kept for them, they change nothing drawn.
    int meterSetting() const { return m_setting; }
    void setMeterSetting(int value) { m_setting = value; }
    QString boundList() const { return m_boundList; }
    void setBoundList(const QString& list) { m_boundList = list; }
    // The sub-image the level shows.
    int shownImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CImageStrip m_strip;
    int m_setting = 0;
    QString m_boundList;
};
