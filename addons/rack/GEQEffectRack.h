// One slot of the virtual rack: its mount type, the patches into and out of it, and the face
// of the mounted GEQ or effect drawn from the model.
#pragma once

#include "TEditorWindow.h"
#include "ui_geqEffectRack.h"

#include <QMap>
#include <QSet>

class CPopup;
class CSearchablePopup;
class CSimpleNotifier;
class RackAddOn;
class TNameObserver;

class GEQEffectRack : public TEditorWindow<Ui::GEQEffectRack> {
    Q_OBJECT
public:
    enum MountType { kBlank = 0, k31BandGEQ = 1, kVari15GEQ = 2, kEffect = 3 };
    static constexpr int kPositions = 5;

    explicit GEQEffectRack(IGenericEditorPluginInterface* addOn);

    // Binds the slot to rack r (0-7); once per window.
    void setRack(int r);
    int rack() const { return m_rack; }
    // row 0 inputs, 1 outputs; position 0 31-band, 1-2 Vari15 A/B, 3-4 effect L/R.
    CPopup* patchPopup(int row, int position) const;
    QLabel* nameLabel(int row, int position) const;
    CSearchablePopup* outputSearch(int position) const { return m_searches.value(position); }

signals:
    // Withdraws an open patch question: emitted when the mount type changes.
    void closePatchConfirmDialog();

public slots:
    void mountTypeChanged(int type);
    void updateWidgets();

protected:
    // Restricts the patch lists to the frame and gives the inputs their questions.
    void postInitialize() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    RackAddOn* rackAddOn() const;

private slots:
    void mountModulePopupSelectionChanged();
    void slot31GEQGainChanged();
    void slotVari15GEQGainChanged();
    void slotPopupInputPatchSelectionChanged(int value, CPopup* popup);
    void popupOutputPatchChanged(int value, CPopup* popup);

private:
    void setupPatchPopups();
    void draw31BandFaders();
    void drawVari15Faders();
    int value(short element, short parameter, short channel) const;
    void showName(int index, const QString& address, int channel);
    void openRackModule(bool locked);

    int m_rack = -1;
    int m_shownMount = -1;
    QMap<QObject*, TNameObserver*> m_nameObservers;
    QMap<int, CSearchablePopup*> m_searches;
    CPopup* m_popups[2 * kPositions] = {};
    QLabel* m_labels[2 * kPositions] = {};
    TNameObserver* m_observers[2 * kPositions] = {};
    QSet<int> m_preparedTypes;
};

// Window kind 3.
class GEQEffectRackIEditorExtensions final : public GEQEffectRack {
public:
    using GEQEffectRack::GEQEffectRack;
};
