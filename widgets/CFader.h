// A vertical fader over one console parameter: a thumb on a track.
#pragma once

#include "CValueControl.h"

// Fader elements move by the model's fader law (MAPI_faderValueToPosition); other parameters
// travel linearly. With flipped values the maximum is at the top.
class CFader : public CValueControl {
    Q_OBJECT
    Q_PROPERTY(bool horizontal READ isHorizontal WRITE setHorizontal)
    Q_PROPERTY(QString thumbImage READ thumbImageName WRITE setThumbImage)
    Q_PROPERTY(bool flipValues READ flipValues WRITE setFlipValues)
public:
    explicit CFader(QWidget* parent = nullptr, const char* name = nullptr);
    ~CFader() override;

    void setThumbImage(const QString& name);
    void setThumbImage(const QPixmap& pixmap);
    QString thumbImageName() const { return m_thumb.name(); }
    int subImages() const override { return m_thumb.subImages(); }
    void setSubImages(int count) override;
    void setFlipValues(bool flip);
    bool flipValues() const { return m_flip; }
    // The picture behind the fader changed (null: take it again from the parent).
    void updateErasePixmap(const QPixmap* pixmap);
    // Horizontal: the thumb runs from left (the minimum) to right; thumbTop() is then its left.
    void setHorizontal(bool horizontal);
    bool isHorizontal() const { return m_horizontal; }
    // Draws the fader as disabled while it stays operable.
    void useDisabledImage(bool use);
    bool usesDisabledImage() const { return m_useDisabledImage; }

    // Track geometry: the thumb's top for a value, and the value at a thumb position.
    int travel() const;
    int thumbTop() const;
    int valueAtThumbTop(int top) const;
    QRect thumbRect() const;
    QSize sizeHint() const override
    {
        return m_horizontal ? QSize(140, 20) : QSize(16, 138);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSize thumbSize() const;
    int alongTrack(const QPoint& pos) const { return m_horizontal ? pos.x() : pos.y(); }
    // Position 0..travel() from the bottom of the track.
    int positionOfValue(int value) const;
    int valueOfPosition(int position) const;

    CImageStrip m_thumb;
    bool m_flip = false;
    bool m_useDisabledImage = false;
    bool m_horizontal = false;
    bool m_dragging = false;
    int m_grabOffset = 0;
};
