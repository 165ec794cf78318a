// A level meter over one meter address of the console.
#pragma once

#include "CImageStrip.h"
#include "CMemProxyWidget.h"

#include <QWidget>

// Levels run 0 to 127. Selectors below 100 show a level; 100 and above a gain reduction,
// drawn from the top, which the console reports as the smallest level. A selector whose
// remainder by 100 is 2 is a single lamp, lit at any level above 0; the others are bars with
// a peak tick. While connected the meter asks the model for its data, and stops asking when
// disconnected. A new reading repaints only the rows (or columns) it changes; a meter whose
// background picture covers it opaquely paints without its parent's background beneath.
class CMeter : public QWidget, public CMemProxyWidget {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(QString meterImage READ meterImageName WRITE setMeterImage)
    Q_PROPERTY(QString meterBgndImage READ meterBgndImageName WRITE setMeterBgndImage)
    Q_PROPERTY(int meterSelector READ meterSelector WRITE setMeterSelector)
public:
    static constexpr int kTopLevel = 127;

    explicit CMeter(QWidget* parent = nullptr, const char* name = nullptr);
    ~CMeter() override;

    void setMeterImage(const QString& name);
    void setMeterBgndImage(const QString& name);
    // The bar picture while the meter runs (a gain-reduction meter changing processor kind).
    void setChangeMeterImage(const QString& name);
    const QString& meterImageName() const { return m_on.name(); }
    const QString& meterBgndImageName() const { return m_off.name(); }
    void setMeterSelector(int selector);
    int meterSelector() const { return m_selector; }
    bool isReduction() const { return m_selector >= 100; }
    bool isLamp() const { return m_selector % 100 == 2; }

    // The level and peak shown: 0 to 127; for a reduction meter, the reduction.
    int level() const { return m_level; }
    int peak() const { return m_peak; }
    bool requesting() const { return m_requesting; }

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    void setNamedAddress(const QString& text) override { TMemProxy::setNamedAddress(text); }

public slots:
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showValue(int) override { }
    void takeData(const quint8* data) override;

private:
    void resetLevels();
    // Whether the picture drawn first leaves no pixel of the meter to its parent.
    void updateOpaquePainting();
    // What a level and a peak light: the bar, and the peak tick (empty while not drawn).
    QRect barRect(int level) const;
    QRect peakRect(int peak) const;

    CImageStrip m_on;
    CImageStrip m_off;
    int m_selector = 4;
    int m_level = 0;
    int m_peak = 0;
    bool m_requesting = false;
    short m_requestedElement = -1;
    short m_requestedParameter = -1;
    short m_requestedChannel = -1;
};
