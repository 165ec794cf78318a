// The form of the Selected Channel window: its controls, texts and named addresses.
#include "selectedChannel.h"

#include "CCompCurve.h"
#include "CDial.h"
#include "CEqCurve.h"
#include "CFader.h"
#include "CGateCurve.h"
#include "CHADial.h"
#include "CLabelDisplay.h"
#include "CMeter.h"
#include "CNameEditor.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "CTransLabel.h"
#include "Qt3Shims.h"
#include "StateDisplayWidget.h"
#include "WidgetUtilities.h"

#include <QFrame>
#include <QLabel>

#include <initializer_list>
#include <utility>

namespace {

const char kWindowFamily[] = "Tarvik Dot Font 1";
const char kCaptionFamily[] = "Tarvik Big Font";
const char kNameFamily[] = "Tarvik Dot Font 3";
constexpr int kPoints = 8;

const QColor kCaptionText(69, 176, 176);
const QColor kCaptionBack(32, 33, 43);

QString image(const char* part)
{
    return QStringLiteral("zt4r_slch_") + QLatin1String(part) + QStringLiteral(".png");
}

QFont pointFont(const char* family)
{
    return QFont(QString::fromLatin1(family), kPoints);
}

// A section frame: borderless; the window's background shows through unless it has its own.
QFrame* makeFrame(
    QWidget* parent, const char* name, const QRect& rect, const char* background = nullptr)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(rect);
    frame->setFrameShape(QFrame::NoFrame);
    if (background)
        NS_Qt3::setPaletteBackgroundPixmap(frame, NS_Utilities::loadPixmap(image(background)));
    else
        NS_Qt3::setBackgroundOrigin(frame, NS_Qt3::AncestorOrigin);
    return frame;
}

enum ButtonOption : unsigned {
    kDisableImage = 1,
    kNoBackground = 2,
    kPush = 4,
    kOffState = 8,
};

COnOffButton* makeButton(QWidget* parent, const char* name, const QRect& rect, const char* picture,
    unsigned options = 0, int subImages = 3)
{
    auto* button = new COnOffButton(parent, name);
    button->setGeometry(rect);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToggleButton(!(options & kPush));
    button->setCombinedImage(image(picture));
    if (!(options & kNoBackground))
        NS_Qt3::setPaletteBackgroundPixmap(button, NS_Utilities::loadPixmap(image(picture)));
    button->setSubImages(subImages);
    if (options & kDisableImage)
        button->setHasDisableImage(true);
    if (options & kOffState)
        button->setHasOffState(true);
    return button;
}

template <class Dial = CDial>
Dial* makeDial(QWidget* parent, const char* name, const QPoint& at, const char* strip, int tableId,
    const QSize& size = QSize(25, 25))
{
    auto* dial = new Dial(parent, name);
    dial->setGeometry(QRect(at, size));
    dial->setFocusPolicy(Qt::ClickFocus);
    dial->setCombinedImage(image(strip));
    dial->setSubImages(61);
    dial->setTableId(tableId);
    return dial;
}

enum class Box { None, S, M, L };

CLabelDisplay* makeDisplay(QWidget* parent, const char* name, const QRect& rect,
    Box box = Box::None, bool editable = false)
{
    auto* display = new CLabelDisplay(parent, name);
    display->setGeometry(rect);
    NS_Qt3::setPaletteForegroundColor(display, Qt::white);
    NS_Qt3::setPaletteBackgroundColor(display, Qt::black);
    display->setFont(pointFont(kWindowFamily));
    display->setAlignment(Qt::AlignCenter);
    switch (box) {
    case Box::L:
        display->setPixmap(NS_Utilities::loadPixmap(image("txtbox_l")));
        break;
    case Box::S:
        display->setProperty("combinedImage", image("txtbox_s"));
        break;
    case Box::M:
        display->setProperty("combinedImage", image("txtbox_m"));
        break;
    case Box::None:
        break;
    }
    display->setEditable(editable);
    return display;
}

// An image caption; plain ones take neither colours nor font of their own.
QLabel* makeCaption(
    QWidget* parent, const char* name, const QRect& rect, const char* picture, bool plain = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    label->setPixmap(NS_Utilities::loadPixmap(image(picture)));
    label->setAlignment(Qt::AlignCenter);
    if (!plain) {
        NS_Qt3::setPaletteForegroundColor(label, kCaptionText);
        NS_Qt3::setPaletteBackgroundColor(label, kCaptionBack);
        label->setFont(QFont(QString::fromLatin1(kCaptionFamily)));
    }
    return label;
}

// A caption drawn as the label's background picture.
QLabel* makeBackgroundCaption(
    QWidget* parent, const char* name, const QRect& rect, const char* picture)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    NS_Qt3::setPaletteBackgroundPixmap(label, NS_Utilities::loadPixmap(image(picture)));
    return label;
}

StateDisplayWidget* makeState(
    QWidget* parent, const char* name, const QRect& rect, const char* picture, int subImages)
{
    auto* state = new StateDisplayWidget(parent, name);
    state->setGeometry(rect);
    state->setCombinedImage(image(picture));
    state->setSubImages(subImages);
    return state;
}

CPopup* makePopup(QWidget* parent, const char* name, const QRect& rect, int columns = 8,
    const QSize& label = QSize(55, 16), int tableId = 0, bool ownFont = true)
{
    auto* popup = new CPopup(parent, name);
    popup->setGeometry(rect);
    NS_Qt3::setPaletteBackgroundColor(popup, Qt::black);
    popup->setButtonTextColor(Qt::white);
    if (ownFont)
        popup->setFont(pointFont(kWindowFamily));
    popup->setColumnsCount(columns);
    popup->setLabelSize(label);
    if (tableId)
        popup->setTableId(tableId);
    return popup;
}

CMeter* makeMeter(QWidget* parent, const char* name, const QRect& rect, const char* on,
    const char* off, int selector)
{
    auto* meter = new CMeter(parent, name);
    meter->setGeometry(rect);
    meter->setMeterImage(image(on));
    meter->setMeterBgndImage(image(off));
    meter->setMeterSelector(selector);
    return meter;
}

// The four kinds' alternatives of an address that names each kind's element by one suffix:
// "FEkInput<x>;10FEkMix<x>;08FEkMatrix<x>;03FEkStereo<x>".
QString fourKinds(const char* input, const char* mix, const char* matrix, const char* stereo,
    const char* parameter)
{
    return QStringLiteral("FE%1/%5;10FE%2/%5;08FE%3/%5;03FE%4/%5")
        .arg(QLatin1String(input), QLatin1String(mix), QLatin1String(matrix), QLatin1String(stereo),
            QLatin1String(parameter));
}

} // namespace

selectedChannel::selectedChannel(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QLatin1String(name ? name : "selectedChannel"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kHeight);
    NS_Qt3::setPaletteBackgroundPixmap(this, NS_Utilities::loadPixmap(image("bak_main")));
    QFont windowFont = font();
    windowFont.setFamily(QString::fromLatin1(kWindowFamily));
    setFont(windowFont);

    buildChannelHeader();
    buildHeadAmpPhaseFilter();
    buildRouting();
    buildEq();
    buildDynamics1();
    buildDynamics2();
    buildInsertDirect();
    buildSafesGroups();
    buildFader();

    languageChange();
    resize(QSize(kWidth, kHeight).expandedTo(minimumSizeHint()));
    connectDisplays();
    init();
}

selectedChannel::~selectedChannel()
{
    mixSendWidgets.clear();
    mixPairButtons.clear();
    matrixSendWidgets.clear();
    matrixPairButtons.clear();
    stMonoSendWidgets.clear();
}

void selectedChannel::buildChannelHeader()
{
    channelSelectPopup
        = makePopup(this, "channelSelectPopup", QRect(32, 12, 115, 16), 8, QSize(55, 16), 23);
    channelSelectPopup->setCombinedImage(image("btn_select"));
    NS_Qt3::setPaletteBackgroundPixmap(
        channelSelectPopup, NS_Utilities::loadPixmap(image("btn_select")));
    channelSelectPopup->setSubImages(2);
    channelSelectPopup->setImagesSwapped(true);
    channelSelectPopup->setToggleButton(false);

    ChannelPrev
        = makeButton(this, "ChannelPrev", QRect(27, 34, 19, 49), "btn_arrow_left", kPush, 2);
    ChannelPrev->setAutoRepeat(true);
    ChannelNext
        = makeButton(this, "ChannelNext", QRect(135, 34, 19, 49), "btn_arrow_right", kPush, 2);
    ChannelNext->setAutoRepeat(true);

    ch_popup = makePopup(this, "ch_popup", QRect(46, 34, 89, 49), 8, QSize(65, 16), 1010);
    ch_popup->setCombinedImage(image("icon"));
    ch_popup->setSubImages(1);
    ch_popup->setImageCategories(80);
    ch_popup->setFocusPolicy(Qt::ClickFocus);

    channel_label = new CTransLabel(ch_popup, "channel_label");
    channel_label->setGeometry(5, 17, 60, 18);
    NS_Qt3::setPaletteForegroundColor(channel_label, Qt::white);
    channel_label->setFont(pointFont(kCaptionFamily));
    channel_label->setFocusPolicy(Qt::ClickFocus);

    NameEditLabel = new CTransLabel(ch_popup, "NameEditLabel");
    NameEditLabel->setGeometry(5, 37, 62, 11);
    NS_Qt3::setPaletteForegroundColor(NameEditLabel, Qt::white);
    NameEditLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    NameEditLabel->setFont(pointFont(kNameFamily));

    ch_name = new CNameEditor(ch_popup, "ch_name");
    ch_name->setGeometry(5, 37, 62, 11);
    NS_Qt3::setPaletteForegroundColor(ch_name, QColor(200, 200, 255));
    NS_Qt3::setPaletteBackgroundColor(ch_name, QColor(20, 64, 112));
    ch_name->setFont(pointFont(kNameFamily));
    ch_name->setFrame(false);
    ch_name->setMaxLength(8);
    ch_name->setAlignment(Qt::AlignCenter);
    ch_name->setFocusPolicy(Qt::ClickFocus);

    // The output patch first: the input patch lies on top of it.
    csOutPatchPopup
        = makePopup(this, "csOutPatchPopup", QRect(181, 51, 57, 11), 8, QSize(64, 16), 152);
    csOutPatchPopup->setUndoEnable(false);
    csInPatchPopup
        = makePopup(this, "csInPatchPopup", QRect(181, 51, 57, 11), 8, QSize(64, 16), 15);

    MixMatrixLabel = makeState(this, "MixMatrixLabel", QRect(2, 102, 244, 10), "txt_mix_matrix", 3);
}

void selectedChannel::buildHeadAmpPhaseFilter()
{
    HAGroup = makeFrame(this, "HAGroup", QRect(261, 9, 55, 52));
    haGainLabel = makeCaption(HAGroup, "haGainLabel", QRect(2, 0, 25, 10), "txt_ha", true);
    NS_Qt3::setPaletteBackgroundPixmap(haGainLabel, NS_Utilities::loadPixmap(image("txt_ha")));
    onof48v = makeButton(
        HAGroup, "onof48v", QRect(30, 22, 24, 11), "btn_+48", kDisableImage | kNoBackground);
    HADial = makeDial<CHADial>(HAGroup, "HADial", QPoint(2, 15), "knob_ha_61", -3);
    HADisplay = makeDisplay(HAGroup, "HADisplay", QRect(0, 43, 55, 9), Box::None, true);
    HADisplay->setLineWidth(1);
    HADisplay->setGreyOnDisable(true);

    phaseGroup = makeFrame(this, "phaseGroup", QRect(350, 9, 25, 40));
    phaselabel = makeCaption(phaseGroup, "phaselabel", QRect(0, 9, 25, 10), "txt_phase", true);
    phaseOnOff
        = makeButton(phaseGroup, "phaseOnOff", QRect(0, 22, 24, 18), "btn_phase", kDisableImage);

    hpfGroup = makeFrame(this, "hpfGroup", QRect(410, 9, 55, 63));
    HPFlabel = makeCaption(hpfGroup, "HPFlabel", QRect(2, 0, 25, 10), "txt_hpf");
    NS_Qt3::setPaletteForegroundColor(HPFlabel, Qt::black);
    HPFDial = makeDial(hpfGroup, "HPFDial", QPoint(2, 15), "knob_hpf_61", 10);
    FrequencyLabel = makeState(hpfGroup, "FrequencyLabel", QRect(4, 54, 47, 9), "txt_frequency", 2);
    HPFOnOff = makeButton(hpfGroup, "HPFOnOff", QRect(31, 22, 24, 11), "btn_on", kDisableImage);
    HPFDisplay = makeDisplay(hpfGroup, "HPFDisplay", QRect(0, 43, 55, 9), Box::None, true);
}

void selectedChannel::buildRouting()
{
    ToStereoMonoLabel
        = makeState(this, "ToStereoMonoLabel", QRect(247, 79, 232, 10), "txt_tostereo_mono", 2);
    ModeGroup = makeFrame(this, "ModeGroup", QRect(305, 101, 117, 28));
    ModePanGroup = makeFrame(this, "ModePanGroup", QRect(261, 147, 55, 52));
    ModeBalance = makeFrame(this, "ModeBalance", QRect(335, 147, 55, 52));
    ModeCSR = makeFrame(this, "ModeCSR", QRect(410, 147, 55, 52));

    ModeStMono = makeButton(ModeGroup, "ModeStMono", QRect(0, 17, 55, 11), "btn_st_mono");
    ModeStMono->setBoolClipValue(1);
    ModeStMono->setOnStateTrigger(0);
    ModeLCR = makeButton(ModeGroup, "ModeLCR", QRect(62, 17, 55, 11), "btn_lcr_l");
    ModeLCR->setBoolClipValue(2);
    ModeLCR->setOnStateTrigger(0);
    ModeLabel = makeState(ModeGroup, "ModeLabel", QRect(42, 0, 32, 10), "txt_mode", 2);

    PanST = makeButton(ModePanGroup, "PanST", QRect(31, 14, 24, 11), "btn_st");
    PanST->setOnStateTrigger(0);
    PanMono = makeButton(ModePanGroup, "PanMono", QRect(31, 28, 24, 11), "btn_mono");
    PanMono->setOnStateTrigger(0);
    PanDial = makeDial(ModePanGroup, "PanDial", QPoint(2, 15), "knob_pan_61", 2);
    PanLCR = makeButton(ModePanGroup, "PanLCR", QRect(31, 14, 24, 11), "btn_lcr_s");
    PanLCR->setOnStateTrigger(0);
    PanBalanceLabel
        = makeState(ModePanGroup, "PanBalanceLabel", QRect(2, 0, 51, 10), "txt_pan_balance", 3);
    PanDisplay = makeDisplay(ModePanGroup, "PanDisplay", QRect(0, 43, 55, 9), Box::L);

    BalanceLabel = makeCaption(ModeBalance, "BalanceLabel", QRect(1, 0, 51, 10), "txt_balance");
    BalanceDial = makeDial(ModeBalance, "BalanceDial", QPoint(15, 15), "knob_dyna_att_61", 2);
    BalanceDisplay = makeDisplay(ModeBalance, "BalanceDisplay", QRect(0, 43, 55, 9), Box::L);

    CSRLabel = makeCaption(ModeCSR, "CSRLabel", QRect(15, 0, 25, 10), "txt_csr");
    CSRDial = makeDial(ModeCSR, "CSRDial", QPoint(15, 15), "knob_dyna_att_61", -10);
    CSRDisplay = makeDisplay(ModeCSR, "CSRDisplay", QRect(0, 43, 55, 9), Box::L);
    CSRDisplay->setCursor(Qt::ArrowCursor);
}

void selectedChannel::buildEq()
{
    eqLibraryButton
        = makeButton(this, "eqLibraryButton", QRect(375, 223, 55, 11), "btn_library", kPush, 2);
    eqOn = makeButton(this, "eqOn", QRect(433, 223, 32, 11), "btn_on_l");
    Equalizer = new CEqCurve(this, "Equalizer");
    Equalizer->setGeometry(272, 246, 191, 89);
    Equalizer->setPixmap(image("grph_eq"));
    Equalizer->setHandleImages(9);

    eq4_Group = makeFrame(this, "eq4_Group", QRect(346, 375, 33, 40));
    eq1_Group = makeFrame(this, "eq1_Group", QRect(346, 516, 33, 40));

    // Band 4 on the top row, band 1 on the bottom row; Q, frequency and gain side by side.
    static const int rowY[4] = { 516, 469, 422, 375 }; // bands 1 to 4
    CDial** q[4] = { &eqQ_1, &eqQ_2, &eqQ_3, &eqQ_4 };
    CDial** f[4] = { &eqF_1, &eqF_2, &eqF_3, &eqF_4 };
    CDial** g[4] = { &eqG_1, &eqG_2, &eqG_3, &eqG_4 };
    CLabelDisplay** qd[4] = { &eqQ_1Display, &eqQ_2Display, &eqQ_3Display, &eqQ_4Display };
    CLabelDisplay** fd[4] = { &eqF_1Display, &eqF_2Display, &eqF_3Display, &eqF_4Display };
    CLabelDisplay** gd[4] = { &eqG_1Display, &eqG_2Display, &eqG_3Display, &eqG_4Display };
    for (int band = 0; band < 4; ++band) {
        const QByteArray n = QByteArray::number(band + 1);
        const int y = rowY[band];
        QWidget* qParent = this;
        QPoint qAt(350, y);
        if (band == 0 || band == 3) {
            qParent = band == 0 ? eq1_Group : eq4_Group;
            qAt = QPoint(4, 0);
        }
        *q[band] = makeDial(qParent, "eqQ_" + n, qAt, "knob_eq_61", 9);
        *qd[band] = makeDisplay(
            qParent, "eqQ_" + n + "Display", QRect(qAt.x() - 4, qAt.y() + 28, 33, 9), Box::S, true);
        *f[band] = makeDial(this, "eqF_" + n, QPoint(392, y), "knob_eq_61", 10);
        *fd[band]
            = makeDisplay(this, "eqF_" + n + "Display", QRect(388, y + 28, 33, 9), Box::S, true);
        *g[band] = makeDial(this, "eqG_" + n, QPoint(434, y), "knob_eq_61", -5);
        *gd[band]
            = makeDisplay(this, "eqG_" + n + "Display", QRect(430, y + 28, 33, 9), Box::S, true);
    }
    eqF_1->setFocusColor(Qt::black);

    eqAtt = makeDial(this, "eqAtt", QPoint(434, 563), "knob_dyna_att_61", -4);
    eqAttDisplay = makeDisplay(this, "eqAttDisplay", QRect(430, 591, 33, 9), Box::S, true);

    eqShelfHigh = makeButton(
        this, "eqShelfHigh", QRect(283, 399, 13, 13), "btn_shelveng_h", kOffState | kDisableImage);
    eqShelfHigh->setBoolClipValue(2);
    eqLPF = makeButton(this, "eqLPF", QRect(299, 399, 13, 13), "btn_low_pass", kOffState);
    eqLPF->setBoolClipValue(3);
    eqLPF->setHasDisableImage(false);
    eqShelfLow = makeButton(
        this, "eqShelfLow", QRect(283, 540, 13, 13), "btn_shelveng_l", kOffState | kDisableImage);
    eqShelfLow->setBoolClipValue(2);
    eqHPF = makeButton(this, "eqHPF", QRect(300, 540, 13, 13), "btn_high_pass", kOffState);
    eqHPF->setBoolClipValue(3);
    eqHPF->setHasDisableImage(false);
    eqType1 = makeButton(this, "eqType1", QRect(273, 570, 43, 11), "btn_type_1");
    eqType1->setBoolClipValue(1);
    eqType1->setOnStateTrigger(0);
    eqType2 = makeButton(this, "eqType2", QRect(321, 570, 43, 11), "btn_type_2");
    eqType2->setBoolClipValue(2);
    eqType2->setOnStateTrigger(0);
}

void selectedChannel::buildDynamics1()
{
    gateGroup = makeFrame(this, "gateGroup", QRect(480, 0, 345, 212), "bak_dyna_1");
    QFrame* g = gateGroup;
    const char* knob = "knob_dyna_att_61";

    gateCurve = new CGateCurve(g, "gateCurve");
    gateCurve->setGeometry(26, 31, 90, 90);
    gateCurve->setPixmap(image("grph_dynamics"));
    NS_Qt3::setPaletteBackgroundPixmap(gateCurve, NS_Utilities::loadPixmap(image("grph_dynamics")));
    gateCompCurve = new CCompCurve(g, "gateCompCurve");
    gateCompCurve->setGeometry(26, 31, 90, 90);
    gateCompCurve->setPixmap(image("grph_dynamics"));

    gateTypePopup = makePopup(g, "gateTypePopup", QRect(113, 9, 100, 11), 1, QSize(68, 16));
    gateTypePopup->setCellSpacing(1);
    gateLibraryButton
        = makeButton(g, "gateLibraryButton", QRect(242, 9, 55, 11), "btn_library", kPush, 2);
    gateLibraryButton->setHasDisableImage(false);
    gateOn = makeButton(g, "gateOn", QRect(300, 9, 32, 11), "btn_on_l", kDisableImage);

    gateThresholdDial = makeDial(g, "gateThresholdDial", QPoint(223, 31), knob, -8);
    gateRangeDial = makeDial(g, "gateRangeDial", QPoint(263, 31), knob, -9);
    gateDecayDial = makeDial(g, "gateDecayDial", QPoint(303, 31), knob, 5);
    gateAttackDial = makeDial(g, "gateAttackDial", QPoint(223, 84), knob, -2);
    gateHoldDial = makeDial(g, "gateHoldDial", QPoint(263, 84), knob, 4);

    gateGainGroup = makeFrame(g, "gateGainGroup", QRect(299, 80, 33, 50));
    gateGainDial = makeDial(gateGainGroup, "gateGainDial", QPoint(4, 4), knob, 7);
    gateGainLabel = makeCaption(gateGainGroup, "gateGainLabel", QRect(0, 42, 34, 9), "txt_gain");
    gateGainDisplay = makeDisplay(gateGainGroup, "gateGainDisplay", QRect(0, 32, 33, 9), Box::S);

    gateThresholdDisplay = makeDisplay(g, "gateThresholdDisplay", QRect(219, 59, 33, 9), Box::S);
    gateRangeDisplay = makeDisplay(g, "gateRangeDisplay", QRect(259, 59, 33, 9), Box::S);
    gateDecayDisplay = makeDisplay(g, "gateDecayDisplay", QRect(299, 59, 33, 9), Box::S);
    gateAttackDisplay = makeDisplay(g, "gateAttackDisplay", QRect(219, 112, 33, 9), Box::S);
    gateHoldDisplay = makeDisplay(g, "gateHoldDisplay", QRect(259, 112, 33, 9), Box::S);
    gateTresholdLabel = makeCaption(g, "gateTresholdLabel", QRect(214, 69, 42, 9), "txt_treshold");
    gateAttackLabel = makeCaption(g, "gateAttackLabel", QRect(219, 122, 34, 9), "txt_attack");
    gateRangeRatioLabel
        = makeState(g, "gateRangeRatioLabel", QRect(260, 70, 34, 9), "txt_range", 2);
    gateDecayKneeWidthLabel
        = makeState(g, "gateDecayKneeWidthLabel", QRect(300, 70, 34, 9), "txt_decay", 3);
    gateHoldReleaseLabel
        = makeState(g, "gateHoldReleaseLabel", QRect(260, 122, 34, 9), "txt_hold", 2);

    gateFilterGroup = makeFrame(g, "gateFilterGroup", QRect(223, 140, 110, 72), "bak_filter");
    filterQGroup = makeFrame(gateFilterGroup, "filterQGroup", QRect(1, 10, 31, 50));
    gateFIlterQ = makeDial(
        filterQGroup, "gateFIlterQ", QPoint(5, 6), "knob_dyna_filter_61", 9, QSize(21, 21));
    gateFilterQDisplay = makeDisplay(filterQGroup, "gateFilterQDisplay", QRect(0, 30, 31, 9));
    gateFilterQLabel = makeCaption(filterQGroup, "gateFilterQLabel", QRect(7, 40, 16, 9), "txt_q");
    filterFRQGroup = makeFrame(gateFilterGroup, "filterFRQGroup", QRect(38, 10, 31, 50));
    gateFIlterFreq = makeDial(
        filterFRQGroup, "gateFIlterFreq", QPoint(5, 6), "knob_dyna_filter_61", 10, QSize(21, 21));
    gateFilterFreqDisplay
        = makeDisplay(filterFRQGroup, "gateFilterFreqDisplay", QRect(0, 30, 31, 9));
    gateFilterType = makePopup(
        gateFilterGroup, "gateFilterType", QRect(78, 20, 31, 9), 1, QSize(40, 16), 0, false);
    gateFilterType->setCellSpacing(1);
    gateFilterOnOff
        = makeButton(gateFilterGroup, "gateFilterOnOff", QRect(77, 4, 32, 11), "btn_on_l");

    gateSourcePopup
        = makePopup(g, "gateSourcePopup", QRect(16, 173, 93, 11), 4, QSize(76, 16), 25, false);
    gateSourcePopup->setSubImages(0);
    gateCue = makeButton(g, "gateCue", QRect(118, 173, 32, 11), "btn_cue", kDisableImage);

    gateLevelInMeterL = makeMeter(g, "gateLevelInMeterL", QRect(162, 38, 3, 82),
        "lmt_dyna_level_on", "lmt_dyna_level_off", 5);
    gateLevelInMeterR = makeMeter(g, "gateLevelInMeterR", QRect(168, 38, 3, 82),
        "lmt_dyna_level_on", "lmt_dyna_level_off", 5);
    gateLevelOutMeterL = makeMeter(g, "gateLevelOutMeterL", QRect(187, 38, 3, 82),
        "lmt_dyna_level_on", "lmt_dyna_level_off", 5);
    gateLevelOutMeterR = makeMeter(g, "gateLevelOutMeterR", QRect(193, 38, 3, 82),
        "lmt_dyna_level_on", "lmt_dyna_level_off", 5);
    gateCompGRMeterL = makeMeter(g, "gateCompGRMeterL", QRect(131, 51, 3, 69),
        "lmt_dyna_gr_on_comp", "lmt_dyna_gr_off", 103);
    gateCompGRMeterR = makeMeter(g, "gateCompGRMeterR", QRect(137, 51, 3, 69),
        "lmt_dyna_gr_on_comp", "lmt_dyna_gr_off", 103);
    gateLRLabel = makeState(g, "gateLRLabel", QRect(130, 124, 67, 6), "txt_dyna_l_r", 2);
}

void selectedChannel::buildDynamics2()
{
    compGroup = makeFrame(this, "compGroup", QRect(480, 213, 350, 190), "bak_dyna_2");
    QFrame* c = compGroup;
    const char* knob = "knob_dyna_att_61";

    CompCurve = new CCompCurve(c, "CompCurve");
    CompCurve->setGeometry(26, 32, 90, 90);
    CompCurve->setPixmap(image("grph_dynamics"));
    compTypePopup = makePopup(c, "compTypePopup", QRect(113, 10, 100, 11), 1, QSize(68, 16));
    compLibraryButton
        = makeButton(c, "compLibraryButton", QRect(242, 10, 55, 11), "btn_library", kPush, 2);
    compLibraryButton->setHasDisableImage(false);
    compOn = makeButton(c, "compOn", QRect(300, 10, 32, 11), "btn_on_l", kDisableImage);
    compThreshold = makeDial(c, "compThreshold", QPoint(223, 32), knob, -8);
    compRatio = makeDial(c, "compRatio", QPoint(263, 32), knob, 6);

    compKneeGroup = makeFrame(c, "compKneeGroup", QRect(299, 30, 33, 50));
    compKnee = makeDial(compKneeGroup, "compKnee", QPoint(4, 2), knob, 8);
    compKneeDisplay = makeDisplay(compKneeGroup, "compKneeDisplay", QRect(0, 30, 33, 9), Box::S);
    compKneeWidthLabel
        = makeState(compKneeGroup, "compKneeWidthLabel", QRect(0, 40, 34, 9), "txt_knee_width", 2);

    compAttackGroup = makeFrame(c, "compAttackGroup", QRect(219, 82, 33, 50));
    compAttack = makeDial(compAttackGroup, "compAttack", QPoint(4, 3), knob, -2);
    compReleaseGroup = makeFrame(c, "compReleaseGroup", QRect(259, 82, 33, 50));
    compRelease = makeDial(compReleaseGroup, "compRelease", QPoint(4, 3), knob, 5);
    compGainGroup = makeFrame(c, "compGainGroup", QRect(299, 82, 33, 50));
    compGain = makeDial(compGainGroup, "compGain", QPoint(4, 3), knob, 7);
    compAttackDisplay
        = makeDisplay(compAttackGroup, "compAttackDisplay", QRect(0, 31, 33, 9), Box::S);
    compReleaseDisplay
        = makeDisplay(compReleaseGroup, "compReleaseDisplay", QRect(0, 31, 33, 9), Box::S);
    compGainDisplay = makeDisplay(compGainGroup, "compGainDisplay", QRect(0, 31, 33, 9), Box::S);
    compAttackLabel
        = makeCaption(compAttackGroup, "compAttackLabel", QRect(0, 41, 34, 9), "txt_attack");
    compReleaseLabel
        = makeCaption(compReleaseGroup, "compReleaseLabel", QRect(0, 41, 34, 9), "txt_release");
    compGainLabel = makeCaption(compGainGroup, "compGainLabel", QRect(0, 41, 34, 9), "txt_gain");

    compThresholdDisplay = makeDisplay(c, "compThresholdDisplay", QRect(219, 60, 33, 9), Box::S);
    compRatioDisplay = makeDisplay(c, "compRatioDisplay", QRect(259, 60, 33, 9), Box::S);
    compTresholdLabel = makeCaption(c, "compTresholdLabel", QRect(214, 70, 42, 9), "txt_treshold");
    compRatioFreqLabel = makeState(c, "compRatioFreqLabel", QRect(260, 70, 34, 9), "txt_ratio", 2);

    compKeyInPopup = makePopup(c, "compKeyInPopup", QRect(16, 174, 93, 11), 4, QSize(86, 16), 25);
    compKeyInPopup->setSubImages(0);
    compKeyInDeEsser = new QLabel(c);
    compKeyInDeEsser->setObjectName(QStringLiteral("compKeyInDeEsser"));
    compKeyInDeEsser->setGeometry(16, 174, 93, 11);
    NS_Qt3::setPaletteForegroundColor(compKeyInDeEsser, QColor(128, 128, 128));
    NS_Qt3::setPaletteBackgroundColor(compKeyInDeEsser, Qt::black);
    compKeyInDeEsser->setAlignment(Qt::AlignCenter);

    compLevelInMeterL = makeMeter(c, "compLevelInMeterL", QRect(162, 39, 3, 82),
        "lmt_dyna_level_on", "lmt_dyna_level_off", 5);
    compLevelInMeterR = makeMeter(c, "compLevelInMeterR", QRect(168, 39, 3, 82),
        "lmt_dyna_level_on", "lmt_dyna_level_off", 5);
    compLevelOutMeterL = makeMeter(c, "compLevelOutMeterL", QRect(187, 39, 3, 82),
        "lmt_dyna_level_on", "lmt_dyna_level_off", 5);
    compLevelOutMeterR = makeMeter(c, "compLevelOutMeterR", QRect(193, 39, 3, 82),
        "lmt_dyna_level_on", "lmt_dyna_level_off", 5);
    for (CMeter* meter : { compLevelOutMeterL, compLevelOutMeterR })
        NS_Qt3::setPaletteBackgroundPixmap(meter, NS_Utilities::loadPixmap(image("bak_dyna_2")));
    compGRMeterL = makeMeter(
        c, "compGRMeterL", QRect(131, 52, 3, 69), "lmt_dyna_gr_on_comp", "lmt_dyna_gr_off", 103);
    compGRMeterR = makeMeter(
        c, "compGRMeterR", QRect(137, 52, 3, 69), "lmt_dyna_gr_on_comp", "lmt_dyna_gr_off", 103);
    compLRLabel = makeState(c, "compLRLabel", QRect(130, 125, 67, 6), "txt_dyna_l_r", 2);
}

void selectedChannel::buildInsertDirect()
{
    insertGroup = makeFrame(this, "insertGroup", QRect(480, 429, 200, 50));
    directoutGroup = makeFrame(this, "directoutGroup", QRect(480, 482, 200, 65));

    InsertLabel = makeCaption(insertGroup, "InsertLabel", QRect(0, 1, 156, 10), "txt_insert");
    insertOn
        = makeButton(insertGroup, "insertOn", QRect(159, 0, 32, 11), "btn_on_l", kDisableImage);
    inoutpointLabel = makeBackgroundCaption(
        insertGroup, "inoutpointLabel", QRect(14, 20, 177, 9), "txt_out_in_point");
    // The input channel's insert out lies on top of the output channel's.
    insertOutOutPopup
        = makePopup(insertGroup, "insertOutOutPopup", QRect(14, 32, 57, 11), 8, QSize(55, 16), 15);
    insertOutInPopup
        = makePopup(insertGroup, "insertOutInPopup", QRect(14, 32, 57, 11), 8, QSize(55, 16), 15);
    insertInPopup
        = makePopup(insertGroup, "insertInPopup", QRect(74, 32, 57, 11), 8, QSize(55, 16), 15);
    insertPosPopup
        = makePopup(insertGroup, "insertPosPopup", QRect(134, 32, 57, 11), 1, QSize(68, 16));

    DirectLabel
        = makeCaption(directoutGroup, "DirectLabel", QRect(0, 1, 156, 10), "txt_direct_out");
    DirectOnOff = makeButton(
        directoutGroup, "DirectOnOff", QRect(159, 0, 32, 11), "btn_on_l", kDisableImage);
    DirectDial = makeDial(directoutGroup, "DirectDial", QPoint(30, 22), "knob_dyna_att_61", 3);
    DirectDisplay
        = makeDisplay(directoutGroup, "DirectDisplay", QRect(21, 50, 42, 9), Box::M, true);
    DirectPopup
        = makePopup(directoutGroup, "DirectPopup", QRect(74, 32, 57, 11), 8, QSize(55, 16), 115);
    pointLabel
        = makeBackgroundCaption(directoutGroup, "pointLabel", QRect(134, 21, 57, 9), "txt_point");
    DirectPointPopup = makePopup(directoutGroup, "DirectPointPopup", QRect(134, 32, 57, 11), 1);
    DirectPointPopup->setCellSpacing(-2);
}

void selectedChannel::buildSafesGroups()
{
    delayRecall
        = makeButton(this, "delayRecall", QRect(639, 547, 32, 11), "btn_safe", kDisableImage);
    delayMute = makeButton(this, "delayMute", QRect(639, 589, 32, 11), "btn_safe", kDisableImage);

    dcaGroup = makeFrame(this, "dcaGroup", QRect(687, 429, 24, 155));
    DCALabel = makeCaption(dcaGroup, "DCALabel", QRect(0, 0, 24, 30), "txt_dca");
    COnOffButton** dca[8] = { &dca_1, &dca_2, &dca_3, &dca_4, &dca_5, &dca_6, &dca_7, &dca_8 };
    muteGroup = makeFrame(this, "muteGroup", QRect(720, 460, 30, 130));
    COnOffButton** mute[8]
        = { &mute_1, &mute_2, &mute_3, &mute_4, &mute_5, &mute_6, &mute_7, &mute_8 };
    for (int i = 0; i < 8; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        *dca[i] = makeButton(dcaGroup, "dca_" + n, QRect(0, 32 + 16 * i, 24, 11), "btn_dca" + n);
        if (i < 3)
            (*dca[i])->setUndoEnable(true);
        *mute[i] = makeButton(muteGroup, "mute_" + n, QRect(1, 1 + 16 * i, 24, 11), "btn_mute" + n);
    }
}

void selectedChannel::buildFader()
{
    faderOn = makeButton(this, "faderOn", QRect(763, 416, 49, 11), "btn_fader_on", kPush);
    faderOn->setOnStateTrigger(1);

    stereoFader = new CFader(this, "stereoFader");
    stereoFader->setGeometry(785, 431, 16, 138);
    NS_Qt3::setPaletteBackgroundPixmap(stereoFader, NS_Utilities::loadPixmap(image("bak_slider")));
    stereoFader->setThumbImage(image("knob_fader"));
    stereoFader->setSubImages(1);
    stereoFader->setFocusPolicy(Qt::ClickFocus);
    stereoFader->setFlipValues(true);
    stereoFader->setTableId(3);
    stereoFader->setNumDefaultKind(2);

    faderMeterSigma = makeMeter(this, "faderMeterSigma", QRect(805, 458, 6, 5),
        "lmt_fader_level_on_sigma", "lmt_fader_level_off_sigma", 2);
    faderMeter = makeMeter(this, "faderMeter", QRect(805, 466, 6, 103), "lmt_fader_level_on",
        "lmt_fader_level_off", 4);
    faderFaderDisplay
        = makeDisplay(this, "faderFaderDisplay", QRect(763, 574, 50, 9), Box::M, true);
    faderCue = makeButton(this, "faderCue", QRect(763, 588, 49, 11), "btn_fader_cue");
}

void selectedChannel::connectDisplays()
{
    // Each dial feeds its display; the editable ones also take a typed number back.
    const struct {
        CDial* dial;
        CLabelDisplay* display;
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
        if (pair.bothWays)
            connect(
                pair.display, &CLabelDisplay::valueChanged, pair.dial, &CValueControl::acceptNum);
    }
    connect(stereoFader, &CValueControl::textualValueChange, faderFaderDisplay,
        &CLabelDisplay::setText);
    connect(
        faderFaderDisplay, &CLabelDisplay::valueChanged, stereoFader, &CValueControl::acceptNum);

    // The channel name: its editor over its label on the channel icon.
    connect(
        ch_popup, qOverload<int>(&CPopup::selectionChanged), this, &selectedChannel::updateIcon);
    connect(ch_popup, &CPopup::labelEdit, ch_name, &CNameEditor::focusIn);
    connect(ch_popup, &CPopup::hideLabel, NameEditLabel, &CTransLabel::hideLabel);
    connect(ch_name, &CNameEditor::hideEdit, NameEditLabel, &CTransLabel::showLabel);
    connect(ch_name, &CNameEditor::setLabel, NameEditLabel, &CTransLabel::setText);
}

void selectedChannel::languageChange()
{
    setWindowTitle(tr("Selected Channel"));

    // Buttons and displays carry pictures and values, no texts of their own.
    for (COnOffButton* button : findChildren<COnOffButton*>()) {
        if (!qobject_cast<CPopup*>(button))
            button->setText(QString());
    }
    for (CLabelDisplay* display : findChildren<CLabelDisplay*>())
        display->setText(QString());

    const std::pair<CPopup*, const char*> popupTexts[] = {
        { csInPatchPopup, "slot" },
        { csOutPatchPopup, "slot" },
        { insertOutOutPopup, "out" },
        { insertOutInPopup, "out" },
        { insertInPopup, "in" },
        { insertPosPopup, "position" },
        { DirectPopup, "direct" },
        { gateSourcePopup, "out" },
        { compKeyInPopup, "selfpost eq" },
    };
    for (const auto& [popup, text] : popupTexts)
        popup->setText(tr(text));
    compKeyInDeEsser->setText(tr("SELF POST EQ"));

    insertPosPopup->setLabels(tr("PRE EQ;PRE FADER"));
    DirectPointPopup->setLabels(tr("PRE HPF;PRE EQ;PRE FADER"));
    gateFilterType->setLabels(tr("HPF;LPF;BPF"));
    ch_popup->setGroupOverride(tr("8;8;8;8;8"));
    csInPatchPopup->setGroupOverride(tr("1;48;8;48;16"));

    HADisplay->setFormat(tr("%.0f"));
    for (CLabelDisplay* display : { eqQ_1Display, eqQ_2Display, eqQ_3Display, eqQ_4Display })
        display->setFormat(tr("%.2f"));
    DirectDisplay->setFormat(tr("%.2f"));
    faderFaderDisplay->setFormat(tr("%.2f"));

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
    for (const auto& [proxy, address] : addresses)
        proxy->setNamedAddress(tr(address.toLatin1().constData()));

    // The level meters of dynamics 1 share one address per side of the processor.
    gateLevelInMeterR->setNamedAddress(gateLevelInMeterL->namedAddress());
    const QString afterDynamics
        = tr("FEkMeterInput/kMeterInPostDYN1;10FEkMeterMix/kMeterOutPostDYN;"
             "08FEkMeterMatrix/kMeterOutPostDYN;03FEkMeterStereo/kMeterOutPostDYN");
    gateLevelOutMeterL->setNamedAddress(afterDynamics);
    gateLevelOutMeterR->setNamedAddress(afterDynamics);

    COnOffButton* dca[8] = { dca_1, dca_2, dca_3, dca_4, dca_5, dca_6, dca_7, dca_8 };
    COnOffButton* mute[8] = { mute_1, mute_2, mute_3, mute_4, mute_5, mute_6, mute_7, mute_8 };
    for (int i = 0; i < 8; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        dca[i]->setNamedAddress(tr(("FEkInputDCA/kDCAAssign" + n).constData()));
        mute[i]->setNamedAddress(tr(("FEkInputMute/kMuteAssign" + n + ";10FEkMixGroup/kMuteAssign"
            + n + ";08FEkMatrixGroup/kMuteAssign" + n + ";03FEkStereoGroup/kMuteAssign" + n)
                                        .constData()));
    }
}
