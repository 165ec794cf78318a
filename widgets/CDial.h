// A rotary control over one console parameter, drawn from a strip of knob positions.
#pragma once

#include "CValueControl.h"

// The knob image of a value is round((value - minimum) * (n - 1) / (maximum - minimum)) of
// the strip's n positions. A vertical drag turns it, as do the wheel and the arrow keys.
class CDial : public CValueControl {
    Q_OBJECT
    Q_PROPERTY(QString combinedImage READ combinedImageName WRITE setCombinedImage)
    Q_PROPERTY(int disabledImageIndex READ disabledImageIndex WRITE setDisabledImageIndex)
    Q_PROPERTY(bool inverted READ isInverted WRITE setInverted)
    Q_PROPERTY(bool notchesHidden READ notchesHidden WRITE setNotchesHidden)
public:
    explicit CDial(QWidget* parent = nullptr, const char* name = nullptr);
    ~CDial() override;

    void setCombinedImage(const QString& name);
    void setCombinedImage(const QPixmap& pixmap);
    QString combinedImageName() const { return m_strip.name(); }
    int subImages() const override { return m_strip.subImages(); }
    void setSubImages(int count) override;
    // The knob position the value shows.
    int knobImage() const;
    // On: the dial stands for an on/off parameter: it shows "ON" or "OFF" and its two end
    // positions; a turn up switches on, a turn down off.
    void changeAltAddressMode(bool alternative);
    bool altAddressMode() const { return m_altMode; }
    QString currentText() const override;
    // Inverted: the knob turns the other way (the minimum at its right end); a drag up, the
    // wheel and the keys still turn it clockwise, so they lower the value.
    void setInverted(bool inverted);
    bool isInverted() const { return m_inverted; }
    // The fallback face draws scale notches unless they are hidden.
    void setNotchesHidden(bool hidden);
    bool notchesHidden() const { return m_notchesHidden; }
    QSize sizeHint() const override { return { 25, 25 }; }
    // The strip position a form names for the disabled dial; -1: none. Stored only.
    int disabledImageIndex() const { return m_disabledImageIndex; }
    void setDisabledImageIndex(int index) { m_disabledImageIndex = index; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    int turnDirection() const override { return m_inverted && !m_altMode ? -1 : 1; }

private:
    CImageStrip m_strip;
    bool m_altMode = false;
    int m_disabledImageIndex = -1;
    bool m_inverted = false;
    bool m_notchesHidden = false;
    bool m_dragging = false;
    int m_dragStartY = 0;
    int m_dragStartValue = 0;
};
