// A frame with curved corners: the inside filled with its own colour.
#pragma once

#include <QColor>
#include <QFrame>

// xRnd and yRnd are the corner curves in percent of half the width and height (0 square,
// 100 an ellipse), as QPainter's relative rounded rectangles take them.
class CFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int xRnd READ xRnd WRITE setXRnd)
    Q_PROPERTY(int yRnd READ yRnd WRITE setYRnd)
    Q_PROPERTY(QColor insideColor READ insideColor WRITE setInsideColor)
public:
    explicit CFrame(QWidget* parent = nullptr, const char* name = nullptr);
    ~CFrame() override;

    int xRnd() const { return m_xRnd; }
    void setXRnd(int percent);
    int yRnd() const { return m_yRnd; }
    void setYRnd(int percent);
    QColor insideColor() const { return m_inside; }
    void setInsideColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_xRnd = 0;
    int m_yRnd = 0;
    QColor m_inside { 102, 102, 102 };
};
