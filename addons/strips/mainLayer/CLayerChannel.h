// CLayerChannel: one input channel strip of the input overview windows, a Designer form bound
// by named address to the channel its window gives it.
#pragma once

#include "CLayerData.h"
#include "ui_CLayerChannel.h"

#include <QPixmap>
#include <QWidget>

class CSimpleNotifier;
class TNameObserver;

// Top to bottom: input patch, head amp, high-pass filter, insert and direct out, EQ, the two
// dynamics, sixteen mix sends (or eight matrix sends), pan and routing, and the fader section.
class CLayerChannel : public QWidget, public Ui::CLayerChannel {
    Q_OBJECT
public:
    // Input channels open Selected Channel on their own number, counted from 0.
    static constexpr int kSelectedChannelBase = 0;

    CLayerChannel(
        QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~CLayerChannel() override;

    virtual const CLayerData& layerData() const { return m_layers; }
    // The strip keeps the family's verdict on every layer.
    char modifyOverride(int, bool current, unsigned) const { return current ? 1 : 0; }
    // The channel number (1-48), shown on the hot spot.
    void setLayerNumber(int channel);
    int channel() const { return m_channel; }
    int sendState() const { return m_sendState; }

    TNameObserver* nameObserver() const { return m_nameObserver; }
    CSimpleNotifier* lcrNotifier() const { return m_lcr; }
    CSimpleNotifier* dynamicsTypeNotifier() const { return m_dyna1; }

public slots:
    // After each binding: the head-amp section as the dial found the patch.
    virtual void postInitialize(int);
    // The head-amp section with (true) or without (false) a head amp on the input patch.
    virtual void changeEnabledStatus4gain(bool bShow);
    virtual void handle_dynamicListCreated(CPopup*) { }
    virtual void setupNameEdit();
    virtual void handle_clickSendStateDisp(int);
    // 0: the sixteen mix sends; otherwise the eight matrix sends, of the same channel.
    virtual void setSendState(int state);
    // Not 0: the LCR switch alone; 0: the stereo and mono switches.
    virtual void handle_LCRmode(int val);
    // The first dynamics meter looks as a gate (type 0) or a compressor (types 1-3).
    virtual void handle_Dyna1(int type);
    virtual void languageChange();

signals:
    void sendStateDispClicked();

private:
    void connectReadOuts();
    void initialise();

    CLayerData m_layers;
    QPixmap m_haBackground;
    QPixmap m_haDisabledBackground;
    CSimpleNotifier* m_lcr = nullptr;
    CSimpleNotifier* m_dyna1 = nullptr;
    TNameObserver* m_nameObserver = nullptr;
    int m_channel = 0;
    int m_sendState = 0;
};
