// CStin1_4: one stereo input strip of the ST IN window, a Designer form whose paired controls
// follow the left and the right channel of its stereo input.
#pragma once

#include "CLayerData.h"
#include "ui_CStin1_4.h"

#include <QPixmap>
#include <QWidget>

class CSimpleNotifier;
class TNameObserver;

// Top to bottom: the two sources, the two head amps, the two high-pass filters, EQ, the two
// dynamics, sixteen mix sends (or eight matrix sends), balance and routing, and the fader
// section. Strip k is bound with index 2(k - 1): its left channel is 48 + 2(k - 1).
class CStin1_4 : public QWidget, public Ui::CStin1_4 {
    Q_OBJECT
public:
    CStin1_4(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~CStin1_4() override;

    virtual const CLayerData& layerData() const { return m_layers; }
    // The strip keeps the family's verdict on every layer.
    char modifyOverride(int, bool current, unsigned) const { return current ? 1 : 0; }
    // The strip number (1-4), shown on the hot spot.
    void setLayerNumber(int number);
    int number() const { return m_number; }
    int sendState() const { return m_sendState; }

    TNameObserver* nameObserver(int side) const { return m_names[side]; }
    // The head-amp background by L + 2R: none, left, right, both.
    const QPixmap& haBackground(int which) const { return m_haBackgrounds[which]; }
    int haBackgroundShown() const { return m_haShown; }

public slots:
    virtual void postInitialize();
    virtual void setupNameEdit();
    // Re-derives the head-amp section from the two dials (the argument is not used).
    virtual void changeEnabledStatus4gain(bool bShow);
    virtual void handle_clickSendStateDisp(int);
    // 0: the sixteen mix sends; otherwise the eight matrix sends, of the left channel.
    virtual void setSendState(int state);
    virtual void handle_LCRmode(int mode);
    // Both meters of the first dynamics look as a gate (type 0) or a compressor (types 1-3).
    virtual void handle_Dynamics1(int type);
    virtual void languageChange();

signals:
    void sendStateDispClicked();

private:
    void connectReadOuts();
    void initialise();

    CLayerData m_layers;
    QPixmap m_haBackgrounds[4];
    int m_haShown = 3;
    CSimpleNotifier* m_lcr = nullptr;
    CSimpleNotifier* m_dyna1 = nullptr;
    TNameObserver* m_names[2] = { nullptr, nullptr };
    int m_number = 0;
    int m_sendState = 0;
};
