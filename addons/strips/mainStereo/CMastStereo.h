// CMastStereo: the STEREO/MONO strip, the stereo bus's L and R and the mono bus side by side in
// one Designer form bound by named address.
#pragma once

#include "CLayerData.h"
#include "ui_CMastStereo.h"

#include <QWidget>

class TNameObserver;

// Top to bottom: EQ, dynamics and insert of the stereo and the mono bus, the matrix sends of
// L, R and mono, the stereo balance and the fader section. Bound with index 0: FE is STEREO L,
// FD STEREO R and F8 MONO.
class CMastStereo : public QWidget, public Ui::CMastStereo {
    Q_OBJECT
public:
    // The stereo and mono buses' place in the selected-channel numbering.
    static constexpr int kSelectedChannelBase = 80;

    CMastStereo(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~CMastStereo() override;

    virtual const CLayerData& layerData() const { return m_layers; }
    char modifyOverride(int, bool current, unsigned) const { return current ? 1 : 0; }
    // The name observers of L, R and mono.
    TNameObserver* nameObserver(int column) const { return m_names[column]; }

public slots:
    // The strip stays as it is: the channel labels get their texts when the window is bound.
    virtual void setLayerNumber(const int) { }
    virtual void setupNameEdit();
    virtual void languageChange();

private:
    void connectReadOuts();
    void initialise();

    CLayerData m_layers;
    TNameObserver* m_names[3] = { nullptr, nullptr, nullptr };
};
