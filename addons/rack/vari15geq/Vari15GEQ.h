// The Vari15 GEQ editor: the two sections A (L) and B (R) of one rack with the bands each has
// left, the disabled look of bands that can no longer be used, the patches and the link.
#pragma once

#include "GEQRackSelection.h"
#include "TEditorWindow.h"
#include "ui_Vari15GEQ.h"

#include <QList>
#include <QPointer>

class CFader;
class CLabelDisplay;
class CNameEditor;
class CSearchablePopup;
class CSimpleNotifier;
class IClientServices;
class QDialog;
class StateDisplayWidget;
class TNameObserver;

class Vari15GEQ : public TEditorWindow<Ui::Vari15GEQ> {
    Q_OBJECT
public:
    static constexpr int kBands = 31;
    static constexpr int kRacks = 8;
    enum SectionId { kA = 0, kB = 1 };

    Vari15GEQ(IGenericEditorPluginInterface* addOn, bool locked);

    bool isLocked() const { return m_selection->isLocked(); }
    // The rack index 0-7 the window shows; 0 before a rack was chosen.
    int rack() const { return m_selection->rack(); }
    int rebindings() const { return m_selection->rebindings(); }
    // Refreshes of a section's counter and fader looks made so far.
    int refreshes(int section) const { return m_sections[section].refreshes; }
    CFader* bandFader(int section, int band) const
    {
        return m_sections[section].faders.value(band - 1);
    }
    CLabelDisplay* availableBands(int section) const { return m_sections[section].available; }
    CSearchablePopup* outputFinder(int section) const { return m_sections[section].finder; }

signals:
    void rackNoChanged();
    void closePatchConfirmDialog();

public slots:
    void postInitialize(int n);
    void setupNameEdit();
    void performUnitChange();
    void updateAvailableFadersA(int) { requestRefresh(kA, true); }
    void updateAvailableFadersB(int) { requestRefresh(kB, true); }
    void setInsertSelectionInA(int raw) { showInputName(kA, raw); }
    void setInsertSelectionInB(int raw) { showInputName(kB, raw); }
    void setInsertSelectionOutA(int raw) { showOutputName(kA, raw); }
    void setInsertSelectionOutB(int raw) { showOutputName(kB, raw); }
    void updateGainFadersA(int) { requestRefresh(kA, false); }
    void updateGainFadersB(int) { requestRefresh(kB, false); }
    void doUpdateGainFadersA() { doRefresh(kA, false); }
    void doUpdateGainFadersB() { doRefresh(kB, false); }
    void doEQFlatADialog() { doEQFlatDialog(kA); }
    void doEQFlatBDialog() { doEQFlatDialog(kB); }
    void doUpdateAvailableFadersA() { doRefresh(kA, true); }
    void doUpdateAvailableFadersB() { doRefresh(kB, true); }

protected:
    void postInitialize() override;
    virtual void prepareBinding() { }
    void languageChange();
    IClientServices* services() const;
    void selectRack(int r) { m_selection->select(r); }
    GEQRackSelection* selection() const { return m_selection; }
    // The counter and the fader looks of a section from the model.
    void refreshSection(int section);

private:
    struct Section {
        QList<CFader*> faders;
        StateDisplayWidget* background = nullptr;
        COnOffButton* eqflat = nullptr;
        CLabelDisplay* available = nullptr;
        COnOffButton* on = nullptr;
        CPopup* input = nullptr;
        CPopup* output = nullptr;
        CNameEditor* inputName = nullptr;
        CNameEditor* outputName = nullptr;
        CSearchablePopup* finder = nullptr;
        CSimpleNotifier* flat = nullptr;
        CSimpleNotifier* availability = nullptr;
        QPointer<TNameObserver> inputObserver;
        QPointer<TNameObserver> outputObserver;
        int faderCount = 0;
        int availableCount = 0;
        int refreshes = 0;
    };
    // Counts a change and starts the section's 100 ms single shot with the first one.
    void requestRefresh(int section, bool availability);
    void doRefresh(int section, bool availability);
    void doEQFlatDialog(int section);
    void showInputName(int section, int raw);
    void showOutputName(int section, int raw);

    GEQRackSelection* m_selection;
    Section m_sections[2];
};
