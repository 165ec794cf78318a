// The response of a 31-band graphic equaliser: the gains of its channel drawn as one curve.
#pragma once

#include "CMemProxyWidget.h"

#include <QVector>
#include <QWidget>

// Bound to the first band's gain; the 30 bands after it are the parameters that follow, and a
// change of any of them redraws the curve. The curve takes the foreground colour; behind it
// the palette's background (a picture set on it shows).
class CGEQCurve : public QWidget, public CMemProxyWidget {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
public:
    static constexpr int kBands = 31;

    explicit CGEQCurve(QWidget* parent = nullptr, const char* name = nullptr);
    ~CGEQCurve() override;

    const QVector<int>& gains() const { return m_gains; }
    // The curve's height at a band, in pixels from the top.
    double bandY(int band) const;
    QSize sizeHint() const override { return { 571, 81 }; }

    void setNamedAddress(const QString& text) override { TMemProxy::setNamedAddress(text); }

public slots:
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showValue(int value) override;
    QList<IMemAPI::TSingleBaseAddress> extraAddresses() const override;
    void refreshExtra() override;

private:
    QVector<int> m_gains;
};
