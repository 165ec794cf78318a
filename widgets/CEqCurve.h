// The response curve of a four-band EQ with a handle per band.
#pragma once

#include "CCurveWidget.h"
#include "CImageStrip.h"

// Bound to an EQ element (its first parameter); draws from the bands' frequency, gain, Q and
// type and the EQ's on switch. A handle caught with the mouse drags its band's frequency
// (across) and gain (up and down); the wheel over a handle changes its Q.
class CEqCurve : public CCurveWidget {
    Q_OBJECT
    Q_PROPERTY(int nHandleImages READ handleImages WRITE setHandleImages)
public:
    static constexpr int kBands = 4;

    explicit CEqCurve(QWidget* parent = nullptr, const char* name = nullptr);
    ~CEqCurve() override;

    void setHandleImage(const QString& name);
    void setHandleImage(const QPixmap& pixmap);
    int handleImages() const { return m_handles.subImages(); }
    void setHandleImages(int count) { m_handles.setSubImages(count); }

    // Where a band's handle sits; the band under a point (-1: none).
    QPoint handlePosition(int band) const;
    int bandAt(const QPoint& pos) const;
    // Indexes of a band's parameters in parameterNames(); the inner bands, peaking only, have
    // no type (-1).
    static int frequencyIndex(int band) { return 1 + 3 * band; }
    static int gainIndex(int band) { return 2 + 3 * band; }
    static int qIndex(int band) { return 3 + 3 * band; }
    static int typeIndex(int band)
    {
        return band == 0 ? 1 + 3 * kBands : band == kBands - 1 ? 2 + 3 * kBands : -1;
    }
    static constexpr int kOnIndex = 0;

protected:
    QStringList parameterNames() const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Fractions of the parameter ranges, and the response at a horizontal position.
    double frequencyFraction(int band) const;
    double gainFraction(int band) const; // -1 .. 1 around the centre
    double responseAt(double x) const;

    CImageStrip m_handles;
    int m_dragBand = -1;
};
