// EFFECT: the effect editor window of one effect unit: patches, type, the generic dials laid
// out per effect type, tempo, freeze and the add-on page.
#pragma once

#include "TEditorWindow.h"
#include "ui_effect.h"

#include <QList>
#include <QPointer>

#include <memory>

class CDial;
class CSearchablePopup;
class CSimpleNotifier;
class CValueRangeProxy;
class IMemAPIxtnd;
class TNameObserver;

// The time between two taps of tap_tempo; the window reads it through this so that tests can
// give the intervals.
class ITapClock {
public:
    virtual ~ITapClock() = default;
    // Milliseconds since the previous call, then restarts; -1 on the first call.
    virtual qint64 restart() = 0;
};

class EFFECT : public TEditorWindow<Ui::EFFECT> {
    Q_OBJECT
public:
    static constexpr int kUnits = 4;
    static constexpr int kPositions = 92;
    static constexpr int kGenericDials = 32;
    // Rebinding requests within this time give one rebinding.
    static constexpr int kRebindDelayMs = 100;

    explicit EFFECT(IGenericEditorPluginInterface* addOn);
    ~EFFECT() override;

    // The unit shown, 0 before the window has a unit holder.
    int unit() const;
    int windowNumber() const { return m_windowNumber; }
    void setWindowNumber(int number) { m_windowNumber = number; }
    int pendingRebindings() const { return m_pending; }
    int rebindings() const { return m_rebindings; }
    void setTapClock(std::unique_ptr<ITapClock> clock);
    CValueRangeProxy* unitHolder() const { return m_unitHolder; }
    CSearchablePopup* outputFinder(bool right) const
    {
        return right ? m_rightFinder : m_leftFinder;
    }
    // The page shown last for a unit and an effect type row (entered as true when new); shared
    // by every window of the plug-in.
    static bool& addOnPageShown(int unit, int row);

    virtual void addTapInterval(float interval);
    virtual void clearTapIntervals();
    virtual int tapTempo();
    virtual bool isLocked() const { return false; }

signals:
    void elapsedBPM(int bpm);
    void closePatchConfirmDialog();

public slots:
    virtual void connectSelectionProxy() { }
    void setupNameEdit();
    void handle_in1Change(int value);
    void handle_in2Change(int value);
    void handle_in3Change(int value);
    void handle_in4Change(int value);
    void performUnitChange();
    void handle_popupTypeChange(int effectTypeIndex);
    void handle_typeChange(int effectTypeIndex);
    void handle_selEffChange(int sel);
    void updateUnitChange(int unit);
    void tapTime();
    void handle_FrzPrgBarChanged(int value);
    void FreezeRecEvent();
    void FreezePlayPressEvent();
    void FreezePlayReleaseEvent();
    void setInLabelColor(int val, CPopup* popup);
    void setOutLabelColor(int val, CPopup* popup);
    void handle_VQ283doFlat();
    void handle_pageChange(bool on);
    void handle_Amb7RoomSizeChanged(int value);

protected:
    // Texts in the small cells of the window take the largest font that fits them.
    static void setFittedText(QLabel* label, const QString& text);
    void connectControls() override { }
    // The set-up of the first binding, then the controls' binding and the first rebinding.
    void postInitialize() override;
    IMemAPIxtnd* xtnd() const;
    // The unit holder took a new unit: an open patch question goes, a rebinding follows.
    void unitChanged();

private:
    // The label shows the dial's value text.
    void showTextOf(CDial* dial, QLabel* label);
    void makeUnitHolder();
    void showPatchName(
        CPopup* popup, CNameEditor* editor, TNameObserver*& observer, int value, bool input);
    void sendFreeze(const char* name, int argument);
    // The steps of a rebinding.
    void bindTypePopup(int unit, int row);
    void layOutPositions(int unit);
    void embedAddOnPage(int unit, int row, int typeId);
    void bindUnit(int unit);
    void trimPatchPopups();
    void findOutputs(int rack);
    void watchMountType(int rack);

    CValueRangeProxy* m_unitHolder = nullptr;
    QPointer<CSimpleNotifier> m_mountNotifier;
    int m_windowNumber = 9;
    int m_pending = 1;
    int m_rebindings = 0;
    std::unique_ptr<ITapClock> m_tapClock;
    QList<float> m_tapIntervals;
    unsigned short m_tapIntervalLimit = 3;
    TNameObserver* m_nameObservers[4] = {};
    CDial* m_firstDial;
    CSearchablePopup* m_leftFinder;
    CSearchablePopup* m_rightFinder;
};
