// The rack module window: shows, inside itself, the editor of whatever its rack holds, chosen
// by the rack's mount type, with eight buttons that switch the rack.
#pragma once

#include "TEditorWindow.h"
#include "ui_RackModule.h"

#include <QUuid>

class CSimpleNotifier;
class CValueRangeProxy;
class IClientServices;

class RackModule : public TEditorWindow<Ui::RackModule> {
    Q_OBJECT
public:
    static constexpr int kRacks = 8;
    enum MountType { kBlank = 0, k31BandGEQ = 1, kVari15GEQ = 2, kEffect = 3 };

    RackModule(IGenericEditorPluginInterface* addOn, bool locked);

    // Locked windows ignore the console's selection.
    bool isLocked() const { return m_locked; }
    // The rack index 0-7 the window shows; 0 before a rack was chosen.
    int rack() const;
    // The kind the host gave the window (9 until then); the embedded editor gets the same.
    int windowNumber() const { return m_windowNumber; }
    // A locked kind 1-8: the window's number, and its rack when it has a rack holder.
    void setWindowNumber(int kind);
    // The mount type the embedded editor was made for.
    int currentMountType() const { return m_currentMount; }
    // The embedded editor: page_frame's shown child window, or null.
    QWidget* embeddedEditor() const;
    // The class id of the editor for mount type m on rack r; null for none.
    static QUuid editorClassId(int mount, int r);
    // The rack buttons, rack_no_1 to rack_no_8.
    COnOffButton* rackButton(int rackNumber) const;

public slots:
    void connectSelectionProxy();
    void postInitialize(int ch);
    void performUnitChange();
    void handle_effChange(int sel);
    void handle_geqChange(int sel);
    void handle_typeChange(int rackType);
    void updateUnitChange(int unit);

protected:
    void postInitialize() override;
    void languageChange();
    // Sets the rack holder (0-7); other values change nothing.
    void selectRack(int r);
    CValueRangeProxy* rackHolder() const { return m_holder; }

private:
    IClientServices* services() const;
    int value(short element, short parameter, short channel) const;
    void setSelection(short parameter, int value);
    // The rack the console's selection names: the selected GEQ's, else the effect unit's.
    int consoleSelectedRack() const;

    const bool m_locked;
    CValueRangeProxy* m_holder = nullptr;
    CSimpleNotifier* m_mountNotifier = nullptr;
    int m_currentMount = 0;
    int m_windowNumber = 9;
    int m_pending = 1;
};

// The window the host opens: the form with the rack property and the layout record.
class RackModuleEditorExtensions final : public RackModule {
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setChannel)
public:
    using RackModule::RackModule;

    int channel() const { return rackHolder() ? rack() : 0; }
    // A locked window keeps its rack; a free one keeps nothing.
    LONG savePrivateData(QVariant& data) override;
    LONG loadPrivateData(const QVariant& data) override;
    LONG execModal() override { return E_NOTIMPL; }

public slots:
    // A rack index 0-7; other values are ignored.
    void setChannel(int ch) { selectRack(ch); }
};
