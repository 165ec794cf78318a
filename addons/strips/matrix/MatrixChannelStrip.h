// MatrixChannelStrip: the channel strip of one matrix bus in the MATRIX window, a Designer form
// bound by named address to the bus its window gives it.
#pragma once

#include "CLayerData.h"
#include "ui_MatrixChannelStrip.h"

#include <QWidget>

class TNameObserver;

// Top to bottom: the sends into this bus from the chosen source, the three sends from the
// stereo bus, EQ, dynamics, insert and the fader section. Strip k shows matrix bus k.
class MatrixChannelStrip : public QWidget, public Ui::MatrixChannelStrip {
    Q_OBJECT
public:
    // The send sources, the pop-up's raw values; any value past the last shows it.
    enum Source { kMixBuses, kInputs1To16, kInputs17To32, kInputs33To48, kStereoInputs };
    // The matrix buses' place in the selected-channel numbering.
    static constexpr int kSelectedChannelBase = 72;

    MatrixChannelStrip(
        QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~MatrixChannelStrip() override;

    virtual const CLayerData& layerData() const { return m_layers; }
    // The strip keeps the family's verdict on every layer.
    char modifyOverride(int, bool current, unsigned) const { return current ? 1 : 0; }
    // The bus number (1-8), shown on the hot spot.
    void setLayerNumber(int n);
    int layerNumber() const { return m_number; }
    // The source the sends show.
    int sendState() const { return m_sendState; }
    TNameObserver* nameObserver() const { return m_nameObserver; }

public slots:
    virtual void setupNameEdit();
    virtual void handle_SelectedChannel();
    virtual void handle_sendStateSelectionChanged(int item);
    // Shows the sends of a source; nothing while the strip is not bound.
    virtual void setSendState(int state);
    virtual void languageChange();

signals:
    void sizeChanged(int);
    void sendStateChanged(int);

private:
    void connectReadOuts();
    void initialise();

    CLayerData m_layers;
    TNameObserver* m_nameObserver = nullptr;
    int m_number = 0;
    int m_sendState = kMixBuses;
};
