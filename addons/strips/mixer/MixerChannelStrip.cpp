// MixerChannelStrip: the form's settings that are no properties, its read-outs, its layers,
// the port finder, the openers and the pan/balance switch.
#include "MixerChannelStrip.h"

#include "CSearchablePopup.h"
#include "CSimpleNotifier.h"
#include "EditorOpener.h"
#include "FormProperties.h"
#include "IMemAPI.h"
#include "NSPatchCommon.h"
#include "TNameObserver.h"

#include <QUuid>

namespace {

// The Selected Channel window: kind 1 the main view, kind 2 the additional view.
const QUuid kSelectedChannelClass(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
constexpr int kMainView = 1;
constexpr int kAdditionalView = 2;

// Value-text tables of the model.
constexpr int kPanTable = 2;
constexpr int kFaderTable = 3;
constexpr int kOutputPortTable = 152;

const char kPanAddress[] = "FEkMixToStereo/kMixToStereoPan";
// Has no channel code in front, unlike the pan address; change_Pair adds it as two hex digits.
const char kBalanceAddress[] = "kMixBalance/kBalance";
const char kPanImage[] = "zt4r_mix_knob_st_61.png";
const char kBalanceImage[] = "zt4r_mix_knob_balance_61.png";
const char kNameAddress[] = "FEkNameMixModule/kNameShort1";
// A bus's name: eight characters in two four-character parameters.
constexpr int kNameParameters = 2;
constexpr int kNameLength = 8;

// A bus's source value in the output patch.
constexpr int kBusSourceBase = 55;

} // namespace

MixerChannelStrip::MixerChannelStrip(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // Creates the controls, so it has to precede every step below that touches them.
    setupUi(this);
    NSFormProperties::applyQt3Properties(this);
    // Without a name, the object name stays as the steps above left it.
    if (name)
        setObjectName(QLatin1String(name));
    languageChange();
    connectReadOuts();
    initialise();
}

MixerChannelStrip::~MixerChannelStrip() = default;

void MixerChannelStrip::connectReadOuts()
{
    connect(fader, &CValueControl::textualValueChange, fader_display, &CLabelDisplay::setText);
    connect(fader_display, &CLabelDisplay::valueChanged, fader, &CValueControl::acceptNum);
    // mix_status serves two sources: the pan control and the send group both write their text to
    // it. The send group also marks the beginning and end of an alternative display.
    connect(Pan, &CValueControl::textualValueChange, mix_status, &CLabelDisplay::setText);
    connect(CompositeAux, &CCompositeAux::alternativeDisplayBegin, mix_status,
        &CLabelDisplay::altDisplayBegin);
    connect(CompositeAux, &CCompositeAux::alternativeDisplayEnd, mix_status,
        &CLabelDisplay::altDisplayEnd);
    connect(CompositeAux, &CCompositeAux::textualValueChange, mix_status, &CLabelDisplay::setText);
    connect(hotChannel, &CHotspotLabel::hotspotDoubleClicked, this,
        &MixerChannelStrip::handle_SelectedChannel);
}

void MixerChannelStrip::initialise()
{
    setAttribute(Qt::WA_StaticContents);
    m_layers.appendUILayer(Port, true, "Patch");
    m_layers.appendUILayer(EQ, true, "EQ");
    m_layers.appendUILayer(Dynamics1, true, "Dynamics 1");
    m_layers.appendUILayer(Insert, true, "Insert");
    // The same widget is entered twice, because its eight matrix sends form two layers of four
    // that carry separate names.
    m_layers.appendUILayer(CompositeAux, true, "Send 1-4");
    m_layers.appendUILayer(CompositeAux, true, "Send 5-8");
    m_layers.appendUILayer(MixPan, true, "Pan/Balance");
    m_layers.appendUILayer(VariFix, false, nullptr);
    m_layers.appendUILayer(MixFader, false, nullptr);
    setupNameEdit();
    QFont small = hotChannel->font();
    small.setPointSize(8);
    hotChannel->setFont(small);

    // Settings of the controls that their forms cannot carry.
    eqButton->setCheckable(true);
    Pan->setTableId(kPanTable);
    fader->setTableId(kFaderTable);
    fader->setThumbImage(QStringLiteral("zt4r_mix_fdr_knob.png"));
    fader->setFlipValues(true);
    fader_display->setEditable(true);
    onButton->setOnStateTrigger(1);
    port_popup->setColumnsCount(8);
    port_popup->setLabelSize(52, 12);
    port_popup->setTableId(kOutputPortTable);
    // The no-port entry, 16 omni outs, 48 slot outs, 16 rack inputs, 2 two-track outs.
    port_popup->setGroupOverride(QStringLiteral("1;16;48;16;2"));
    port_popup->setFont(small);

    // Only the pop-up and its searches are set here. The source value waits for postInitialize,
    // since m_channel is still 0 while the strip is being constructed.
    m_search = new CSearchablePopup(this);
    m_search->setPopup(port_popup, false);
    NSPatchCommon::addBusPortSearches(m_search);

    // Follows the bus's LCR parameter; each change it reports goes to handle_LCRmode, which swaps
    // the visible switches.
    m_lcr = new CSimpleNotifier(this, "lcrNotifier");
    m_lcr->setNamedAddress(QStringLiteral("FEkMixStMonoLCR/kStMonoLCR"));
    connect(m_lcr, &CSimpleNotifier::valueChanged, this, &MixerChannelStrip::handle_LCRmode);

    // Both openers share the hot spot and the fader: the one given kControlButton leads to the
    // additional view, the one given 0 to the main view.
    new EditorOpener(hotChannel, fader, kSelectedChannelClass, kAdditionalView,
        EditorOpener::kControlButton, kSelectedChannelBase);
    new EditorOpener(hotChannel, fader, kSelectedChannelClass, kMainView, 0, kSelectedChannelBase);
}

// Has to run before postInitialize, which derives the bus's patch source value from this number.
void MixerChannelStrip::setLayerNumber(int channel)
{
    m_channel = channel;
    hotChannel->setText(QString::number(channel));
}

// The source value is the bus number plus 55: bus 1 gives 56 and bus 16 gives 71, well within a
// uchar. It is set before selectMatching, which is handed that same value.
void MixerChannelStrip::postInitialize()
{
    if (!m_search)
        return;
    m_search->setSourceValue(uchar(m_channel + kBusSourceBase));
    m_search->selectMatching(m_search->sourceValue());
}

// Changes one role in a copy of the label's palette and sets it back, so the other colours stay as
// they are.
void MixerChannelStrip::setVariText(const QString& text, const QColor& colour)
{
    QPalette palette = VariFix->palette();
    palette.setColor(QPalette::WindowText, colour);
    VariFix->setPalette(palette);
    VariFix->setText(text);
}

// May be called again: length and colours are set anew, while the existing observer is kept and no
// second one is created.
void MixerChannelStrip::setupNameEdit()
{
    nameEdName->setMaxLength(kNameLength);
    // Light text on the strip's dark face, as the other read-outs.
    QPalette palette = nameEdName->palette();
    palette.setColor(QPalette::Base, QColor(18, 19, 24));
    palette.setColor(QPalette::Text, Qt::white);
    nameEdName->setPalette(palette);
    nameEdName->acceptOnFocusOut = true;
    if (!m_nameObserver)
        m_nameObserver = TNameObserver::CreateAndConnect(
            nameEdName, QLatin1String(kNameAddress), true, kNameParameters, false);
}

// Empty here; a derived strip can override it to answer the double click on the hot spot.
void MixerChannelStrip::handle_SelectedChannel() { }

// The two tests are opposites, so the LCR switch and the stereo and mono pair are never both set
// visible.
void MixerChannelStrip::handle_LCRmode(int value)
{
    onofLCR->setVisible(value != 0);
    onofStereo->setVisible(value == 0);
    onofMono->setVisible(value == 0);
}

// index counts from 0, unlike the number shown on the strip. It is called for every strip whenever
// any pair changes, so it must cope with a state that is already in place.
void MixerChannelStrip::change_Pair(bool paired, int index, IMemAPI* api)
{
    Pan->setCombinedImage(QLatin1String(paired ? kBalanceImage : kPanImage));
    // Both members of a pair arrive at the same odd index: 4 becomes 5 and 5 stays 5. Paired,
    // strips 4 and 5 thus both use "05kMixBalance/kBalance" and move one balance.
    const int odd = index % 2 ? index : index + 1;
    const QString address = paired
        ? QString::asprintf("%02X", unsigned(odd)) + QLatin1String(kBalanceAddress)
        : QLatin1String(kPanAddress);
    // An unchanged address is not set again; the connection and the repaint below still happen on
    // every call.
    if (Pan->namedAddress() != address)
        Pan->setNamedAddress(address);
    // Comes after the address is set, so that the control connects to the new parameter. Without a
    // model, only the picture and the address change.
    if (api)
        api->MAPI_connectProxy(Pan, index);
    Pan->update();
}

void MixerChannelStrip::languageChange()
{
    setWindowTitle(tr("ChannelStrip"));
    // The cast brings selectButton to the type of the other entries, as the braced list must have
    // one element type.
    for (COnOffButton* button : { eqButton, onofDyn1, insertButton, onofLCR, onofMono, onofStereo,
             onButton, cueButton, static_cast<COnOffButton*>(selectButton) })
        button->setText(QString());
}
