// CLayerChannel: the form's settings that are no properties, its read-outs, its layers, the
// head-amp section, the send switch, the first dynamics meter's look and the openers.
#include "CLayerChannel.h"

#include "CSimpleNotifier.h"
#include "EditorOpener.h"
#include "FormProperties.h"
#include "IMemAPI.h"
#include "Qt3Shims.h"
#include "StripChannelCommon.h"
#include "TNameObserver.h"
#include "WidgetUtilities.h"

#include <QUuid>

namespace {

// The Selected Channel window: kind 1 the main view, kind 2 the additional view.
const QUuid kSelectedChannelClass(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
constexpr int kMainView = 1;
constexpr int kAdditionalView = 2;

// Value-text tables of the model.
constexpr int kPanTable = 2;
constexpr int kFaderTable = 3;
constexpr int kHpfTable = 10;
constexpr int kInputPortTable = 15;
constexpr int kHeadAmpTable = -3;

const char kHaImage[] = "zt4r_over_bak_1ch_hagain.png";
const char kHaDisabledImage[] = "zt4r_over_bak_1ch_hagain_disabled.png";
// Order matters: the mix image comes first, the matrix image second.
const NSStripChannel::SendImages kSendImages { "zt4r_over_bak_1ch_send_mix.png",
    "zt4r_over_bak_1ch_send_matrix.png" };
const char kNameAddress[] = "FEkNameInputChannel/kNameShort1";
// A channel's name: eight characters in two four-character parameters.
constexpr int kNameParameters = 2;

// The gate look and the compressor look of the first dynamics meter.
constexpr NSStripChannel::MeterLook kGateLook { "zt4r_over_lmt_gate.png", 4, 0 };
constexpr NSStripChannel::MeterLook kCompressorLook { "zt4r_over_lmt_comp.png", 7, 6 };

} // namespace

// setupUi comes first because all later steps use the widgets it creates. languageChange follows
// it to clear the button texts, and the head-amp pixmaps are loaded before connectReadOuts so that
// changeEnabledStatus4gain has both images once its signal is connected.
CLayerChannel::CLayerChannel(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setupUi(this);
    NSFormProperties::applyQt3Properties(this);
    setObjectName(QLatin1String(name ? name : "CLayerChannel"));
    languageChange();
    m_haBackground = NS_Utilities::loadPixmap(QLatin1String(kHaImage));
    m_haDisabledBackground = NS_Utilities::loadPixmap(QLatin1String(kHaDisabledImage));
    connectReadOuts();
    initialise();
}

CLayerChannel::~CLayerChannel() = default;

// Links the fader and the head-amp dial with their labels in both directions: the control's value
// text goes to the label, and a value entered in the label goes back through acceptNum.
void CLayerChannel::connectReadOuts()
{
    connect(
        fadFader, &CValueControl::textualValueChange, labelSliderValue, &CLabelDisplay::setText);
    connect(labelSliderValue, &CLabelDisplay::valueChanged, fadFader, &CValueControl::acceptNum);
    connect(dialHaGain, &CValueControl::textualValueChange, lblHaGain, &CLabelDisplay::setText);
    connect(lblHaGain, &CLabelDisplay::valueChanged, dialHaGain, &CValueControl::acceptNum);
    NSStripChannel::connectPanReadOut(dialPan, CompositeAux, lblPan);
    connect(sendStateDisp, &StateDisplayWidget::clicked, this,
        &CLayerChannel::handle_clickSendStateDisp);
    connect(patchinput_popup, &CPopup::dynamicListCreated, this,
        &CLayerChannel::handle_dynamicListCreated);
    connect(dialHaGain, &CHADial::changePatchIn, this, &CLayerChannel::changeEnabledStatus4gain);
}

void CLayerChannel::initialise()
{
    // Qt then repaints only the newly exposed area when the widget grows, which relies on the
    // contents staying anchored at the top left.
    setAttribute(Qt::WA_StaticContents);
    NSStripChannel::appendChannelLayers(m_layers,
        { Patch_Input, HA_Gain, High_Pass_Filter, Insert, Equalizer, Gate, Compressor, CompositeAux,
            Pan, "Pan", Fader });
    setupNameEdit();

    QFont small(QStringLiteral("Tarvik Dot Font 1"));
    small.setPointSize(8);
    // The casts give the braced list a single element type, which the range-for needs to deduce
    // it.
    for (QWidget* widget : { static_cast<QWidget*>(patchinput_popup),
             static_cast<QWidget*>(hotChannel), static_cast<QWidget*>(labelSliderValue) })
        widget->setFont(small);

    // Settings of the controls that their forms cannot carry.
    dialHaGain->setTableId(kHeadAmpTable);
    // Lets the user type a gain, which reaches the dial through the valueChanged link made in
    // connectReadOuts.
    lblHaGain->setEditable(true);
    txstSlideDelay_2->setRangeDivisor(-1);
    txstSlideDelay_2->setTableId(kHpfTable);
    txstSlideDelay_2->setUseTableId(true);
    txstSlideDelay_2->setEditable(true);
    dialPan->setTableId(kPanTable);
    lblPan->setText(tr("Centre"));
    fadFader->setTableId(kFaderTable);
    fadFader->setThumbImage(QStringLiteral("zt4r_over_fdr_knob.png"));
    fadFader->setFlipValues(true);
    fadFader->setNumDefaultKind(2);
    labelSliderValue->setEditable(true);
    onofOn->setOnStateTrigger(1);
    onofEQ->setCheckable(true);
    // The groups set below hold 1 + 48 + 8 + 48 + 16 = 121 entries; apart from the single no-patch
    // entry, each group size is a multiple of these 8 columns, 48 being six rows.
    patchinput_popup->setColumnsCount(8);
    patchinput_popup->setLabelSize(52, 12);
    patchinput_popup->setTableId(kInputPortTable);
    // The no-patch entry, 48 channels, 8 returns, 48 slot inputs, 16 rack outputs.
    patchinput_popup->setGroupOverride(QStringLiteral("1;48;8;48;16"));
    // The same base is handed to both openers below, so selecting a strip and opening its window
    // must keep using one value.
    onoffSelect->setSelBaseOffset(kSelectedChannelBase);
    // Makes mouse moves arrive with no button pressed as well.
    cEqCurve1->setMouseTracking(true);

    // The two notifiers follow parameters that have no control of their own in this form; their
    // changes drive the LCR buttons and the look of the dynamics meter.
    m_lcr = new CSimpleNotifier(this, "lcrNotifier");
    m_lcr->setNamedAddress(QStringLiteral("FEkInputStMonoLCR/kStMonoLCR"));
    connect(m_lcr, &CSimpleNotifier::valueChanged, this, &CLayerChannel::handle_LCRmode);
    m_dyna1 = new CSimpleNotifier(this, "dyna1Notifier");
    m_dyna1->setNamedAddress(QStringLiteral("FEkInputDynamics1/kDynaType"));
    connect(m_dyna1, &CSimpleNotifier::valueChanged, this, &CLayerChannel::handle_Dyna1);

    // Two openers share hotChannel: with the control button held it leads to the additional view,
    // without a modifier to the main view.
    new EditorOpener(hotChannel, fadFader, kSelectedChannelClass, kAdditionalView,
        EditorOpener::kControlButton, kSelectedChannelBase);
    new EditorOpener(
        hotChannel, fadFader, kSelectedChannelClass, kMainView, 0, kSelectedChannelBase);
}

// Shows the number as given, with no offset: 12 appears as "12".
void CLayerChannel::setLayerNumber(int channel)
{
    m_channel = channel;
    hotChannel->setText(QString::number(channel));
}

void CLayerChannel::postInitialize(int)
{
    // isHidden tells whether the dial itself was hidden. isVisible would also be false while the
    // parent window is not yet shown, and would wrongly switch the section to its disabled look.
    changeEnabledStatus4gain(!dialHaGain->isHidden());
}

// Switches the background and the three head-amp controls together, so the disabled image never
// appears behind live controls. The dial whose changePatchIn signal drives this slot is itself
// among the widgets hidden.
void CLayerChannel::changeEnabledStatus4gain(bool bShow)
{
    NS_Qt3::setPaletteBackgroundPixmap(HA_Gain, bShow ? m_haBackground : m_haDisabledBackground);
    for (QWidget* widget : { static_cast<QWidget*>(onof48v), static_cast<QWidget*>(dialHaGain),
             static_cast<QWidget*>(lblHaGain) })
        widget->setVisible(bShow);
}

void CLayerChannel::setupNameEdit()
{
    NSStripChannel::styleNameEditor(nameEdName);
    // Created once; a repeated call only restyles the editor instead of attaching a second
    // observer to it.
    if (!m_nameObserver)
        m_nameObserver = TNameObserver::CreateAndConnect(
            nameEdName, QLatin1String(kNameAddress), true, kNameParameters, false);
}

// Only passes the click on, without its argument; the strip's send state changes through
// setSendState.
void CLayerChannel::handle_clickSendStateDisp(int)
{
    emit sendStateDispClicked();
}

void CLayerChannel::setSendState(int state)
{
    // The strip's own channel, as the composite's address resolved it.
    NSStripChannel::switchSends(CompositeAux, sendStateDisp, state, m_sendState, kSendImages);
}

void CLayerChannel::handle_LCRmode(int val)
{
    NSStripChannel::showLcrButtons(onofLCR, onofStereo, onofMono, val);
}

// Uses the model interface held by the meter itself. While the meter has none, the type is dropped
// and the look stays as it was.
void CLayerChannel::handle_Dyna1(int type)
{
    IMemAPI* api = gate_meter ? gate_meter->m_memAPI : nullptr;
    if (!api)
        return;
    NSStripChannel::applyMeterLook(
        gate_meter, api, gate_meter->channel, type, kGateLook, kCompressorLook);
}

void CLayerChannel::languageChange()
{
    setWindowTitle(tr("Form1"));
    // Blanks the texts the form gave these buttons. The casts on the first and last entries bring
    // them to the common COnOffButton pointer type the list needs.
    for (COnOffButton* button : { static_cast<COnOffButton*>(onof48v), OnOffPhase, onofHpf,
             OnOffInsert, OnOffDirect_Out, onofEQ, onofGate, onofComp, onofStereo, onofMono,
             onofLCR, onofOn, onofCue, static_cast<COnOffButton*>(onoffSelect) })
        button->setText(QString());
}
