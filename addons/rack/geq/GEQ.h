// The 31-band GEQ editor: one rack's gains, curve, on switch, flat question, patches with the
// names of the patched channels, meters and link button, rebound when its rack changes.
#pragma once

#include "GEQRackSelection.h"
#include "TEditorWindow.h"
#include "ui_GEQ.h"

#include <QList>
#include <QPointer>

class CFader;
class CLabelDisplay;
class CSearchablePopup;
class CSimpleNotifier;
class IClientServices;
class QDialog;
class TNameObserver;

class GEQ : public TEditorWindow<Ui::GEQ> {
    Q_OBJECT
public:
    static constexpr int kBands = 31;
    static constexpr int kRacks = 8;

    GEQ(IGenericEditorPluginInterface* addOn, bool locked);

    // The rack index 0-7 the window shows; 0 before a rack was chosen.
    int rack() const { return m_selection->rack(); }
    // Locked editors ignore the console's selection and keep their rack in the layout.
    bool isLocked() const { return m_selection->isLocked(); }
    // Rebindings made so far (each follows a burst of rack changes).
    int rebindings() const { return m_selection->rebindings(); }

    CFader* bandFader(int band) const { return m_faders.value(band - 1); }
    CLabelDisplay* bandValue(int band) const { return m_values.value(band - 1); }
    CSearchablePopup* outputFinder() const { return m_outputFinder; }

signals:
    // The shown rack changed, or the console deselected its GEQ.
    void rackNoChanged();
    // An open patch question must close.
    void closePatchConfirmDialog();

public slots:
    void postInitialize(int n);
    void setupNameEdit();
    void setInsertInSelection(int raw);
    void setInsertOutSelection(int raw);
    void doEQFlatDialog();
    void performUnitChange();
    void doUpdateGainFaders();
    void updateGainFaders(int);
    void handle_mountType(int);

protected:
    // Builds the notifiers and connects the window for rack 1.
    void postInitialize() override;
    // The hook of the window class, run before the notifiers are built.
    virtual void prepareBinding() { }
    void languageChange();
    IClientServices* services() const;
    // Sets the rack selection (0-7); other values change nothing.
    void selectRack(int r) { m_selection->select(r); }
    GEQRackSelection* selection() const { return m_selection; }
    // Rejects the dialog when the mount type of rack r changes.
    void closeOnMountChange(QDialog* dialog, int r);

private:
    GEQRackSelection* m_selection;
    QList<CFader*> m_faders;
    QList<CLabelDisplay*> m_values;
    CSimpleNotifier* m_flatNotifier = nullptr;
    CSearchablePopup* m_outputFinder = nullptr;
    QPointer<TNameObserver> m_inputNameObserver;
    QPointer<TNameObserver> m_outputNameObserver;
    int m_faderRefreshCount = 0;
};
