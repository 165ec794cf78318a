// MixerChannelStrip: the channel strip of one mix bus in the MIX window, a Designer form bound
// by named address to the bus its window gives it.
#pragma once

#include "CLayerData.h"
#include "ui_MixerChannelStrip.h"

#include <QColor>
#include <QString>
#include <QWidget>

class CSearchablePopup;
class CSimpleNotifier;
class IMemAPI;
class TNameObserver;

// Top to bottom: output port, EQ, dynamics, insert, the eight matrix sends, pan or balance,
// the bus-type label and the fader section. Strip i of the window shows mix bus i + 1.
class MixerChannelStrip : public QWidget, public Ui::MixerChannelStrip {
    Q_OBJECT
public:
    // The mix buses' place in the selected-channel numbering.
    static constexpr int kSelectedChannelBase = 56;

    MixerChannelStrip(
        QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~MixerChannelStrip() override;

    virtual const CLayerData& layerData() const { return m_layers; }
    // The strip keeps the family's verdict on every layer.
    char modifyOverride(int, bool current, unsigned) const { return current ? 1 : 0; }
    // The bus number (1-16), shown on the hot spot.
    void setLayerNumber(int channel);
    int channel() const { return m_channel; }

    CSearchablePopup* searchablePopup() const { return m_search; }
    TNameObserver* nameObserver() const { return m_nameObserver; }
    CSimpleNotifier* lcrNotifier() const { return m_lcr; }

public slots:
    // After each binding: the port pop-up shows the output port this bus feeds.
    virtual void postInitialize();
    // The bus-type label: its text in colour.
    virtual void setVariText(const QString& text, const QColor& colour);
    virtual void setupNameEdit();
    virtual void handle_SelectedChannel();
    // Not 0: the LCR switch alone; 0: the stereo and mono switches.
    virtual void handle_LCRmode(int value);
    // Paired buses share the balance of the pair's odd member; unpaired, the bus's own pan.
    virtual void change_Pair(bool paired, int index, IMemAPI* api);
    virtual void languageChange();

signals:
    void sizeChanged(int);

private:
    void connectReadOuts();
    void initialise();

    CLayerData m_layers;
    CSearchablePopup* m_search = nullptr;
    CSimpleNotifier* m_lcr = nullptr;
    TNameObserver* m_nameObserver = nullptr;
    int m_channel = 0;
};
