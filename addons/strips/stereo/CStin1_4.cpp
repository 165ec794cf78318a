// CStin1_4: the form's settings that are no properties, its read-outs, its layers, the two
// head-amp halves, the send switch, the first dynamics meters' look and the openers.
#include "CStin1_4.h"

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

// The Selected Channel window: kind 1 the main view, kind 2 the additional view. The fader of
// a stereo input already carries its selected-channel number (48-55).
const QUuid kSelectedChannelClass(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
constexpr int kMainView = 1;
constexpr int kAdditionalView = 2;
constexpr int kOpenerBase = 0;

// Value-text tables of the model.
constexpr int kPanTable = 2;
constexpr int kFaderTable = 3;
constexpr int kHpfTable = 10;
constexpr int kInputPortTable = 15;
constexpr int kHeadAmpTable = -3;
constexpr int kBalanceRange = 63;

// In the order L + 2R.
const char* const kHaImages[4]
    = { "zt4r_st_in_bak_1ch_hagain_disabled.png", "zt4r_st_in_bak_1ch_hagain_l.png",
          "zt4r_st_in_bak_1ch_hagain_r.png", "zt4r_st_in_bak_1ch_hagain.png" };
const NSStripChannel::SendImages kSendImages { "zt4r_st_in_bak_1ch_send_mix.png",
    "zt4r_st_in_bak_1ch_send_matrix.png" };
const char* const kNameAddresses[2]
    = { "FCkNameInputChannel/kNameShort1", "FBkNameInputChannel/kNameShort1" };
constexpr int kNameParameters = 2;

constexpr NSStripChannel::MeterLook kGateLook { "zt4r_st_in_lmt_gate.png", 4, 0 };
constexpr NSStripChannel::MeterLook kCompressorLook { "zt4r_st_in_lmt_comp.png", 7, 6 };

} // namespace

// setupUi has to come first, since it creates the child controls that the later steps use.
// languageChange and, through initialise, setupNameEdit are virtual, but called from a constructor
// they run this class's versions and not a derived class's override.
CStin1_4::CStin1_4(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setupUi(this);
    NSFormProperties::applyQt3Properties(this);
    setObjectName(QLatin1String(name ? name : "CStin1_4"));
    languageChange();
    connectReadOuts();
    initialise();
}

CStin1_4::~CStin1_4() = default;

// Each control and its label are joined in both directions: the control's text goes to the label,
// and a value entered in the label goes back through acceptNum.
void CStin1_4::connectReadOuts()
{
    connect(fadFader, &CValueControl::textualValueChange, labVol, &CLabelDisplay::setText);
    connect(labVol, &CLabelDisplay::valueChanged, fadFader, &CValueControl::acceptNum);
    connect(dialHaGainL, &CValueControl::textualValueChange, labHaGainL, &CLabelDisplay::setText);
    connect(labHaGainL, &CLabelDisplay::valueChanged, dialHaGainL, &CValueControl::acceptNum);
    connect(dialHaGainR, &CValueControl::textualValueChange, labHaGainR, &CLabelDisplay::setText);
    connect(labHaGainR, &CLabelDisplay::valueChanged, dialHaGainR, &CValueControl::acceptNum);
    NSStripChannel::connectPanReadOut(dialPan, CompositeAux, labPan);
    connect(
        sendStateDisp, &StateDisplayWidget::clicked, this, &CStin1_4::handle_clickSendStateDisp);
}

void CStin1_4::initialise()
{
    setAttribute(Qt::WA_StaticContents);
    // Indexed by L + 2R, so changeEnabledStatus4gain can pick a picture by number alone.
    for (int i = 0; i < 4; ++i)
        m_haBackgrounds[i] = NS_Utilities::loadPixmap(QLatin1String(kHaImages[i]));
    NSStripChannel::appendChannelLayers(m_layers,
        { Source, HA_Gain, High_Pass_Filter, Insert, Equalizer, Gate, Compressor, CompositeAux, Pan,
            "Balance", Fader });
    setupNameEdit();

    // Settings of the controls that their forms cannot carry.
    for (CPopup* popup : { popSourceL, popSourceR }) {
        popup->setColumnsCount(8);
        popup->setTableId(kInputPortTable);
        popup->setLabelSize(53, 13);
    }
    for (CHADial* dial : { dialHaGainL, dialHaGainR })
        dial->setTableId(kHeadAmpTable);
    for (CLabelDisplay* label : { labHaGainL, labHaGainR, labVol })
        label->setEditable(true);
    for (CTextSlider* slider : { labHpfL, labHpfR }) {
        slider->setTableId(kHpfTable);
        slider->setUseTableId(true);
        slider->setEditable(true);
    }
    dialPan->setTableId(kPanTable);
    dialPan->setRange(-kBalanceRange, kBalanceRange);
    labPan->setText(tr("Centre"));
    fadFader->setTableId(kFaderTable);
    fadFader->setThumbImage(QStringLiteral("zt4r_st_in_fdr_knob.png"));
    fadFader->setFlipValues(true);
    onofOn->setOnStateTrigger(1);
    onofEq->setCheckable(true);
    eqEqualiser->setMouseTracking(true);

    m_lcr = new CSimpleNotifier(this, "lcrNotifier");
    m_lcr->setNamedAddress(QStringLiteral("FCkInputStMonoLCR/kStMonoLCR"));
    connect(m_lcr, &CSimpleNotifier::valueChanged, this, &CStin1_4::handle_LCRmode);
    m_dyna1 = new CSimpleNotifier(this, "dyna1Notifier");
    m_dyna1->setNamedAddress(QStringLiteral("FCkInputDynamics1/kDynaType"));
    connect(m_dyna1, &CSimpleNotifier::valueChanged, this, &CStin1_4::handle_Dynamics1);
    // Both dials report to one slot because it reads the two of them afresh; it does not matter
    // which one changed or what value came with the signal.
    connect(dialHaGainL, &CHADial::changePatchIn, this, &CStin1_4::changeEnabledStatus4gain);
    connect(dialHaGainR, &CHADial::changePatchIn, this, &CStin1_4::changeEnabledStatus4gain);

    // Two openers share the hot spot: with kControlButton it leads to the additional view, with 0
    // to the main view.
    new EditorOpener(hotChan, fadFader, kSelectedChannelClass, kAdditionalView,
        EditorOpener::kControlButton, kOpenerBase);
    new EditorOpener(hotChan, fadFader, kSelectedChannelClass, kMainView, 0, kOpenerBase);
}

// The number also feeds handle_Dynamics1, which turns it into a channel index, so it must be set
// before that slot does its work. Until then it is 0, while strips count from 1.
void CStin1_4::setLayerNumber(int number)
{
    m_number = number;
    hotChan->setText(QString::number(number));
}

// Brings the head-amp section into step with the dials without waiting for a changePatchIn signal.
// The window calls it after binding the strip.
void CStin1_4::postInitialize()
{
    changeEnabledStatus4gain(!dialHaGainL->isHidden());
}

void CStin1_4::setupNameEdit()
{
    CNameEditor* editors[2] = { edNameL, edNameR };
    for (int side = 0; side < 2; ++side) {
        CNameEditor* editor = editors[side];
        NSStripChannel::styleNameEditor(editor);
        // A repeated call styles the editors again but keeps the existing observers; without the
        // test it would create another observer for the same editor.
        if (!m_names[side])
            m_names[side] = TNameObserver::CreateAndConnect(
                editor, QLatin1String(kNameAddresses[side]), true, kNameParameters, false);
    }
}

void CStin1_4::changeEnabledStatus4gain(bool)
{
    // isHidden tells whether the dial itself was hidden, not whether it is on screen. isVisible
    // would be false for both dials while the window is not yet shown, and the whole section would
    // then be hidden by mistake.
    const bool left = !dialHaGainL->isHidden();
    const bool right = !dialHaGainR->isHidden();
    // With only the right dial showing, the sum is 0 + 2 = 2, the right-hand picture; with both it
    // is 1 + 2 = 3.
    m_haShown = (left ? 1 : 0) + (right ? 2 : 0);
    NS_Qt3::setPaletteBackgroundPixmap(HA_Gain, m_haBackgrounds[m_haShown]);
    // The casts give the braced list the single element type it needs. The dial keeps the state it
    // already had, and the button and the label follow it.
    for (QWidget* widget : { static_cast<QWidget*>(onof48vL), static_cast<QWidget*>(dialHaGainL),
             static_cast<QWidget*>(labHaGainL) })
        widget->setVisible(left);
    for (QWidget* widget : { static_cast<QWidget*>(onof48vR), static_cast<QWidget*>(dialHaGainR),
             static_cast<QWidget*>(labHaGainR) })
        widget->setVisible(right);
}

// The strip does not switch its own sends. It passes the click on, and the window answers by
// calling setSendState on all its strips, so that they change together.
void CStin1_4::handle_clickSendStateDisp(int)
{
    emit sendStateDispClicked();
}

void CStin1_4::setSendState(int state)
{
    // Reconnected on the left channel, as the composite's address resolved it.
    NSStripChannel::switchSends(CompositeAux, sendStateDisp, state, m_sendState, kSendImages);
}

void CStin1_4::handle_LCRmode(int mode)
{
    NSStripChannel::showLcrButtons(onofLCR, onofStereo, onofMono, mode);
}

// The model is taken from the left meter, so a change that comes before the meters have one is
// dropped. Both meters get the same type and the strip's even index: strip 3 gives 2 * (3 - 1) =
// 4.
void CStin1_4::handle_Dynamics1(int type)
{
    IMemAPI* api = threshGateL ? threshGateL->m_memAPI : nullptr;
    if (!api || !threshGateR)
        return;
    for (CThresholdMeter* meter : { threshGateL, threshGateR })
        NSStripChannel::applyMeterLook(
            meter, api, 2 * (m_number - 1), type, kGateLook, kCompressorLook);
}

void CStin1_4::languageChange()
{
    setWindowTitle(tr("Form1"));
    // Buttons of a class other than COnOffButton need the cast, because the list must have one
    // element type.
    for (COnOffButton* button : { static_cast<COnOffButton*>(onofPhaseL), onofPhaseR, onof48vL,
             onof48vR, onoffHpfL, onoffHpfR, onofEq, onofGate, onofCompress, onofMono, onofLCR,
             onofStereo, onofCue, onofOn, static_cast<COnOffButton*>(onofSelectL),
             static_cast<COnOffButton*>(onofSelectR) })
        button->setText(QString());
}
