// CMasterDCA: one DCA group's strip in the DCA window, a Designer form bound by named address.
#pragma once

#include "CLayerData.h"
#include "ui_CMasterDCA.h"

#include <QWidget>

class CSimpleNotifier;
class TNameObserver;

// Cue and on (mute, shown inverted) at the top, the fader with its nominal-level lamp, the
// recall-safe lamp and the DCA number, the level read-out and the name.
class CMasterDCA : public QWidget, public Ui::CMasterDCA {
    Q_OBJECT
public:
    static constexpr int kDcaCount = 8;

    CMasterDCA(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~CMasterDCA() override;

    // Empty: the strip has no layers.
    virtual const CLayerData& layerData() const { return m_layers; }
    char modifyOverride(int, bool current, unsigned) const { return current ? 1 : 0; }
    // The DCA index (channel - 1; -1 until the strip group numbers the strip).
    int index() const { return m_index; }
    TNameObserver* nameObserver() const { return m_nameObserver; }

public slots:
    // The DCA number (1-8): the index and the number shown.
    virtual void setLayerNumber(int channel);
    virtual void languageChange();
    // The "R" lamp: lit while the DCA is recall-safe on its own or through the DCA-wide
    // setting; nothing before the strip is bound or for an index outside the eight DCAs.
    void handle_safeRecallLogic(int);

private:
    CLayerData m_layers;
    CSimpleNotifier* m_ownSafe = nullptr;
    CSimpleNotifier* m_allSafe = nullptr;
    TNameObserver* m_nameObserver = nullptr;
    int m_index = -1;
};
