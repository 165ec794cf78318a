// The Selected Channel window: its Designer form set up, and what the form cannot carry: the
// pop-ups' button text colour, the lists and groupings of its pop-ups, the named addresses
// (several are built from parts), and the links between dials and their displays.
#include "selectedChannel.h"

#include "FormProperties.h"

#include <utility>

namespace {

// The four kinds' alternatives of an address that names each kind's element by one suffix:
// "FEkInput<x>;10FEkMix<x>;08FEkMatrix<x>;03FEkStereo<x>".
QString fourKinds(const char* input, const char* mix, const char* matrix, const char* stereo,
    const char* parameter)
{
    // The five-argument arg replaces the markers in one pass, so %5 fills all four places. With
    // the equalizer elements and kEQ1Q the result is
    // FEkInputEQ/kEQ1Q;10FEkMixEQ/kEQ1Q;08FEkMatrixEQ/kEQ1Q;03FEkStereoEQ/kEQ1Q. This suits only
    // addresses whose parameter has the same name for every kind. Where the names differ, as
    // kChannelPan and kMixToStereoPan do for PanDial, languageChange spells the address out.
    return QStringLiteral("FE%1/%5;10FE%2/%5;08FE%3/%5;03FE%4/%5")
        .arg(QLatin1String(input), QLatin1String(mix), QLatin1String(matrix), QLatin1String(stereo),
            QLatin1String(parameter));
}

} // namespace

// The steps depend on their order. setupUi creates the controls and fills the pointers to them, so
// the styling, the search for pop-ups, the connections and the addresses come after it. init runs
// last, on a window whose texts, addresses and display links are in place.
selectedChannel::selectedChannel(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // A null name falls back to the class name. It is set before setupUi because the code that uic
    // generates names the widget only while its object name is empty, so a caller's name is kept.
    setObjectName(QLatin1String(name ? name : "selectedChannel"));
    setupUi(this);
    NSFormProperties::applyQt3Properties(this);
    // The pop-ups' texts are white on their black.
    for (CPopup* popup : findChildren<CPopup*>())
        popup->setButtonTextColor(Qt::white);

    languageChange();
    // Called from here and not from languageChange, which may run again: plain connect calls add
    // up, so a second run would call each slot twice for one signal.
    connectDisplays();
    init();
}

selectedChannel::~selectedChannel()
{
    // This body runs before the QWidget destructor deletes the remaining child widgets, so the
    // containers are already empty at that stage.
    mixSendWidgets.clear();
    mixPairButtons.clear();
    matrixSendWidgets.clear();
    matrixPairButtons.clear();
    stMonoSendWidgets.clear();
}

// The pairs stand in a table so that one loop wires them all alike; a new dial with a display
// needs only a row. The rows copy the pointers when the method runs, so the controls must exist by
// then.
void selectedChannel::connectDisplays()
{
    // Each dial feeds its display; the editable ones also take a typed number back.
    const struct {
        CDial* dial;
        CLabelDisplay* display;
        // False makes the display output only: it shows the dial's text, but its valueChanged
        // signal is not passed to the dial. The threshold and ratio of the compressor and the
        // threshold, range, decay, attack and hold of the gate are of this sort.
        bool bothWays;
    } pairs[] = {
        { HPFDial, HPFDisplay, true },
        { BalanceDial, BalanceDisplay, true },
        { CSRDial, CSRDisplay, true },
        { PanDial, PanDisplay, true },
        { HADial, HADisplay, true },
        { DirectDial, DirectDisplay, true },
        { eqAtt, eqAttDisplay, true },
        { eqQ_1, eqQ_1Display, true },
        { eqQ_2, eqQ_2Display, true },
        { eqQ_3, eqQ_3Display, true },
        { eqQ_4, eqQ_4Display, true },
        { eqF_1, eqF_1Display, true },
        { eqF_2, eqF_2Display, true },
        { eqF_3, eqF_3Display, true },
        { eqF_4, eqF_4Display, true },
        { eqG_1, eqG_1Display, true },
        { eqG_2, eqG_2Display, true },
        { eqG_3, eqG_3Display, true },
        { eqG_4, eqG_4Display, true },
        { compAttack, compAttackDisplay, true },
        { compKnee, compKneeDisplay, true },
        { compRelease, compReleaseDisplay, true },
        { compGain, compGainDisplay, true },
        { gateGainDial, gateGainDisplay, true },
        { gateFIlterQ, gateFilterQDisplay, true },
        { gateFIlterFreq, gateFilterFreqDisplay, true },
        { compThreshold, compThresholdDisplay, false },
        { compRatio, compRatioDisplay, false },
        { gateThresholdDial, gateThresholdDisplay, false },
        { gateRangeDial, gateRangeDisplay, false },
        { gateDecayDial, gateDecayDisplay, false },
        { gateAttackDial, gateAttackDisplay, false },
        { gateHoldDial, gateHoldDisplay, false },
    };
    for (const auto& pair : pairs) {
        connect(
            pair.dial, &CValueControl::textualValueChange, pair.display, &CLabelDisplay::setText);
        // The two connections face each other: a typed number goes to the dial, and any text the
        // dial then emits comes back through the first connection, so the display ends with the
        // dial's own wording of the value.
        if (pair.bothWays)
            connect(
                pair.display, &CLabelDisplay::valueChanged, pair.dial, &CValueControl::acceptNum);
    }
    // The same two-way link as a row with bothWays set. In spite of its name, stereoFader is not
    // limited to stereo channels: languageChange gives it the fader addresses of inputs, mixes,
    // matrices and stereo.
    connect(stereoFader, &CValueControl::textualValueChange, faderFaderDisplay,
        &CLabelDisplay::setText);
    connect(
        faderFaderDisplay, &CLabelDisplay::valueChanged, stereoFader, &CValueControl::acceptNum);

    // The channel name: its editor over its label on the channel icon.
    connect(
        ch_popup, qOverload<int>(&CPopup::selectionChanged), this, &selectedChannel::updateIcon);
    // These four connections swap the label and the editor. The pop-up's labelEdit gives the
    // editor the focus, and its hideLabel takes the label away. When the editor sends hideEdit the
    // label is shown again, and setLabel hands it the text.
    connect(ch_popup, &CPopup::labelEdit, ch_name, &CNameEditor::focusIn);
    connect(ch_popup, &CPopup::hideLabel, NameEditLabel, &CTransLabel::hideLabel);
    connect(ch_name, &CNameEditor::hideEdit, NameEditLabel, &CTransLabel::showLabel);
    connect(ch_name, &CNameEditor::setLabel, NameEditLabel, &CTransLabel::setText);
}

// Sets everything that passes through tr, which here includes the addresses as well as the visible
// texts. retranslateUi goes first, so where the form sets the same text or list, the values given
// below are the ones that stay.
void selectedChannel::languageChange()
{
    // The title, the pop-ups' texts and the displays' formats.
    retranslateUi(this);

    // Each list is a single string with semicolons between its entries, so a translation has to
    // keep the separators and the order of the entries.
    insertPosPopup->setLabels(tr("PRE EQ;PRE FADER"));
    DirectPointPopup->setLabels(tr("PRE HPF;PRE EQ;PRE FADER"));
    gateFilterType->setLabels(tr("HPF;LPF;BPF"));
    // These strings hold sizes, not words: 8 * 5 = 40 for the icons and 1 + 48 + 8 + 48 + 16 = 121
    // for the input patch. They go through tr too, so a translation has to leave the numbers as
    // they are.
    ch_popup->setGroupOverride(tr("8;8;8;8;8"));
    csInPatchPopup->setGroupOverride(tr("1;48;8;48;16"));

    // Holding each control as a TMemProxy lets one loop serve dials, buttons, pop-ups, meters and
    // curves. A row with one alternative names an input element only, as the kInputDynamics2 rows
    // do. Several controls share a parameter on purpose of display: ModeStMono and ModeLCR both
    // use kStMonoLCR, eqShelfHigh and eqLPF both use kEQ4Type, and CompCurve and compThreshold
    // both use kDynaThreshold. When such an address changes, its partner's row has to change with
    // it.
    const std::pair<TMemProxy*, QString> addresses[] = {
        { channelSelectPopup, QString() },
        { ch_popup,
            QStringLiteral("FEkIconInputChannel/kIconID;10FEkIconMixChannel/kIconID;"
                           "08FEkIconMatrixChannel/kIconID;03FEkIconStereoChannel/kIconID") },
        { csInPatchPopup, QStringLiteral("FEkPatchInInput/kPatchIn;") },
        { onof48v, QStringLiteral("FEkBackupInputHA/kHAPhantom") },
        { HADial, QStringLiteral("FEkBackupInputHA/kHAGain") },
        { phaseOnOff, QStringLiteral("FEkInputPhase/kPhase") },
        { HPFDial, QStringLiteral("FEkInputHPF/kEQHPFFreq") },
        { HPFOnOff, QStringLiteral("FEkInputHPF/kEQHPFOn") },
        { ModeStMono, QStringLiteral("FEkInputStMonoLCR/kStMonoLCR;10FEkMixStMonoLCR/kStMonoLCR") },
        { ModeLCR, QStringLiteral("FEkInputStMonoLCR/kStMonoLCR;10FEkMixStMonoLCR/kStMonoLCR") },
        { PanST, QStringLiteral("FEkInputToStereo/kToStereoOn;10FEkMixToStereo/kMixToStereoOn") },
        { PanMono, QStringLiteral("FEkInputToMono/kToMonoOn;10FEkMixToMono/kMixToMonoOn") },
        { PanDial, QStringLiteral("FEkInputPan/kChannelPan;10FEkMixToStereo/kMixToStereoPan") },
        { PanLCR, QStringLiteral("FEkInputLCR/kLCROn;10FEkMixLCR/kLCROn") },
        { BalanceDial,
            QStringLiteral("FE;10FEkMixBalance/kBalance;08FEkMatrixBalance/kBalance;"
                           "02FEkStereoBalance/kBalance") },
        { CSRDial, QStringLiteral("FEkInputLCR/kLCRControl;10FEkMixLCR/kLCRControl") },
        { eqOn, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQOn") },
        { Equalizer, QStringLiteral("FEkInputEQ;10FEkMixEQ;08FEkMatrixEQ;03FEkStereoEQ") },
        { eqQ_1, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ1Q") },
        { eqQ_2, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ2Q") },
        { eqQ_3, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ3Q") },
        { eqQ_4, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ4Q") },
        { eqF_1, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ1F") },
        { eqF_2, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ2F") },
        { eqF_3, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ3F") },
        { eqF_4, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ4F") },
        { eqG_1, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ1G") },
        { eqG_2, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ2G") },
        { eqG_3, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ3G") },
        { eqG_4, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ4G") },
        { eqAtt,
            fourKinds("kInputAttenuator", "kMixAttenuator", "kMatrixAttenuator",
                "kStereoAttenuator", "kAtt") },
        { eqShelfHigh, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ4Type") },
        { eqLPF, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ4Type") },
        { eqShelfLow, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQ1Type") },
        // Inputs have a filter of their own: the input alternative names the element alone.
        { eqHPF,
            QStringLiteral(
                "FEkInputEQ;10FEkMixEQ/kEQ1Type;08FEkMatrixEQ/kEQ1Type;03FEkStereoEQ/kEQ1Type") },
        { eqType1, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQType") },
        { eqType2, fourKinds("kInputEQ", "kMixEQ", "kMatrixEQ", "kStereoEQ", "kEQType") },
        // Dynamics 1.
        { gateCurve, QStringLiteral("FEkInputDynamics1/kDynaThreshold") },
        { gateCompCurve,
            fourKinds("kInputDynamics1", "kMixDynamics", "kMatrixDynamics", "kStereoDynamics",
                "kDynaThreshold") },
        { gateOn,
            fourKinds("kInputDynamics1", "kMixDynamics", "kMatrixDynamics", "kStereoDynamics",
                "kDynaOn") },
        { gateThresholdDial, QStringLiteral("FEkInputDynamics1/kDynaThreshold") },
        { gateRangeDial, QStringLiteral("FEkInputDynamics1/kDynaRange") },
        { gateAttackDial, QStringLiteral("FEkInputDynamics1/kDynaAttack") },
        { gateGainDial, QStringLiteral("FEkInputDynamics1/kDynaGain") },
        { gateFIlterQ, QStringLiteral("FEkInputDynamics1/kDynaFilterQ") },
        { gateFIlterFreq, QStringLiteral("FEkInputDynamics1/kDynaFilterFreq") },
        { gateFilterType, QStringLiteral("FEkInputDynamics1/kDynaFilterType") },
        { gateFilterOnOff, QStringLiteral("FEkInputDynamics1/kDynaFilterOn") },
        { gateSourcePopup,
            fourKinds("kInputDynamics1", "kMixDynamics", "kMatrixDynamics", "kStereoDynamics",
                "kDynaKeyIn") },
        { gateCue, QStringLiteral("FEkSetupCueKeyIn/kCueOn") },
        { gateLevelInMeterL,
            QStringLiteral(
                "FEkMeterInput/kMeterInPostEQ;10FEkMeterMix/kMeterOutPostEQ;08FEkMeterMatrix/"
                "kMeterOutPostEQ;03FEkMeterStereo/kMeterOutPostEQ") },
        { gateCompGRMeterL, QString() },
        // Dynamics 2.
        { CompCurve, QStringLiteral("FEkInputDynamics2/kDynaThreshold") },
        { compOn, QStringLiteral("FEkInputDynamics2/kDynaOn") },
        { compThreshold, QStringLiteral("FEkInputDynamics2/kDynaThreshold") },
        { compAttack, QStringLiteral("FEkInputDynamics2/kDynaAttack") },
        { compKeyInPopup, QStringLiteral("FEkInputDynamics2/kDynaKeyIn") },
        // Both level meters before dynamics 2 read the channel's own input meter.
        { compLevelInMeterL, QStringLiteral("FEkMeterInput/kMeterInPostDYN1") },
        { compLevelInMeterR, QStringLiteral("FEkMeterInput/kMeterInPostDYN1") },
        { compLevelOutMeterL, QString() },
        { compLevelOutMeterR, QString() },
        { compGRMeterL, QString() },
        // Insert and direct out.
        { insertOn,
            fourKinds(
                "kInputInsert", "kMixInsert", "kMatrixInsert", "kStereoInsert", "kInsertOn") },
        { insertOutOutPopup, QString() },
        { insertOutInPopup, QString() },
        { insertInPopup,
            fourKinds("kPatchInInsertInput", "kPatchInInsertMix", "kPatchInInsertMatrix",
                "kPatchInInsertStereo", "kPatchIn") },
        { insertPosPopup,
            fourKinds("kInputInsert", "kMixInsert", "kMatrixInsert", "kStereoInsert",
                "kInsertLocation") },
        { DirectOnOff, QStringLiteral("FEkInputDirectOut/kDirectOutOn") },
        { DirectDial, QStringLiteral("FEkInputDirectOut/kDirectOutLevel") },
        { DirectPointPopup, QStringLiteral("FEkInputDirectOut/kDirectOutLocation") },
        // Safes, groups, fader.
        { delayRecall,
            fourKinds("kSetupRecallSafeIn", "kSetupRecallSafeMix", "kSetupRecallSafeMatrix",
                "kSetupRecallSafeStereo", "kRecallSafeOn") },
        { delayMute,
            fourKinds("kMuteSafeInput", "kMuteSafeMix", "kMuteSafeMatrix", "kMuteSafeStereo",
                "kMuteSafeOn") },
        { faderOn, fourKinds("kInputOn", "kMixOn", "kMatrixOn", "kStereoOn", "kChannelOn") },
        { stereoFader,
            fourKinds("kInputFader", "kMixFader", "kMatrixFader", "kStereoFader", "kFader") },
        { faderMeterSigma,
            QStringLiteral("FEkMeterInputSigma/kMeterInPreAtt;10FEkMeterMixSigma/"
                           "kMeterOutPostOn;08FEkMeterMatrixSigma/"
                           "kMeterOutPostOn;03FEkMeterStereoSigma/kMeterOutPostOn") },
        { faderMeter,
            QStringLiteral(
                "FEkMeterInput/kMeterInPreAtt;10FEkMeterMix/kMeterOutPostOn;08FEkMeterMatrix/"
                "kMeterOutPostOn;03FEkMeterStereo/kMeterOutPostOn") },
        { faderCue,
            fourKinds(
                "kSetupCueInput", "kSetupCueMix", "kSetupCueMatrix", "kSetupCueStereo", "kCueOn") },
    };
    // tr looks up the finished address, after fourKinds has joined its parts, and returns it
    // unchanged when no translation exists. The byte array is a temporary, but it lives to the end
    // of the full expression, so the pointer stays valid during the call.
    for (const auto& [proxy, address] : addresses)
        proxy->setNamedAddress(tr(address.toLatin1().constData()));

    // The level meters of dynamics 1 share one address per side of the processor.
    gateLevelInMeterR->setNamedAddress(gateLevelInMeterL->namedAddress());
    // Written out because the parameter differs: inputs use kMeterInPostDYN1, the other kinds
    // kMeterOutPostDYN. The input alternative is also the address of compLevelInMeterL and
    // compLevelInMeterR, so for an input the meters after dynamics 1 and those before dynamics 2
    // read the same point.
    const QString afterDynamics
        = tr("FEkMeterInput/kMeterInPostDYN1;10FEkMeterMix/kMeterOutPostDYN;"
             "08FEkMeterMatrix/kMeterOutPostDYN;03FEkMeterStereo/kMeterOutPostDYN");
    gateLevelOutMeterL->setNamedAddress(afterDynamics);
    gateLevelOutMeterR->setNamedAddress(afterDynamics);

    // The array position ties a button to its number: entry i gets assignment i + 1, so the
    // buttons must stay in ascending order.
    COnOffButton* dca[8] = { dca_1, dca_2, dca_3, dca_4, dca_5, dca_6, dca_7, dca_8 };
    COnOffButton* mute[8] = { mute_1, mute_2, mute_3, mute_4, mute_5, mute_6, mute_7, mute_8 };
    for (int i = 0; i < 8; ++i) {
        // The parameter names count from 1, so i = 0 gives FEkInputDCA/kDCAAssign1 and i = 7 gives
        // FEkInputDCA/kDCAAssign8.
        const QByteArray n = QByteArray::number(i + 1);
        dca[i]->setNamedAddress(tr(("FEkInputDCA/kDCAAssign" + n).constData()));
        // Unlike the DCA address, this one has an alternative for each kind, and the number goes
        // into all four. For i = 2 it becomes
        // FEkInputMute/kMuteAssign3;10FEkMixGroup/kMuteAssign3;08FEkMatrixGroup/kMuteAssign3;03FEkStereoGroup/kMuteAssign3.
        // fourKinds is no help here, as it takes the parameter as a fixed text and the number
        // changes with each pass.
        mute[i]->setNamedAddress(tr(("FEkInputMute/kMuteAssign" + n + ";10FEkMixGroup/kMuteAssign"
            + n + ";08FEkMatrixGroup/kMuteAssign" + n + ";03FEkStereoGroup/kMuteAssign" + n)
                                        .constData()));
    }
}
