// MatrixChannelStrip: the form's settings that are no properties, its read-outs, its layers,
// the openers and the send sources.
#include "MatrixChannelStrip.h"

#include "EditorOpener.h"
#include "FormProperties.h"
#include "IMemAPI.h"
#include "StripChannelCommon.h"
#include "TNameObserver.h"

#include <QUuid>

#include <algorithm>
#include <iterator>

namespace {

// The Selected Channel window: kind 1 the main view, kind 2 the additional view.
const QUuid kSelectedChannelClass(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
constexpr int kMainView = 1;
constexpr int kAdditionalView = 2;
constexpr int kFaderTable = 3;

const char kNameAddress[] = "FEkNameMatrixModule/kNameShort1";
// A bus's name: eight characters in two four-character parameters.
constexpr int kNameParameters = 2;

// What the sends show for each source: "%1" is the channel code of each child counted from
// the child index start, "@" steps the parameter to this strip's matrix bus.
struct SendSource {
    int children;
    int indexStart;
    const char* address;
    const char* pixmap;
};
// The rows stand in the order of MatrixChannelStrip::Source, because setSendState uses the source
// value as the row index. The pop-up labels in languageChange follow the same order, so a new
// source has to go into all three at the same place.
constexpr SendSource kSources[] = {
    { 16, 1, "%1kMixToMatrix/@kMatrix1Level", "zt4r_mtrx_bak_ch1_send_mix.png" },
    { 16, 1, "%1kInputToMatrix/@kMatrix1Level", "zt4r_mtrx_bak_ch1_send_ch1_16.png" },
    { 16, 17, "%1kInputToMatrix/@kMatrix1Level", "zt4r_mtrx_bak_ch1_send_ch17_32.png" },
    { 16, 33, "%1kInputToMatrix/@kMatrix1Level", "zt4r_mtrx_bak_ch1_send_ch33_48.png" },
    // The stereo-input channels, ST IN 1 L to ST IN 4 R.
    { 8, 49, "%1kInputToMatrix/@kMatrix1Level", "zt4r_mtrx_bak_ch1_send_stin.png" },
};
// Upper bound for the row index; the five rows give 4.
constexpr int kLastSource = int(std::size(kSources)) - 1;

} // namespace

MatrixChannelStrip::MatrixChannelStrip(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // Has to come first: it creates the controls that all the later steps set up or connect.
    setupUi(this);
    NSFormProperties::applyQt3Properties(this);
    setObjectName(QLatin1String(name ? name : "MatrixChannelStrip"));
    languageChange();
    connectReadOuts();
    initialise();
}

MatrixChannelStrip::~MatrixChannelStrip() = default;

void MatrixChannelStrip::connectReadOuts()
{
    // Both send groups report to the one label, labSend.
    NSStripChannel::connectSendReadOut(CompositeAux, labSend);
    NSStripChannel::connectSendReadOut(Stereo, labSend);
    // The fader and its read-out are joined both ways: the fader's text goes to the display, and a
    // value entered there returns through acceptNum.
    connect(fader, &CValueControl::textualValueChange, faderDisplay, &CLabelDisplay::setText);
    connect(faderDisplay, &CLabelDisplay::valueChanged, fader, &CValueControl::acceptNum);
    connect(chIndex_Display, &CHotspotLabel::hotspotDoubleClicked, this,
        &MatrixChannelStrip::handle_SelectedChannel);
    connect(sendStatePopup, &CPopup::rawSelectionChanged, this,
        &MatrixChannelStrip::handle_sendStateSelectionChanged);
}

void MatrixChannelStrip::initialise()
{
    setAttribute(Qt::WA_StaticContents);
    // One widget makes four layers here. CompositeAux holds 16 sends, split in fours by the header
    // list "4;4;4;4", so each group of four folds under its own name.
    for (const char* layer : { "Send 1-4", "Send 5-8", "Send 9-12", "Send 13-16" })
        m_layers.appendUILayer(CompositeAux, true, layer);
    m_layers.appendUILayer(Stereo, true, "Send Stereo");
    m_layers.appendUILayer(EQ, true, "EQ");
    m_layers.appendUILayer(Comp, true, "Dynamics 1");
    m_layers.appendUILayer(Insert, true, "Insert");
    m_layers.appendUILayer(MatrixFader, false, nullptr);
    setupNameEdit();
    m_number = 0;
    QFont small = chIndex_Display->font();
    small.setPointSize(8);
    chIndex_Display->setFont(small);

    // Settings of the controls that their forms cannot carry.
    fader->setTableId(kFaderTable);
    fader->setThumbImage(QStringLiteral("zt4r_mtrx_fdr_knob.png"));
    fader->setFlipValues(true);
    faderDisplay->setEditable(true);
    onButton->setOnStateTrigger(1);
    // The source pop-up shows MIX until a source is chosen.
    sendStatePopup->setSelectText(sendStatePopup->positionOfRaw(kMixBuses), false);

    // Two openers sit on the same label: the one given kControlButton leads to the additional
    // view, the one given 0 to the main view.
    new EditorOpener(chIndex_Display, fader, kSelectedChannelClass, kAdditionalView,
        EditorOpener::kControlButton, kSelectedChannelBase);
    new EditorOpener(
        chIndex_Display, fader, kSelectedChannelClass, kMainView, 0, kSelectedChannelBase);
}

void MatrixChannelStrip::setLayerNumber(int n)
{
    m_number = n;
    chIndex_Display->setText(QString::number(n));
}

// May be called again: the style is applied each time, but the observer is created only once.
void MatrixChannelStrip::setupNameEdit()
{
    NSStripChannel::styleNameEditor(nameEdName);
    if (!m_nameObserver)
        m_nameObserver = TNameObserver::CreateAndConnect(
            nameEdName, QLatin1String(kNameAddress), true, kNameParameters, false);
}

// Empty here; as a virtual slot wired to the double click, it lets a derived strip add its own
// response.
void MatrixChannelStrip::handle_SelectedChannel() { }

// Does not change this strip itself. The window receives the signal and calls setSendState on
// every strip, this one included, so that all show the same source.
void MatrixChannelStrip::handle_sendStateSelectionChanged(int item)
{
    emit sendStateChanged(item);
}

// Only the table row is clamped: state 7 shows row 4 and state -2 shows row 0, while m_sendState
// keeps the number as it was given.
void MatrixChannelStrip::setSendState(int state)
{
    // The fader's model pointer stands for the binding of the whole strip; while it is null,
    // nothing changes, not even m_sendState.
    IMemAPI* api = fader->m_memAPI;
    if (!CompositeAux || !api)
        return;
    const int row = std::clamp(state, 0, kLastSource);
    const SendSource& source = kSources[row];
    m_sendState = state;
    // The source's settings go in before the connect call below, which has to work with the new
    // ones. State 2, for example, gives 16 children from 17, so channels 17 to 32.
    CompositeAux->setNumChildren(source.children);
    CompositeAux->setChildIndexStart(source.indexStart);
    CompositeAux->setNamedAddress(QLatin1String(source.address));
    CompositeAux->setPixmapName(QLatin1String(source.pixmap));
    // Bus numbers start at 1 and the model's index at 0, so strip 3 connects at index 2. The
    // number must therefore be set before a source is shown.
    api->MAPI_connectWidgets(CompositeAux, quint16(m_number - 1));
    sendStatePopup->setCurrentImage(row);
}

void MatrixChannelStrip::languageChange()
{
    setWindowTitle(tr("Form1"));
    CompositeAux->setHeaderList(QStringLiteral("4;4;4;4"));
    CompositeAux->setLayerList(QStringLiteral("40;40;40;38"));
    // Starts on the MIX sends, in agreement with the initial value of m_sendState.
    CompositeAux->setNamedAddress(QLatin1String(kSources[kMixBuses].address));
    Stereo->setHeaderList(QStringLiteral("4"));
    Stereo->setLayerList(QStringLiteral("43"));
    sendStatePopup->setLabels(tr("MIX;CH 1-16;CH17-32;CH33-48;STIN 1-4"));
    labSend->setText(tr("---"));
    faderDisplay->setFormat(QStringLiteral("%.2f"));
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (COnOffButton* button : { static_cast<COnOffButton*>(sendStatePopup), eqButton, compButton,
             insertButton, cueButton, onButton, static_cast<COnOffButton*>(selectButton) })
        button->setText(QString());
    faderDisplay->setText(QString());
}
