// A row of lamps for eight on/off states: the bits of one value, or eight parameters in a row.
#pragma once

#include "CImageStrip.h"
#include "CMemProxyWidget.h"

#include <QWidget>

// Lamp i is sub-image i of the on or of the off image. In multi mode lamp i shows the
// parameter i places after the bound one (a DCA or mute group's eight assignments); else it
// shows bit i of the bound value. A display: it writes nothing.
class StateDisplayBit : public QWidget, public CMemProxyWidget {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(QString onImage READ onImageName WRITE setOnImage)
    Q_PROPERTY(QString offImage READ offImageName WRITE setOffImage)
    Q_PROPERTY(int nSubImages READ subImages WRITE setSubImages)
    Q_PROPERTY(bool multiMode READ multiMode WRITE setMultiMode)
public:
    explicit StateDisplayBit(QWidget* parent = nullptr, const char* name = nullptr);
    ~StateDisplayBit() override;

    void setOnImage(const QString& name);
    void setOffImage(const QString& name);
    void setOnImage(const QPixmap& pixmap);
    void setOffImage(const QPixmap& pixmap);
    QString onImageName() const { return m_on.name(); }
    QString offImageName() const { return m_off.name(); }
    int subImages() const { return m_count; }
    void setSubImages(int count);
    bool multiMode() const { return m_multi; }
    void setMultiMode(bool multi);

    // The lamps lit, bit i for lamp i.
    quint32 bits() const { return m_bits; }
    // Unbound: shows the bits given.
    void setBits(quint32 bits);
    QSize sizeHint() const override;

    void setNamedAddress(const QString& text) override { TMemProxy::setNamedAddress(text); }

public slots:
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showValue(int value) override;
    QList<IMemAPI::TSingleBaseAddress> extraAddresses() const override;

private:
    QRect lampRect(int i) const;

    CImageStrip m_on;
    CImageStrip m_off;
    int m_count = 8;
    bool m_multi = false;
    quint32 m_bits = 0;
};
