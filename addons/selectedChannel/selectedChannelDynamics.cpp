// The window's two dynamics sections: the type lists of the channel's kind, the recall of a
// picked type's library entry, the shaping of a section for its processor's type (curve,
// groups, captions, the dials' parameters and value tables), the side-chain filter's Q, and the
// gain-reduction and level meters of the shown channel.
#include "selectedChannel.h"

#include "CCompCurve.h"
#include "CDial.h"
#include "CGateCurve.h"
#include "CMeter.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "IMemAPI.h"
#include "Serch.h"
#include "StateDisplayWidget.h"

#include <QFrame>
#include <QLabel>

namespace {

// The processor types, the values of kDynaType, in the order of the name list.
enum DynamicsType : int {
    // These numbers index the name list, bound the pop-up ranges and are handed to the library
    // recall as they stand, so a new type must take the same position here and in kTypeNames.
    kGate = 0,
    kDucking = 1,
    kCompressor = 2,
    kExpander = 3,
    kCompanderHard = 4,
    kCompanderSoft = 5,
    kDeEsser = 6,
    // Bound for a type read from the model: refreshDynamicsTypes drops values outside 0 to 6
    // before it uses them as an index.
    kTypeCount = 7,
};
const char kTypeNames[] = "GATE;DUCKING;COMPRESSOR;EXPANDER;COMPANDER-H;COMPANDER-S;DE-ESSER";

bool isGateType(int type)
{
    return type == kGate || type == kDucking;
}
// The expander counts as a compressor here: in section 1 it gets the same curve, dial parameters,
// value tables and captions.
bool isCompressorType(int type)
{
    return type == kCompressor || type == kExpander;
}
bool isCompanderType(int type)
{
    return type == kCompanderHard || type == kCompanderSoft;
}

// By kind, in the order input, mix, matrix, stereo (Serch).
const QString kDynamicsElement[4]
    = { QStringLiteral("kInputDynamics1"), QStringLiteral("kMixDynamics"),
          QStringLiteral("kMatrixDynamics"), QStringLiteral("kStereoDynamics") };
const char* const kDynamics1Prefix[4]
    = { "FEkInputDynamics1/", "10FEkMixDynamics/", "08FEkMatrixDynamics/", "03FEkStereoDynamics/" };
// These carry no channel code, unlike the single-path lists below: addressMeterPair puts the two
// hex digits of the even and of the odd channel in front.
const QString kGainReductionMeter[4] = { QStringLiteral("kMeterInput/kMeterInDYN1GR"),
    QStringLiteral("kMeterMix/kMeterOutDYNGR"), QStringLiteral("kMeterMatrix/kMeterOutDYNGR"),
    QStringLiteral("kMeterStereo/kMeterOutDYNGR") };

// The parameters of a section's six dials, in the order of the dials (threshold, range or
// ratio, attack, decay or knee or width, hold or release, gain). Processor 1 of an input calls
// its release time kDynaDecay.
constexpr int kDialCount = 6;
// The sixth entry goes unread: a gate type binds only the first five dials.
const char* const kGateParameters[kDialCount]
    = { "kDynaThreshold", "kDynaRange", "kDynaAttack", "kDynaDecay", "kDynaHold", "kDynaGain" };
// This differs from kCompressorParameters in the fifth entry alone, where the release dial is
// bound to kDynaDecay.
const char* const kInputCompressorParameters[kDialCount]
    = { "kDynaThreshold", "kDynaRatio", "kDynaAttack", "kDynaKnee", "kDynaDecay", "kDynaGain" };
const char* const kCompressorParameters[kDialCount]
    = { "kDynaThreshold", "kDynaRatio", "kDynaAttack", "kDynaKnee", "kDynaRelease", "kDynaGain" };
constexpr int kReleaseDial = 4;

const char kDynamics2Prefix[] = "FEkInputDynamics2/";

// Value tables of the dials.
enum DialTable : int {
    kGateRangeTable = -9,
    kDuckingRangeTable = -1,
    kHoldTable = 4,
    kReleaseTable = 5,
    kRatioTable = 6,
    kCompanderGainTable = 7,
    kKneeTable = 8,
    kDeEsserFrequencyTable = 10,
    kCompressorGainTable = 1000,
    kCompanderWidthTable = 1001,
};

// States of the switching captions.
constexpr int kRangeCaption = 0, kRatioCaption = 1;
constexpr int kDecayCaption = 0, kKneeCaption = 1, kWidthCaption = 2;
constexpr int kHoldCaption = 0, kReleaseCaption = 1;
constexpr int kCompRatioCaption = 0, kFreqCaption = 1;
constexpr int kCompKneeCaption = 0, kCompWidthCaption = 1;
constexpr int kNoMarks = 0, kLeftRightMarks = 1;

// The side-chain filter type with a Q: BPF.
constexpr int kBandPassFilter = 2;

const char kGateImage[] = "zt4r_slch_lmt_dyna_gr_on_gate.png";
const char kCompressorImage[] = "zt4r_slch_lmt_dyna_gr_on_comp.png";

// The addresses of one meter point over the four kinds, for a channel with one signal path.
const char kSinglePathGainReduction[]
    = "FEkMeterInput/kMeterInDYN1GR;10FEkMeterMix/kMeterOutDYNGR;08FEkMeterMatrix/"
      "kMeterOutDYNGR;03FEkMeterStereo/kMeterOutDYNGR";
const char kSinglePathPostEq[]
    = "FEkMeterInput/kMeterInPostEQ;10FEkMeterMix/kMeterOutPostEQ;08FEkMeterMatrix/"
      "kMeterOutPostEQ;03FEkMeterStereo/kMeterOutPostEQ";
const char kSinglePathPostDynamics1[]
    = "FEkMeterInput/kMeterInPostDYN1;10FEkMeterMix/kMeterOutPostDYN;08FEkMeterMatrix/"
      "kMeterOutPostDYN;03FEkMeterStereo/kMeterOutPostDYN";

QString concat(const char* prefix, const char* parameter)
{
    return QLatin1String(prefix) + QLatin1String(parameter);
}

// The dials a re-shaping gives another value table; once it is done each shows its value in
// its new table.
class DialTables {
public:
    // Switches the table at once but leaves the display for showValues, because the dial's address
    // is usually still to be changed. The dials belong to the window; the list merely remembers
    // them.
    void set(CDial* dial, int table)
    {
        dial->setTableId(table);
        m_dials.append(dial);
    }
    void showValues()
    {
        // A dial whose table was not set in this round is not in the list and gets no call here.
        for (CDial* dial : m_dials)
            dial->emitValueChanges(false);
    }

private:
    QList<CDial*> m_dials;
};

} // namespace

// Gathers a section's widgets so that shared code can treat both alike. Processors count from 1
// here, and any other value gives section 2. The order inside the lists matters: dials follow the
// parameter arrays, and level items are in left, in right, out left, out right, caption.
selectedChannel::DynamicsFrame selectedChannel::dynamicsFrame(int processor)
{
    if (processor == 1)
        return { gateTypePopup, &selectedChannel::popupDynamics1TypeChange,
            { gateThresholdDial, gateRangeDial, gateAttackDial, gateDecayDial, gateHoldDial,
                gateGainDial },
            { gateLevelInMeterL, gateLevelInMeterR, gateLevelOutMeterL, gateLevelOutMeterR,
                gateLRLabel } };
    return { compTypePopup, &selectedChannel::popupDynamics2TypeChange,
        { compThreshold, compRatio, compAttack, compKnee, compRelease, compGain },
        { compLevelInMeterL, compLevelInMeterR, compLevelOutMeterL, compLevelOutMeterR,
            compLRLabel } };
}

// Both channels of a pair lead to the same two addresses: for index 5 the left meter gets code 04
// and the right one 05, and index 4 gives the same result.
void selectedChannel::addressMeterPair(CMeter* left, CMeter* right, const QString& meter)
{
    QString even, odd;
    pairChannelCodes(channelIndexInKind(), even, odd);
    readdress(left, even + meter);
    readdress(right, odd + meter);
}

// Called at the end of createNotifiers, which has just deleted the previous notifiers. Those made
// here go into the same list through addModelNotifier and so are deleted with the next model. The
// two pop-up connections are not in that list and survive, which is why they must be unique: a
// doubled one would recall the library twice for one pick.
void selectedChannel::createDynamicsNotifiers(IMemAPI* m)
{
    addModelNotifier(m,
        QStringLiteral("FEkInputDynamics1/kDynaType;10FEkMixDynamics/kDynaType;"
                       "08FEkMatrixDynamics/kDynaType;03FEkStereoDynamics/kDynaType"),
        -1, SLOT(dynamics1TypeChange(int)));
    addModelNotifier(
        m, QStringLiteral("FEkInputDynamics2/kDynaType"), -1, SLOT(dynamics2TypeChange(int)));
    filterTypeNotifier = addModelNotifier(
        m, QStringLiteral("FEkInputDynamics1/kDynaFilterType"), 0, SLOT(filterModeChanged(int)));
    addModelNotifier(m,
        QStringLiteral("FEkInputDynamics1/kDynaOn;10FEkMixDynamics/kDynaOn;"
                       "08FEkMatrixDynamics/kDynaOn;03FEkStereoDynamics/kDynaOn"),
        -1, SLOT(handleGateMeterOnOff(int)));
    addModelNotifier(
        m, QStringLiteral("FEkInputDynamics2/kDynaOn"), -1, SLOT(handleCompMeterOnOff(int)));
    // Once, whatever the number of models the window is given.
    connect(gateTypePopup, &CPopup::rawSelectionChanged, this,
        &selectedChannel::popupDynamics1TypeChange, Qt::UniqueConnection);
    connect(compTypePopup, &CPopup::rawSelectionChanged, this,
        &selectedChannel::popupDynamics2TypeChange, Qt::UniqueConnection);
}

// Reads a parameter of the shown channel's processor 1 or 2. The result is -1 when the channel's
// kind has no such processor, as with processor 2 on a bus, and callers test for a negative value
// before using it. For processor 1 on a mix bus the address becomes kMixDynamics/kDynaType, read
// at the bus's index within its kind.
int selectedChannel::processorValue(int processor, const char* parameter)
{
    const quint16 kind = channelKind(channelProxy ? channelProxy->getValue() : -1);
    QString element;
    if (processor == 2)
        element = kind & kInputSide ? QStringLiteral("kInputDynamics2") : QString();
    else if (!Serch<QString>().pick(kDynamicsElement, &element, kind))
        element.clear();
    if (element.isEmpty())
        return -1;
    // Held in a variable because constData points into it and must stay valid during the call
    // below.
    const QByteArray address = (element + QLatin1Char('/') + QLatin1String(parameter)).toLatin1();
    return modelValue(address.constData(), channelIndexInKind());
}

// Sets the pop-up to a type that came from the model. The pick handler is disconnected meanwhile,
// since a selection signal would otherwise count as a user's pick and recall a library entry over
// the current settings. The member pointer must be the one used in createDynamicsNotifiers, or the
// disconnect finds nothing.
void selectedChannel::showTypeWithoutRecall(
    CPopup* popup, void (selectedChannel::*pick)(int), int type)
{
    disconnect(popup, &CPopup::rawSelectionChanged, this, pick);
    popup->setRawSelection(type);
    connect(popup, &CPopup::rawSelectionChanged, this, pick, Qt::UniqueConnection);
}

void selectedChannel::popupDynamics1TypeChange(int type)
{
    // The library call counts processors from 0, while dynamicsFrame and processorValue count from
    // 1.
    recallDynamicsLibrary(type, 0);
}

void selectedChannel::popupDynamics2TypeChange(int type)
{
    recallDynamicsLibrary(type, 1);
}

// Handles a user's pick: asks the model for the recall, then reads the type back and puts the
// pop-up on it. The section's dials and captions are not touched here; they follow from the type
// notifiers. The recall takes the full channel number, not the index within the kind.
void selectedChannel::recallDynamicsLibrary(int type, int processor)
{
    IMemAPI* m = memAPI();
    if (!m || !channelProxy)
        return;
    // Without the extended interface the cast gives null and nothing is recalled, yet the pop-up
    // is still set back to the held type below.
    if (auto* xtnd = dynamic_cast<IMemAPIxtnd*>(m->MAPI_xtnd(nullptr)))
        xtnd->MAPI_recallDynamicsLibrary(type, channelProxy->getValue(), processor);
    // The pick itself changes no type: the pop-up shows the processor's type as the model holds
    // it, the recalled one when the recall took, the old one when the model refused it.
    const int held = processorValue(processor == 0 ? 1 : 2, "kDynaType");
    if (held < 0)
        return;
    const DynamicsFrame frame = dynamicsFrame(processor + 1);
    showTypeWithoutRecall(frame.typePopup, frame.pick, held);
}

// Reshapes section 1 for a type, called by the notifier and by refreshDynamicsTypes. Value tables
// are set first, then captions, groups and addresses, and the dials show their values at the very
// end. On an input, a type outside GATE to EXPANDER leaves curves, tables and bindings as they
// were, but hides the gain and filter groups.
void selectedChannel::dynamics1TypeChange(int v)
{
    const DynamicsFrame frame = dynamicsFrame(1);
    showTypeWithoutRecall(frame.typePopup, frame.pick, v);
    const quint16 kind = channelKind(channelProxy ? channelProxy->getValue() : -1);
    const auto& dials = frame.dials;
    DialTables tables;

    if (kind & kInputSide) {
        // Stays null together with a bound of 0, so the loop that reads it does not run for a type
        // without a parameter set.
        const char* const* parameters = nullptr;
        int bound = 0;
        bool gain = false;
        bool filter = false;
        if (isGateType(v)) {
            gateCurve->show();
            gateCompCurve->hide();
            tables.set(gateRangeDial, v == kGate ? kGateRangeTable : kDuckingRangeTable);
            tables.set(gateDecayDial, kReleaseTable);
            tables.set(gateHoldDial, kHoldTable);
            // The gain dial keeps its binding.
            parameters = kGateParameters;
            // The gain group is hidden for these types, so the sixth dial is out of sight and can
            // be left alone.
            bound = kDialCount - 1;
            filter = true;
        } else if (isCompressorType(v)) {
            gateCompCurve->show();
            gateCurve->hide();
            tables.set(gateRangeDial, kRatioTable);
            tables.set(gateDecayDial, kKneeTable);
            tables.set(gateHoldDial, kReleaseTable);
            tables.set(gateGainDial, kCompressorGainTable);
            parameters = kInputCompressorParameters;
            bound = kDialCount;
            gain = true;
        }
        // From here on the gain flag stands for the compressor shape as a whole: true gives ratio,
        // knee and release captions, false gives range, decay and hold.
        gateGainGroup->setVisible(gain);
        gateRangeRatioLabel->setValue(gain ? kRatioCaption : kRangeCaption);
        gateDecayKneeWidthLabel->setValue(gain ? kKneeCaption : kDecayCaption);
        gateHoldReleaseLabel->setValue(gain ? kReleaseCaption : kHoldCaption);
        gateFilterGroup->setVisible(filter);
        if (memAPI())
            changeMeterKind(v, modelValue("kInputDynamics1/kDynaOn", channelIndexInKind()));
        // The cue button needs both the filter, which the gate types alone have, and an unlocked
        // window.
        gateCue->setVisible(filter && !isLocked());
        for (int k = 0; k < bound; ++k)
            readdress(dials[k], concat(kDynamics1Prefix[0], parameters[k]));
    } else if (kind != kNoChannel) {
        // The fourth and sixth dials differ between the bus types: knee and compressor gain here,
        // width and compander gain for the companders. Ratio and release are common to them and
        // are set after the branch.
        if (isCompressorType(v)) {
            tables.set(gateDecayDial, kKneeTable);
            tables.set(gateGainDial, kCompressorGainTable);
        } else if (isCompanderType(v)) {
            tables.set(gateDecayDial, kCompanderWidthTable);
            tables.set(gateGainDial, kCompanderGainTable);
        }
        tables.set(gateRangeDial, kRatioTable);
        tables.set(gateHoldDial, kReleaseTable);
        gateGainGroup->show();
        gateDecayKneeWidthLabel->setValue(isCompanderType(v) ? kWidthCaption : kKneeCaption);
        gateHoldReleaseLabel->setValue(kReleaseCaption);
        gateCue->hide();
        gateRangeRatioLabel->setValue(kRatioCaption);
        // A bus's processor is a compressor whatever its type: its curve is the compressor's.
        gateCurve->hide();
        gateCompCurve->show();
        for (int k = 0; k < kDialCount; ++k) {
            // One address for each of the four kinds, each closed by a semicolon. For the second
            // dial this gives FEkInputDynamics1/kDynaRatio;10FEkMixDynamics/kDynaRatio; and the
            // same for matrix and stereo.
            QString address;
            for (int group = 0; group < 4; ++group) {
                const bool inputRelease = group == 0 && k == kReleaseDial;
                address += concat(kDynamics1Prefix[group],
                               inputRelease ? "kDynaHold" : kCompressorParameters[k])
                    + QLatin1Char(';');
            }
            readdress(dials[k], address);
        }
    }
    // Must come after the rebinding: shown earlier, a dial would put the old parameter's value
    // into the new table.
    tables.showValues();
}

// Reshapes section 2 for a type. Tables, captions and groups change only while an input-side
// channel is shown, whereas the dial addresses, which name input elements alone, are set for
// whatever kind is shown. GATE and DUCKING bind nothing.
void selectedChannel::dynamics2TypeChange(int v)
{
    const DynamicsFrame frame = dynamicsFrame(2);
    showTypeWithoutRecall(frame.typePopup, frame.pick, v);
    const quint16 kind = channelKind(channelProxy ? channelProxy->getValue() : -1);
    const auto& dials = frame.dials;
    DialTables tables;

    if (kind & kInputSide) {
        if (v == kCompressor) {
            tables.set(compKnee, kKneeTable);
            tables.set(compGain, kCompressorGainTable);
            // Needed even though both shapes use the same table, because DE-ESSER leaves the
            // frequency table on this dial.
            tables.set(compRatio, kRatioTable);
        } else if (isCompanderType(v)) {
            tables.set(compKnee, kCompanderWidthTable);
            tables.set(compGain, kCompanderGainTable);
            tables.set(compRatio, kRatioTable);
        } else if (v == kDeEsser) {
            // The ratio dial serves as the frequency dial. The other tables can stay, as the
            // attack, release, gain and knee groups are hidden below.
            tables.set(compRatio, kDeEsserFrequencyTable);
        }
        const bool deEsser = v == kDeEsser;
        compRatioFreqLabel->setValue(deEsser ? kFreqCaption : kCompRatioCaption);
        compKneeWidthLabel->setValue(isCompanderType(v) ? kCompWidthCaption : kCompKneeCaption);
        for (QFrame* group : { compAttackGroup, compReleaseGroup, compGainGroup, compKneeGroup })
            group->setVisible(!deEsser);
        // The de-esser's key-in is fixed: its caption takes the pop-up's place.
        compKeyInPopup->setEnabled(!deEsser);
        compKeyInPopup->setVisible(!deEsser);
        compKeyInDeEsser->setVisible(deEsser);
    }
    // All six dials are bound again, so that coming from DE-ESSER the ratio dial gets kDynaRatio
    // back in place of kDynaRelease.
    if (v >= kCompressor && v <= kCompanderSoft) {
        for (int k = 0; k < kDialCount; ++k)
            readdress(dials[k], concat(kDynamics2Prefix, kCompressorParameters[k]));
    } else if (v == kDeEsser) {
        readdress(compThreshold, concat(kDynamics2Prefix, "kDynaThreshold"));
        // The de-esser's frequency.
        readdress(compRatio, concat(kDynamics2Prefix, "kDynaRelease"));
    }
    tables.showValues();
}

void selectedChannel::filterModeChanged(int v)
{
    filterQGroup->setVisible(v == kBandPassFilter);
}

// Fills each type pop-up with the full name list and then removes what the section does not offer.
// The raw selection is used as the type itself in both directions, so the trimmed lists have to
// keep the numbering of the full one.
void selectedChannel::changeDynamics1Popuplabel(int ch)
{
    const quint16 kind = channelKind(ch);
    const QString names = tr(kTypeNames);
    if (kind & kInputSide) {
        // Processor 1: GATE to EXPANDER; processor 2: COMPRESSOR, the companders, DE-ESSER.
        gateTypePopup->mappingsDelete();
        gateTypePopup->setLabels(names);
        gateTypePopup->removeMenuRange(kCompanderHard, kDeEsser);
        compTypePopup->mappingsDelete();
        compTypePopup->setLabels(names);
        // The higher range goes first, so the numbers of the lower one still hold even if the list
        // closes up after a removal.
        compTypePopup->removeMenuRange(kExpander, kExpander);
        compTypePopup->removeMenuRange(kGate, kDucking);
    } else if (kind != kNoChannel) {
        // A bus: COMPRESSOR to COMPANDER-S.
        gateTypePopup->mappingsDelete();
        gateTypePopup->setLabels(names);
        gateTypePopup->removeMenuRange(kDeEsser, kDeEsser);
        gateTypePopup->removeMenuRange(kGate, kDucking);
    } else {
        gateTypePopup->setLabels(tr("error"));
    }
}

// Pulls the current types from the model and runs the same handlers the notifiers use. The kind
// comes from ch, but the types and the handlers go by channelProxy, so channelProxy must already
// hold ch.
void selectedChannel::refreshDynamicsTypes(int ch)
{
    if (!memAPI())
        return;
    const quint16 kind = channelKind(ch);
    if (kind == kNoChannel)
        return;
    // A translation has to keep the semicolons and the order of the names; the size checks below
    // cover one with fewer entries.
    const QStringList names = tr(kTypeNames).split(QLatin1Char(';'));
    const bool inputSide = kind & kInputSide;
    const int type1 = processorValue(1, "kDynaType");
    if (type1 >= 0 && type1 < kTypeCount) {
        // The name shows where the section's list offers the type.
        const bool offered
            = inputSide ? type1 <= kExpander : type1 >= kCompressor && type1 <= kCompanderSoft;
        // An input offers types 0 to 3 and a bus 2 to 5, so COMPANDER-H (4) on an input sets no
        // text here.
        if (offered && type1 < names.size())
            gateTypePopup->setText(names.at(type1));
        // Runs for a type the list does not offer as well, so the section still reacts to what the
        // model holds.
        dynamics1TypeChange(type1);
    }
    if (!inputSide)
        return;
    const int type2 = processorValue(2, "kDynaType");
    if (type2 >= 0 && type2 < kTypeCount) {
        if (type2 < names.size())
            compTypePopup->setText(names.at(type2));
        dynamics2TypeChange(type2);
    }
}

// Brings the gain-reduction meters in line with the processors' on states. On a bus the second
// value is -1, so the meters of section 2 are left as they are. Like refreshDynamicsTypes, it
// expects ch to be the channel in channelProxy.
void selectedChannel::dyanmicsGRMeterState(int ch)
{
    if (!memAPI() || channelKind(ch) == kNoChannel)
        return;
    const int on1 = processorValue(1, "kDynaOn");
    if (on1 >= 0)
        handleGateMeterOnOff(on1);
    const int on2 = processorValue(2, "kDynaOn");
    if (on2 >= 0)
        handleCompMeterOnOff(on2);
}

// Sets image, addresses and visibility of section 1's gain-reduction meters; nv is the processor's
// on state. It also runs when the pair flag changes, because pairing decides whether one or two
// meters are needed.
void selectedChannel::handleGateMeterOnOff(int nv)
{
    // For a bus the image does not depend on the type.
    if (memAPI())
        changeMeterKind(modelValue("kInputDynamics1/kDynaType", channelIndexInKind()), nv);
    const quint16 kind = channelKind(channelProxy ? channelProxy->getValue() : -1);
    if (isSinglePathChannel()) {
        readdress(gateCompGRMeterR, QLatin1String(kSinglePathGainReduction));
    } else {
        QString meter;
        if (Serch<QString>().pick(kGainReductionMeter, &meter, kind))
            addressMeterPair(gateCompGRMeterL, gateCompGRMeterR, meter);
    }
    // A single path uses the right meter alone; the left one joins for stereo kinds and for mix or
    // matrix buses that are paired.
    const bool twoPaths = kind == kStereoInput || kind == kStereoChannel
        || (kind & (kMixChannel | kMatrixChannel) && outputPairFlag() != 0);
    gateCompGRMeterL->setVisible(nv != 0 && twoPaths);
    gateCompGRMeterR->setVisible(nv != 0);
}

// Only the input kinds have a second processor: a stereo input shows two meters, a mono input the
// right one, and for other kinds both are hidden whatever nv says.
void selectedChannel::handleCompMeterOnOff(int nv)
{
    const quint16 kind = channelKind(channelProxy ? channelProxy->getValue() : -1);
    if (kind == kStereoInput) {
        addressMeterPair(compGRMeterL, compGRMeterR, QStringLiteral("kMeterInput/kMeterInDYN2GR"));
        compGRMeterL->setVisible(nv != 0);
        compGRMeterR->setVisible(nv != 0);
    } else if (kind == kInputChannel) {
        readdress(compGRMeterR, QStringLiteral("FEkMeterInput/kMeterInDYN2GR"));
        compGRMeterR->setVisible(nv != 0);
        compGRMeterL->hide();
    } else {
        compGRMeterL->hide();
        compGRMeterR->hide();
    }
}

void selectedChannel::changeMeterKind(int type, int)
{
    const quint16 kind = channelKind(channelProxy ? channelProxy->getValue() : -1);
    const char* image = nullptr;
    if (!(kind & kInputSide))
        image = kCompressorImage;
    else if (type == kGate)
        image = kGateImage;
    else if (type == kDucking || isCompressorType(type))
        image = kCompressorImage;
    for (CMeter* meter : { gateCompGRMeterL, gateCompGRMeterR }) {
        // On an input, types 4 to 6 pick no image, and the meters keep the one they had.
        if (image)
            meter->setChangeMeterImage(QLatin1String(image));
        meter->update();
    }
}

// Binds section 1's level meters to the points before and after the processor: post EQ as
// in-level, post dynamics as out-level. The single-path strings already contain their codes; the
// others are bare, because change_InputOutputMeter adds the even and odd channel codes.
void selectedChannel::addressDynamics1LevelMeters()
{
    const quint16 kind = channelKind(channelProxy ? channelProxy->getValue() : -1);
    QString in, out;
    // Tested first, so the mix and matrix branches below are reached for paired buses alone.
    if (isSinglePathChannel()) {
        in = QLatin1String(kSinglePathPostEq);
        out = QLatin1String(kSinglePathPostDynamics1);
    } else if (kind == kStereoInput) {
        in = QStringLiteral("kMeterInput/kMeterInPostEQ");
        out = QStringLiteral("kMeterInput/kMeterInPostDYN1");
    } else if (kind == kStereoChannel) {
        in = QStringLiteral("kMeterStereo/kMeterOutPostEQ");
        out = QStringLiteral("kMeterStereo/kMeterOutPostDYN");
    } else if (kind == kMixChannel) {
        in = QStringLiteral("kMeterMix/kMeterOutPostEQ");
        out = QStringLiteral("kMeterMix/kMeterOutPostDYN");
    } else if (kind == kMatrixChannel) {
        in = QStringLiteral("kMeterMatrix/kMeterOutPostEQ");
        out = QStringLiteral("kMeterMatrix/kMeterOutPostDYN");
    } else {
        return;
    }
    QList<QWidget*> items = dynamicsFrame(1).levelItems;
    change_InputOutputMeter(items, in, out);
}

// The processors run in series: the point after processor 1, which is section 1's out-level, is
// the in-level here.
void selectedChannel::addressDynamics2LevelMeters()
{
    const quint16 kind = channelKind(channelProxy ? channelProxy->getValue() : -1);
    QString in, out;
    if (kind == kStereoInput) {
        in = QStringLiteral("kMeterInput/kMeterInPostDYN1");
        out = QStringLiteral("kMeterInput/kMeterInPostDYN2");
    } else if (kind == kInputChannel) {
        in = QStringLiteral("FEkMeterInput/kMeterInPostDYN1");
        // Addressed with its prefix because a mono input is a single path, for which no channel
        // code is added later.
        out = QStringLiteral("FEkMeterInput/kMeterInPostDYN2");
    } else {
        return;
    }
    QList<QWidget*> items = dynamicsFrame(2).levelItems;
    change_InputOutputMeter(items, in, out);
}

// The two address arguments are the in-level and the out-level, not left and right. With two paths
// and index 3, the four meters get 02 plus in, 03 plus in, 02 plus out and 03 plus out. With one
// path the addresses are used unchanged.
void selectedChannel::change_InputOutputMeter(
    QList<QWidget*>& widgetList, QString& leftAdress, QString& rightAdress)
{
    // In-level left and right, out-level left and right, the L/R caption.
    constexpr int kItems = 5;
    // The fixed positions 0 to 4 are read below, so a shorter list must stop here.
    if (widgetList.size() < kItems)
        return;
    QString addresses[4];
    const bool singlePath = isSinglePathChannel();
    if (singlePath) {
        // One path: the inner two meters, side by side.
        addresses[1] = leftAdress;
        addresses[2] = rightAdress;
        widgetList.at(0)->hide();
        widgetList.at(3)->hide();
    } else {
        QString even, odd;
        pairChannelCodes(channelIndexInKind(), even, odd);
        addresses[0] = even + leftAdress;
        addresses[1] = odd + leftAdress;
        addresses[2] = even + rightAdress;
        addresses[3] = odd + rightAdress;
        widgetList.at(0)->show();
        widgetList.at(3)->show();
    }
    if (auto* marks = dynamic_cast<StateDisplayWidget*>(widgetList.at(4)))
        marks->setValue(singlePath ? kNoMarks : kLeftRightMarks);
    for (int i = 0; i < 4; ++i) {
        auto* meter = qobject_cast<CMeter*>(widgetList.at(i));
        // In the single-path case the outer two addresses are empty; those meters are hidden and
        // keep their former binding.
        if (meter && !addresses[i].isEmpty())
            readdress(meter, addresses[i]);
    }
}
