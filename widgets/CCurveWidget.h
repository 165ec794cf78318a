// What the curve displays share: they draw several parameters of the element they are bound
// to, follow each of them and copy and paste all of them.
#pragma once

#include "CMemProxyWidget.h"

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class CCurveWidget : public QWidget, public CMemProxyWidget {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    // The background picture by its name in the image registry.
    Q_PROPERTY(QString pixmapImage READ pixmapImage WRITE setPixmapImage)
public:
    explicit CCurveWidget(QWidget* parent = nullptr, const char* name = nullptr);
    ~CCurveWidget() override;

    // The background the curve is drawn on.
    void setPixmap(const QPixmap& pixmap);
    void setPixmap(const QString& name);
    void setPixmapImage(const QString& name) { setPixmap(name); }
    QString pixmapImage() const { return m_pixmapImage; }

    // Keeps the address text: the element's own parameters are found by name through it.
    void setNamedAddress(const QString& text) override;
    void connectMemAPI() override;

    // The value of a drawn parameter by its index in parameterNames(); fallback when the
    // element has no such parameter or the curve is unbound.
    int parameterValue(int index, int fallback = 0) const;
    // The parameter number of an index; -1 when the element has none of that name.
    short parameterNumber(int index) const;

public slots:
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    // The names of the parameters the curve draws, looked up in its element.
    virtual QStringList parameterNames() const = 0;
    QList<IMemAPI::TSingleBaseAddress> extraAddresses() const override;
    void refreshExtra() override;
    void showValue(int) override { update(); }
    // The user's change of a drawn parameter: clamped, written once, shown.
    void changeParameter(int index, int value);
    void drawBackground(QPainter& painter);

    QPixmap m_background;
    QString m_pixmapImage;
    QList<short> m_parameters;
    QList<int> m_values;
    QList<int> m_minima;
    QList<int> m_maxima;

private:
    void resolveParameters();

    QString m_addressText;
};
