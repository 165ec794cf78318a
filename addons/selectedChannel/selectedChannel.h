// selectedChannel: the form of the Selected Channel window: every control of one channel, each
// a memory proxy bound to its named address, with the send grids and the window's slots.
#pragma once

#include "ui_selectedChannel.h"

#include <array>

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class CSimpleNotifier;
class CSearchablePopup;
class IMemAPI;
class TNameObserver;
class CValueRangeProxy;
class TMemProxy;

class selectedChannel : public QWidget, public Ui::selectedChannel {
    Q_OBJECT
public:
    static constexpr int kWidth = 825;
    static constexpr int kHeight = 615;

    // A null name names the window "selectedChannel".
    explicit selectedChannel(
        QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~selectedChannel() override;

    // The model the window is bound to (none in the form itself) and whether it keeps a
    // channel of its own.
    virtual IMemAPI* memAPI() { return nullptr; }
    virtual bool isLocked() { return false; }

    // Channel numbers 0-82: input channels 0-47, stereo inputs 48-55 (left and right in turn),
    // mixes 56-71, matrices 72-79, stereo left 80 and right 81, mono 82. The kind: 1 input,
    // 2 stereo input, 8 mix, 16 matrix, 32 stereo, 64 mono, 0 none.
    enum TChannelKind : quint16 {
        kNoChannel = 0,
        kInputChannel = 1,
        kStereoInput = 2,
        kMixChannel = 8,
        kMatrixChannel = 16,
        kStereoChannel = 32,
        kMonoChannel = 64,
        kInputSide = kInputChannel | kStereoInput,
    };
    virtual quint16 channelKind(int channel);
    // The shown channel's index within its kind; -1 for none.
    int channelIndexInKind();
    // False without a model.
    bool is48ChannelFrame();
    // Gives a bound control another named address and shows its value for the shown channel.
    virtual void readdress(TMemProxy* proxy, const QString& address);
    // Closes every open pop-up list of the window without a choice.
    virtual void cancelOpenPopups();
    // The key-in sources of a channel's dynamics (paired: an input channel's pairs).
    virtual void fillKeyInSources(CPopup* popup, int channel, bool paired);
    // The marshalled re-shaping of a window.
    static void channelChangeCallback(QObject* object);
    // The "%02X" code of the odd channel of the pair that holds index: where a pair's balance
    // is kept.
    virtual QString pairPartnerCode(int index);

    // The form's controls (channel header, head amp, phase and filter, routing, EQ, the two
    // dynamics frames, insert and direct out, safes and groups, fader) are the members of
    // Ui::selectedChannel, named by their object names.

    // The channel shown: follows the console's selected channel, or in a locked window keeps
    // its own. Null until postInitialize.
    CValueRangeProxy* channelProxy = nullptr;
    // Channel changes since the last re-shaping; only the first posts one.
    int pendingChannelChanges = 0;
    // The pop-ups that show and move the shown channel's port patches.
    CSearchablePopup* directOutSearch = nullptr;
    CSearchablePopup* insertOutInSearch = nullptr;
    CSearchablePopup* insertOutOutSearch = nullptr;
    CSearchablePopup* insertInSearch = nullptr;
    CSearchablePopup* outPatchSearch = nullptr;

    // The send grids (made by init()) and their widgets in creation order, not owned.
    QWidget* mixSendGroup = nullptr;
    QWidget* matrixSendGroup = nullptr;
    QWidget* stMonoSendGroup = nullptr;
    QList<QWidget*> mixSendWidgets;
    QList<QWidget*> mixPairButtons;
    QList<QWidget*> matrixSendWidgets;
    QList<QWidget*> matrixPairButtons;
    QList<QWidget*> stMonoSendWidgets;

signals:
    // Withdraws an open patch question (as No): the window is about to show another channel.
    void closePatchConfirmDialog();

public slots:
    virtual void OnPairCreated(QWidget* widget);
    virtual void OnWidgetCreated(QWidget* widget);
    virtual void OnMatrixPairCreated(QWidget* widget);
    virtual void OnMatrixCreated(QWidget* widget);
    virtual void OnMatrixStMonoCreated(QWidget* widget);
    void init();
    virtual void haGainEnabledChange(bool enabled);
    virtual void handle_popupListsCreated(CPopup* popup);
    virtual void postInitialize(int);
    virtual void upperEQTypeChanged(int type);
    virtual void lowerEQTypeChanged(int type);
    virtual void handle_pair_mode_change(int mode);
    virtual void handle_pairModeChange(int mode);
    virtual void handle_channelChanged(int);
    virtual bool pairModeUpdate();
    virtual void perform_channelChange();
    virtual void busModeChanged(int mode);
    virtual void syncMatrixPairs();
    virtual void syncMixPairs();
    virtual void syncMixMatrixPairs(QList<QWidget*> widgets, QList<QWidget*> pairs, bool mix);
    virtual void setPan(bool pan);
    virtual void setBalance(bool balance);
    virtual void filterModeChanged(int mode);
    virtual void StMonoLCRChange(int mode);
    virtual void recallDynamicsLibrary(int type, int processor);
    virtual void popupDynamics1TypeChange(int type);
    virtual void popupDynamics2TypeChange(int type);
    virtual void dynamics1TypeChange(int type);
    virtual void dynamics2TypeChange(int type);
    virtual void updateIcon(int icon);
    virtual void outputBalance(int value);
    virtual void setNameEditLabel(int value);
    virtual void changeDynamics1Popuplabel(int type);
    virtual void handleGateMeterOnOff(int on);
    virtual void handleCompMeterOnOff(int on);
    virtual void dyanmicsGRMeterState(int state);
    virtual void changeMeterKind(int kind, int point);
    virtual void change_InputOutputMeter(
        QList<QWidget*>& meters, QString& inputAddress, QString& outputAddress);
    virtual void inputMeterModeChange(int mode);
    virtual void outputMeterModeChange(int mode);
    virtual void nextChannel();
    virtual void prevChannel();

protected slots:
    virtual void languageChange();

private:
    // The searchable pop-ups with their blocks of port parameters (made by init()).
    void initPatchSearches();
    // Gives the searchable pop-ups and the patch pop-ups' questions the model.
    void bindPatchPopups(IMemAPI* memApi);
    // Controls whose named address starts with an input element of another size than the 56
    // input-side indexes, with the form's address: on the output side they are bound to their
    // kind's element at a fixed channel instead (the index would count from the wrong entry),
    // on the input side to the input element alone.
    QList<QPair<TMemProxy*, QString>> kindAddressed;
    void keepKindAddresses();
    void addressByKind(quint16 kind);
    // The pair flag of an input channel.
    bool inputPaired(int channel);
    // The model's value of a symbolic "element/parameter" at a channel; 0 without a model.
    int modelValue(const char* address, int channel);
    // The model notifiers of the head amp, EQ, pairing, bus type and meter point.
    void createNotifiers(IMemAPI* memApi);
    // A notifier of the window on the model, kept with the others (made again for a new model).
    CSimpleNotifier* addModelNotifier(
        IMemAPI* memApi, const QString& address, int index, const char* slot);
    QList<CSimpleNotifier*> modelNotifiers;

public:
    // Head amp, EQ band pages, pairing, pan display and meter point.
    void updateHeadAmpSection(int channel);
    int eqBandPage();
    void eqBandTypeChanged(bool upper, int type);
    void applySendPairLayout(quint16 kind);
    void pairSendWidgets(QList<QWidget*>& list, unsigned char first, bool flag);
    void updatePanDisplay();
    void setFaderMeterPoint(int point);
    // The "%02X" codes of the even and the odd channel of the pair that holds channel.
    static void pairChannelCodes(int channel, QString& first, QString& second);
    // The pair flag of the selected mix or matrix; 0 for the other kinds.
    int outputPairFlag();
    // An input channel, the mono bus, or an unpaired mix or matrix.
    bool isSinglePathChannel();
    CSimpleNotifier* upperEqTypeNotifier = nullptr;
    CSimpleNotifier* lowerEqTypeNotifier = nullptr;
    // The routing mode of the shown channel, and the name shown and edited in ch_name.
    CSimpleNotifier* stMonoLcrNotifier = nullptr;
    TNameObserver* nameObserver = nullptr;

    // Dynamics: the processors' types shown and the sections shaped for them, the gain-reduction
    // and level meters bound for the shown channel.
    void refreshDynamicsTypes(int channel);
    void addressDynamics1LevelMeters();
    void addressDynamics2LevelMeters();
    CSimpleNotifier* filterTypeNotifier = nullptr;

private:
    // What the code serving both dynamics frames needs of one: processor 1's (the gate frame)
    // or processor 2's (the compressor frame) type pop-up and its pick, the six dials
    // (threshold, range or ratio, attack, decay or knee or width, hold or release, gain), and
    // the level meters (in left and right, out left and right) with their L/R caption.
    struct DynamicsFrame {
        CPopup* typePopup;
        void (selectedChannel::*pick)(int);
        std::array<CDial*, 6> dials;
        QList<QWidget*> levelItems;
    };
    DynamicsFrame dynamicsFrame(int processor);
    // Binds left and right to meter of the even and the odd channel of the shown pair.
    void addressMeterPair(CMeter* left, CMeter* right, const QString& meter);
    // The dynamics notifiers and the type pop-ups' picks.
    void createDynamicsNotifiers(IMemAPI* memApi);
    // A type shown in a type pop-up without the pick that would recall it.
    void showTypeWithoutRecall(CPopup* popup, void (selectedChannel::*pick)(int), int type);
    // The model's value of a parameter of the shown channel's dynamics processor 1 or 2; -1
    // when the channel has no such processor.
    int processorValue(int processor, const char* parameter);

private:
    // The notifiers of the send pairs and the routing mode, and the name observer.
    void createSendsHeaderNotifiers(IMemAPI* memApi);
    // Shows and hides the sections that depend on the channel's kind.
    void showSectionsOf(quint16 kind);
    void connectDisplays();
};
