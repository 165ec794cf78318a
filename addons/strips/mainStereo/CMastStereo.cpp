// CMastStereo: the form's settings that are no properties, its read-outs, its layers with the
// send blocks that follow the L block, the names and the openers.
#include "CMastStereo.h"

#include "EditorOpener.h"
#include "FormProperties.h"
#include "StripChannelCommon.h"
#include "TNameObserver.h"

#include <QUuid>

namespace {

// The Selected Channel window: kind 1 the main view, kind 2 the additional view.
const QUuid kSelectedChannelClass(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
constexpr int kMainView = 1;
constexpr int kAdditionalView = 2;

// The names of STEREO L, STEREO R and MONO: eight characters in two parameters each.
const char* const kNameAddresses[3] = { "FEkNameStereoOutModule/kNameShort1",
    "FDkNameStereoOutModule/kNameShort1", "F8kNameStereoOutModule/kNameShort1" };
constexpr int kNameParameters = 2;

} // namespace

CMastStereo::CMastStereo(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // The form's widgets exist only after setupUi, so every later step depends on it.
    // languageChange and setupNameEdit are virtual, but called from a constructor they run this
    // class's versions, not those of a derived class.
    setupUi(this);
    NSFormProperties::applyQt3Properties(this);
    setObjectName(QLatin1String(name ? name : "CMastStereo"));
    languageChange();
    connectReadOuts();
    initialise();
}

CMastStereo::~CMastStereo() = default;

void CMastStereo::connectReadOuts()
{
    // Each fader and its level label are joined both ways: the fader's text goes to the label, and
    // a value entered in the label goes back to the fader through acceptNum.
    connect(
        fadMainFaderLR, &CValueControl::textualValueChange, lblFaderLR, &CLabelDisplay::setText);
    connect(lblFaderLR, &CLabelDisplay::valueChanged, fadMainFaderLR, &CValueControl::acceptNum);
    connect(fadMainFaderC, &CValueControl::textualValueChange, lblFaderC, &CLabelDisplay::setText);
    connect(lblFaderC, &CLabelDisplay::valueChanged, fadMainFaderC, &CValueControl::acceptNum);
    // One label serves four sources: the balance dial and the send blocks of L, R and mono are all
    // given lblPanLR as their read-out.
    NSStripChannel::connectPanReadOut(dialPanLR, CompositeAuxL, lblPanLR);
    NSStripChannel::connectSendReadOut(CompositeAuxR, lblPanLR);
    NSStripChannel::connectSendReadOut(CompositeAuxC, lblPanLR);
}

void CMastStereo::initialise()
{
    setAttribute(Qt::WA_StaticContents);
    m_layers.appendUILayer(Equalizer, true, "EQ");
    m_layers.appendUILayer(Compressor, true, "Dynamics 1");
    m_layers.appendUILayer(Insert, true, "Insert");
    // The L block is entered twice because it holds two layers, sends 1-4 and sends 5-8, which can
    // fold separately. Only this block is registered; R and mono are driven by its signals below.
    m_layers.appendUILayer(CompositeAuxL, true, "Send 1-4");
    m_layers.appendUILayer(CompositeAuxL, true, "Send 5-8");
    m_layers.appendUILayer(Pan, true, "Balance");
    m_layers.appendUILayer(Fader, false, nullptr);
    // The family folds and moves the L block; R and mono take the same state and place.
    for (CCompositeAux* follower : { CompositeAuxR, CompositeAuxC }) {
        // Both signals are needed: layerChanged carries the folding and layerMoved the position.
        // Without either one, the R and mono sends would no longer line up with those of L.
        connect(CompositeAuxL, &CCompositeAux::layerChanged, follower,
            &CCompositeAux::setLayerCollapsed);
        connect(CompositeAuxL, &CCompositeAux::layerMoved, follower, &CCompositeAux::setLayerMoved);
    }
    setupNameEdit();
    // The labels must accept input for the valueChanged connections to the faders to be of use.
    for (CLabelDisplay* level : { lblFaderLR, lblFaderC })
        level->setEditable(true);
    onofOnLR->setOnStateTrigger(1);
    onofOnC->setOnStateTrigger(1);

    for (auto [label, fader] :
        { std::pair { hotChannelLR, fadMainFaderLR }, std::pair { hotChannelC, fadMainFaderC } }) {
        // Each channel label gets two openers, told apart by the modifier: with Control it opens
        // the additional view, with none the main view. Both count from the base of 80, where the
        // stereo and mono buses start.
        new EditorOpener(label, fader, kSelectedChannelClass, kAdditionalView,
            EditorOpener::kControlButton, kSelectedChannelBase);
        new EditorOpener(label, fader, kSelectedChannelClass, kMainView, 0, kSelectedChannelBase);
    }
}

void CMastStereo::setupNameEdit()
{
    CNameEditor* editors[3] = { nameEdNameL, nameEdNameR, nameEdNameC };
    // Editors and kNameAddresses run in the same order, L, R and mono, so index i pairs an editor
    // with its address; change both together.
    for (int i = 0; i < 3; ++i) {
        NSStripChannel::styleNameEditor(editors[i]);
        // This slot can run again after the constructor. Styling is then repeated, but an existing
        // observer is kept, so an editor never gets a second one.
        if (!m_names[i])
            m_names[i] = TNameObserver::CreateAndConnect(
                editors[i], QLatin1String(kNameAddresses[i]), true, kNameParameters, false);
    }
}

void CMastStereo::languageChange()
{
    setWindowTitle(tr("Form1"));
    // The select buttons are cast because a braced list in a range-based for needs one element
    // type throughout.
    for (COnOffButton* button :
        { onofEqLR, onofEqC, onofDyn1LR, onofDyn1C, stInsertButton, monoInsertButton, onofOnLR,
            onofOnC, onofCueLR, onofCueC, static_cast<COnOffButton*>(onofSelectL),
            static_cast<COnOffButton*>(onofSelectR), static_cast<COnOffButton*>(onofSelectC) })
        button->setText(QString());
    lblPanLR->setText(tr("Centre"));
    // Levels show two decimals, so -3.5 reads as "-3.50".
    lblFaderLR->setFormat(QStringLiteral("%.2f"));
    lblFaderC->setFormat(QStringLiteral("%.2f"));
    hotChannelLR->setText(QString());
    hotChannelC->setText(QString());
}
