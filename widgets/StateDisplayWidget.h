// A picture with several states: a caption that changes with a mode, or a parameter's state.
#pragma once

#include "CImageStrip.h"
#include "CMemProxyWidget.h"

#include <QWidget>

// Bound, it shows its parameter's value as the state; unbound, the state set by setValue.
class StateDisplayWidget : public QWidget, public CMemProxyWidget {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(QString combinedImage READ combinedImageName WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ subImages WRITE setSubImages)
    Q_PROPERTY(bool booleanLogic READ booleanLogic WRITE setBooleanLogic)
    Q_PROPERTY(int compareValue READ compareValue WRITE setCompareValue)
public:
    explicit StateDisplayWidget(QWidget* parent = nullptr, const char* name = nullptr);
    ~StateDisplayWidget() override;

    void setCombinedImage(const QString& name);
    void setCombinedImage(const QPixmap& pixmap);
    QString combinedImageName() const { return m_strip.name(); }
    int subImages() const { return m_strip.subImages(); }
    void setSubImages(int count);
    int state() const { return m_state; }
    // Boolean logic: a bound display shows state 1 while its parameter holds the compare
    // value and state 0 otherwise.
    void setBooleanLogic(bool on);
    bool booleanLogic() const { return m_boolean; }
    void setCompareValue(int value);
    int compareValue() const { return m_compare; }
    QSize sizeHint() const override;

    void setNamedAddress(const QString& text) override { TMemProxy::setNamedAddress(text); }

signals:
    void clicked(int state);

public slots:
    // Shows state n (clamped to the strip).
    void setValue(int n);
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showValue(int value) override;

private:
    CImageStrip m_strip;
    int m_state = 0;
    bool m_boolean = false;
    int m_compare = 0;
};
