// The window's head amp, EQ band types and pages, pair flag and bus type, pan display and fader
// meter point: the behaviour that follows the selected channel's number and kind.
#include "selectedChannel.h"

#include "CDial.h"
#include "CHADial.h"
#include "CLabelDisplay.h"
#include "CMeter.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "CTransLabel.h"
#include "EqFreqEditTextPreprocessor.h"
#include "IMemAPI.h"
#include "StateDisplayWidget.h"
#include "TMemProxy.h"
#include "sendGrids.h"

#include <QFrame>

#include <memory>

namespace {

// The band dials' addresses by band page (0, 1); page 1 is the upper eight-band half.
const char* const kUpperGain[2] = {
    "FEkInputEQ/kEQ4G;10FEkMixEQ/kEQ4G;08FEkMatrixEQ/kEQ4G;03FEkStereoEQ/kEQ4G",
    "FEkInputEQ;10FEkMixEQ/kEQ8G;08FEkMatrixEQ;03FEkStereoEQ/kEQ8G",
};
const char* const kUpperFilter[2] = {
    "FEkInputEQ/kEQ4LPFOn;10FEkMixEQ/kEQ4LPFOn;08FEkMatrixEQ/kEQ4LPFOn;03FEkStereoEQ/kEQ4LPFOn",
    "FEkInputEQ;10FEkMixEQ/kEQ8LPFOn;08FEkMatrixEQ;03FEkStereoEQ/kEQ8LPFOn",
};
// Page 1 arises for mix and stereo channels alone (see eqBandPage), so the input and matrix
// entries of that page name no parameter.
const char* const kLowerGain[2] = {
    "FEkInputEQ/kEQ1G;10FEkMixEQ/kEQ1G;08FEkMatrixEQ/kEQ1G;03FEkStereoEQ/kEQ1G",
    "FEkInputEQ;10FEkMixEQ/kEQ5G;08FEkMatrixEQ;03FEkStereoEQ/kEQ5G",
};
// One string serves both pages, since the lowest band's filter switch is kEQ1HPFOn on either.
const char* const kLowerFilter
    = "FEkInputEQ/kEQ1HPFOn;10FEkMixEQ/kEQ1HPFOn;08FEkMatrixEQ/kEQ1HPFOn;03FEkStereoEQ/kEQ1HPFOn";

// The band types of the lowest and highest band: a peak band with its Q, a shelf, a filter.
enum EqBandType { kPeakBand = 0, kShelfBand = 1, kFilterBand = 2 };

// The fader meters' addresses by meter point (0, 1, 2).
const char* const kFaderMeter[3] = {
    "FEkMeterInput/kMeterInPreHpf;10FEkMeterMix/kMeterOutPreAtt;08FEkMeterMatrix/"
    "kMeterOutPreAtt;03FEkMeterStereo/kMeterOutPreAtt;",
    "FEkMeterInput/kMeterInPreFader;10FEkMeterMix/kMeterOutPreFader;08FEkMeterMatrix/"
    "kMeterOutPreFader;03FEkMeterStereo/kMeterOutPreFader;",
    "FEkMeterInput/kMeterInPostOn;10FEkMeterMix/kMeterOutPostOn;08FEkMeterMatrix/"
    "kMeterOutPostOn;03FEkMeterStereo/kMeterOutPostOn;",
};
// Must list the points in the same order as kFaderMeter, because setFaderMeterPoint uses one index
// for both.
const char* const kFaderMeterSigma[3] = {
    "FEkMeterInputSigma/kMeterInPreHpf;10FEkMeterMixSigma/kMeterOutPreAtt;08FEkMeterMatrixSigma/"
    "kMeterOutPreAtt;03FEkMeterStereoSigma/kMeterOutPreAtt;",
    "FEkMeterInputSigma/kMeterInPreFader;10FEkMeterMixSigma/kMeterOutPreFader;"
    "08FEkMeterMatrixSigma/kMeterOutPreFader;03FEkMeterStereoSigma/kMeterOutPreFader;",
    "FEkMeterInputSigma/kMeterInPostOn;10FEkMeterMixSigma/kMeterOutPostOn;08FEkMeterMatrixSigma/"
    "kMeterOutPostOn;03FEkMeterStereoSigma/kMeterOutPostOn;",
};

const char* const kPairAddress
    = "FEkInputPair/kPair;10FEkMixPair/kPair;08FEkMatrixPair/kPair;03FEkStereoPair/kPair";

// A mix bus of this type takes no paired sends from the input side.
constexpr int kUnpairedSendBusType = 2;
constexpr int kMixCount = 16;
// Text table of the channels' display names.
constexpr int kChannelNameTexts = 23;

} // namespace

// Turns an entry in kHz into plain Hz digits: "1.25kHz" becomes "1250". Text without "kHz" is left
// alone together with its format, anything after the unit is dropped, and an unreadable number
// becomes 0.
void EqFreqEditTextPreprocessor::preprocess(QString& text, QString& format)
{
    const int unit = text.indexOf(QLatin1String("kHz"));
    if (unit < 0)
        return;
    bool ok = false;
    double kHz = text.left(unit).toDouble(&ok);
    if (!ok)
        kHz = 0;
    text = QString::asprintf("%.0f", kHz * 1000.0);
    format = QStringLiteral("%.0f");
}

// Resolves a symbolic address and reads its value for one channel, given as the index within its
// kind. The result is also 0 when there is no model or the address does not resolve, so callers
// cannot tell that from a stored 0.
int selectedChannel::modelValue(const char* address, int channel)
{
    IMemAPI* m = memAPI();
    if (!m)
        return 0;
    // The call below fills in the first row; 0xFFFF left in it marks an unresolved address, and
    // the null row ends the table.
    IMemAPI::TSymbolicAddress table[] = { { address, 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
    m->MAPI_resolveAddressTable(table);
    if (table[0].element == 0xFFFF)
        return 0;
    return m->MAPI_getValue(
        short(table[0].element), short(table[0].parameter), short(channel), 0, nullptr);
}

// Remembers the notifier in modelNotifiers so that createNotifiers can delete it. The slot comes
// from SLOT(), so Qt looks it up by its text and a renamed handler is not caught at compile time.
// The result may be null.
CSimpleNotifier* selectedChannel::addModelNotifier(
    IMemAPI* m, const QString& address, int index, const char* slot)
{
    CSimpleNotifier* notifier = CSimpleNotifier::Create(*m, this, address, index, slot);
    if (notifier)
        modelNotifiers.append(notifier);
    return notifier;
}

void selectedChannel::createNotifiers(IMemAPI* m)
{
    // The named notifier members point to objects from this list, so they must not be used until
    // they are assigned again further down.
    qDeleteAll(modelNotifiers);
    modelNotifiers.clear();
    auto add = [&](const QString& address, int index, const char* slot) {
        return addModelNotifier(m, address, index, slot);
    };
    add(QLatin1String(kPairAddress), -1, SLOT(handle_pairModeChange(int)));
    upperEqTypeNotifier = add(QStringLiteral("FEkInputEQ/kEQ4Type;10FEkMixEQ/kEQ4Type;"
                                             "08FEkMatrixEQ/kEQ4Type;03FEkStereoEQ/kEQ4Type"),
        0, SLOT(upperEQTypeChanged(int)));
    lowerEqTypeNotifier = add(QStringLiteral("FEkInputEQ/kEQ1Type;10FEkMixEQ/kEQ1Type;"
                                             "08FEkMatrixEQ/kEQ1Type;03FEkStereoEQ/kEQ1Type"),
        0, SLOT(lowerEQTypeChanged(int)));
    add(QStringLiteral("00kSceneSurroundMode/kSurroundMode"), -1, SLOT(busModeChanged(int)));
    add(QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), -1, SLOT(busModeChanged(int)));
    // One notifier per mix bus, with the bus number as two hex digits: 00 up to 0F.
    for (int mix = 0; mix < kMixCount; ++mix)
        add(QString::asprintf("%02XkMixBusType/kBusType", unsigned(mix)), -1,
            SLOT(busModeChanged(int)));
    add(QStringLiteral("00kSetupMeterSetup/kMeterSetupInpPoint"), 0,
        SLOT(inputMeterModeChange(int)));
    add(QStringLiteral("00kSetupMeterSetup/kMeterSetupOutPoint"), 0,
        SLOT(outputMeterModeChange(int)));
    createDynamicsNotifiers(m);
}

void selectedChannel::haGainEnabledChange(bool shown)
{
    HAGroup->setVisible(shown);
}

// Relies on isHidden, which reports the dial's own state. isVisible would also be false while the
// surrounding group is hidden, and the group could then not come back after a bus had been shown.
void selectedChannel::updateHeadAmpSection(int channel)
{
    // A bound head-amp dial is hidden when the channel's input port has no head amp.
    if (channelKind(channel) & kInputSide)
        haGainEnabledChange(!HADial->isHidden());
    else
        HAGroup->hide();
}

// Gives the index into the band address tables. Kinds other than mix and stereo have a single
// page, so they get 0 whatever the page key says.
int selectedChannel::eqBandPage()
{
    if (!channelProxy || !memAPI())
        return 0;
    if (!(channelKind(channelProxy->getValue()) & (kMixChannel | kStereoChannel)))
        return 0;
    // Any page but the upper one is the lower one.
    return modelValue("kBackupKeySelect/kKeySelectEQUpper", 0) == 1 ? 1 : 0;
}

// Binds the lowest or highest band's dial to what the band type needs: gain for a peak or shelf,
// the filter's on switch for a filter. The group is shown for a peak alone. The page is read anew
// on each call, so after a page change this has to run again.
void selectedChannel::eqBandTypeChanged(bool upper, int type)
{
    if (!memAPI())
        return;
    const int page = eqBandPage();
    QFrame* qGroup = upper ? eq4_Group : eq1_Group;
    CDial* dial = upper ? eqG_4 : eqG_1;
    const char* gain = upper ? kUpperGain[page] : kLowerGain[page];
    const char* filter = upper ? kUpperFilter[page] : kLowerFilter;
    switch (type) {
    case kPeakBand:
    case kShelfBand:
        qGroup->setVisible(type == kPeakBand);
        readdress(dial, QLatin1String(gain));
        dial->changeAltAddressMode(false);
        break;
    case kFilterBand:
        qGroup->hide();
        readdress(dial, QLatin1String(filter));
        dial->changeAltAddressMode(true);
        break;
    default:
        break;
    }
    // Reached for an unknown type too, which leaves binding and group as they were.
    dial->emitValueChanges(true);
}

void selectedChannel::upperEQTypeChanged(int type)
{
    eqBandTypeChanged(true, type);
}
void selectedChannel::lowerEQTypeChanged(int type)
{
    eqBandTypeChanged(false, type);
}

// Not to be confused with handle_pairModeChange: this one rebuilds the channel pop-up's list, the
// other adapts the meters and the balance display.
void selectedChannel::handle_pair_mode_change(int v)
{
    channelSelectPopup->forceDynamicListRecreation(v);
}

// Pairing decides between one and two signal paths, so the gain-reduction and level meters are set
// again. They take the flag from the model through outputPairFlag, not from the argument.
void selectedChannel::handle_pairModeChange(int pair)
{
    if (!memAPI() || !channelProxy)
        return;
    const quint16 kind = channelKind(channelProxy->getValue());
    setBalance(kind == kStereoChannel || (kind & (kMixChannel | kMatrixChannel) && pair != 0));
    const int on = processorValue(1, "kDynaOn");
    if (on >= 0)
        handleGateMeterOnOff(on);
    addressDynamics1LevelMeters();
}

// Refreshes the name, icon and key-in sources of the shown channel and returns whether it is
// paired. The result is false without a model or when the pair address cannot be connected.
bool selectedChannel::pairModeUpdate()
{
    IMemAPI* m = memAPI();
    if (!m || !channelProxy)
        return false;
    const int ch = channelProxy->getValue();
    QString name;
    m->MAPI_valueToText(0, kChannelNameTexts, &name, nullptr, ch, 0, 0, 0);
    channel_label->setText(name);
    setNameEditLabel(ch);
    updateIcon(0);

    bool paired = false;
    {
        // A temporary notifier that fetches the flag once through the combined address and is gone
        // at the end of the block.
        CSimpleNotifier flag;
        flag.setNamedAddress(QLatin1String(kPairAddress));
        if (m->MAPI_connectProxy(&flag, ch) == 0)
            paired = flag.getValue() == 1;
    }
    for (CPopup* keyIn : { gateSourcePopup, compKeyInPopup }) {
        fillKeyInSources(keyIn, ch, false);
        keyIn->setSelectText(keyIn->currentSelection(), false);
    }
    return paired;
}

// The value is ignored because surround mode, bus group and bus types all arrive at this slot; the
// layout is worked out afresh from the model.
void selectedChannel::busModeChanged(int)
{
    applySendPairLayout(channelKind(channelProxy ? channelProxy->getValue() : -1));
}

// Goes through the sends two at a time and asks the type of the even bus for both. With type 2 on
// bus 4, cells 4 and 5 are laid out unpaired for an input. For other kinds, or without a model,
// the sends are laid out paired.
void selectedChannel::applySendPairLayout(quint16 kind)
{
    const bool fromInputSide = kind & kInputSide && memAPI();
    for (unsigned char first = 0; first < mixSendWidgets.size(); first += 2) {
        const bool flag
            = !(fromInputSide && modelValue("kMixBusType/kBusType", first) == kUnpairedSendBusType);
        pairSendWidgets(mixSendWidgets, first, flag);
    }
}

void selectedChannel::pairSendWidgets(QList<QWidget*>& list, unsigned char first, bool flag)
{
    // A last cell without a partner is left untouched.
    if (first + 1 >= list.size())
        return;
    // The cell's dial, pre button and display, in that order (the handlers' kinds 0, 1, 2).
    const std::unique_ptr<ParentPair> handlers[] = { std::make_unique<Pair<CDial>>(),
        std::make_unique<Pair<COnOffButton>>(), std::make_unique<Pair<CLabelDisplay>>() };
    for (int offset = 0; offset < 2; ++offset) {
        QWidget* cell = list.at(first + offset);
        if (!cell)
            continue;
        for (int kind = 0; kind < 3; ++kind)
            handlers[kind]->apply(cell, offset, kind, first, flag);
    }
}

// Clears the lowest bit to find the pair: index 11 gives 0A and 0B, and so does index 10.
void selectedChannel::pairChannelCodes(int channel, QString& first, QString& second)
{
    const int even = channel & ~1;
    first = QString::asprintf("%02X", unsigned(even));
    second = QString::asprintf("%02X", unsigned(even + 1));
}

// Only mix and matrix buses are looked up; 0 means unpaired or a kind that is not asked here.
int selectedChannel::outputPairFlag()
{
    if (!channelProxy)
        return 0;
    switch (channelKind(channelProxy->getValue())) {
    case kMixChannel:
        return modelValue("kMixPair/kPair", channelIndexInKind());
    case kMatrixChannel:
        return modelValue("kMatrixPair/kPair", channelIndexInKind());
    default:
        return 0;
    }
}

// Decides how meters are addressed: one path uses the combined address lists, two paths the even
// and odd channel codes. False also covers the case of no channel, so callers must check the kind
// themselves.
bool selectedChannel::isSinglePathChannel()
{
    switch (channelKind(channelProxy ? channelProxy->getValue() : -1)) {
    case kInputChannel:
    case kMonoChannel:
        return true;
    case kMixChannel:
    case kMatrixChannel:
        return outputPairFlag() == 0;
    default:
        return false;
    }
}

void selectedChannel::updatePanDisplay()
{
    const quint16 kind = channelKind(channelProxy ? channelProxy->getValue() : -1);
    const bool panned = kind & (kInputChannel | kMixChannel);
    PanBalanceLabel->setValue(panned ? 0 : kind == kStereoInput ? 1 : 3);
    // Matrix, stereo and mono keep the pan dial's image as it was.
    if (panned)
        PanDial->setCombinedImage(QStringLiteral("zt4r_slch_knob_pan_61.png"));
    else if (kind == kStereoInput)
        PanDial->setCombinedImage(QStringLiteral("zt4r_slch_knob_dyna_att_61.png"));
    ModePanGroup->setVisible(kind & (kInputSide | kMixChannel));
}

// Input and output meter points are separate settings whose notifiers both stay active, so the
// kind is checked to keep one from moving the meter of the other.
void selectedChannel::inputMeterModeChange(int point)
{
    if (channelProxy && channelKind(channelProxy->getValue()) & kInputSide)
        setFaderMeterPoint(point);
}

void selectedChannel::outputMeterModeChange(int point)
{
    if (!channelProxy)
        return;
    const quint16 kind = channelKind(channelProxy->getValue());
    if (kind != kNoChannel && !(kind & kInputSide))
        setFaderMeterPoint(point);
}

// A point outside 0 to 2 would read past the address tables; it is ignored and both meters keep
// their binding.
void selectedChannel::setFaderMeterPoint(int point)
{
    if (point < 0 || point >= 3)
        return;
    readdress(faderMeter, QLatin1String(kFaderMeter[point]));
    readdress(faderMeterSigma, QLatin1String(kFaderMeterSigma[point]));
}
