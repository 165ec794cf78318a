// A dynamics meter: the gain reduction of a processor drawn with its on state and threshold.
#pragma once

#include "CMeter.h"

// The meter address gives the reduction; the state and threshold addresses name the
// processor's on switch and threshold. Those two are resolved for the channel the meter
// address resolved to (a meter of a stereo input's right side reads the right side's
// processor), at every binding. The picture has nSubImages states: 0 for a processor that is
// off, then rising reduction; at the threshold level and above the last state is shown.
class CThresholdMeter : public CMeter {
    Q_OBJECT
    Q_PROPERTY(QString stateAddress READ stateAddress WRITE setStateAddress)
    Q_PROPERTY(QString thresholdAddress READ thresholdAddress WRITE setThresholdAddress)
    Q_PROPERTY(QString combinedImage READ combinedImageName WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ subImages WRITE setSubImages)
    Q_PROPERTY(int thresholdLevel READ thresholdLevel WRITE setThresholdLevel)
    Q_PROPERTY(int thresholdTable READ thresholdTable WRITE setThresholdTable)
public:
    explicit CThresholdMeter(QWidget* parent = nullptr, const char* name = nullptr);
    ~CThresholdMeter() override;

    QString stateAddress() const { return m_stateName; }
    void setStateAddress(const QString& text) { m_stateName = text; }
    QString thresholdAddress() const { return m_thresholdName; }
    void setThresholdAddress(const QString& text) { m_thresholdName = text; }
    void setCombinedImage(const QString& name);
    void setCombinedImage(const QPixmap& pixmap);
    QString combinedImageName() const { return m_strip.name(); }
    int subImages() const { return m_strip.subImages(); }
    void setSubImages(int count);
    int thresholdLevel() const { return m_thresholdLevel; }
    void setThresholdLevel(int level);
    int thresholdTable() const { return m_thresholdTable; }
    void setThresholdTable(int table);
    // The picture behind the meter changed (null: take it again from the parent).
    void updateErasePixmap(const QPixmap* pixmap);

    // The resolved addresses (-1 parts while unbound) and what they hold.
    IMemAPI::TSingleBaseAddress stateBinding() const { return m_state; }
    IMemAPI::TSingleBaseAddress thresholdBinding() const { return m_threshold; }
    bool processorOn() const { return m_on; }
    int threshold() const { return m_thresholdValue; }
    // The state of the picture shown.
    int shownImage() const;

    void connectMemAPI() override;
    void disconnectMemAPI() override;

public slots:
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IMemAPI::TSingleBaseAddress resolveForChannel(const QString& name) const;
    void readProcessor();

    CImageStrip m_strip;
    QString m_stateName;
    QString m_thresholdName;
    IMemAPI::TSingleBaseAddress m_state;
    IMemAPI::TSingleBaseAddress m_threshold;
    QList<quint32> m_keys;
    int m_thresholdLevel = 88;
    int m_thresholdTable = 0;
    bool m_on = false;
    int m_thresholdValue = 0;
};
