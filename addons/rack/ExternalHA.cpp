// The EXTERNAL HA page and units: the units opened through the host, bound to the model and
// showing their controls only where a unit type is set.
#include "ExternalHA.h"

#include "CDial.h"
#include "CLabelDisplay.h"
#include "COnOffButton.h"
#include "CSimpleNotifier.h"
#include "IClientServices.h"
#include "RackAddOn.h"

namespace {

// Fills the page with head-amp unit windows and keeps each unit's controls in step with the model.
// The page opens the units through the rack plug-in, tells each its number and has the host move
// it onto its placeholder. A unit's constructor prepares the controls without addresses; setUnit
// adds the addresses and the notifiers, which from then on call updateWidgets. That method reads
// the unit's type and shows or hides the controls by it.
constexpr short kSetupHX530 = 182; // kHX530Port
constexpr short kSetupHX530Type = 183; // kHX530Type
constexpr short kBackupPhantomMaster = 419; // kPhantomMaster

// The unit becomes two hexadecimal digits in front: unit 2 gives "02kSetupHX530/kHX530Port".
QString unitAddress(int unit, const char* address)
{
    return QString::asprintf("%02x", unit) + QLatin1String(address);
}

} // namespace

// The index in this list is the unit number that postInitialize passes to setUnit, so the order
// matters.
QList<QLabel*> ExternalHA::placeholders() const
{
    return { externalHARack1PlaceHolder, externalHARack2PlaceHolder, externalHARack3PlaceHolder,
        externalHARack4PlaceHolder, externalHARack5PlaceHolder, externalHARack6PlaceHolder };
}

void ExternalHA::postInitialize()
{
    IGenericEditorPluginInterface* plugin = nullptr;
    addOn(&plugin);
    auto* rack = dynamic_cast<RackAddOn*>(plugin);
    // Without the rack plug-in or the host's services no unit can be opened, and the placeholders
    // stay as they are.
    if (!rack || !rack->services())
        return;
    const QList<QLabel*> places = placeholders();
    for (int i = 0; i < int(places.size()); ++i) {
        auto* unit = dynamic_cast<ExternalHARackIEditorExtensions*>(
            rack->openOwnWindow(RackAddOn::kExternalHARack));
        if (!unit)
            break;
        // setUnit does nothing on a window without a model interface, so the window has to be
        // bound by the time it is opened.
        unit->setUnit(i);
        rack->services()->UI_reparentEditor(unit, places.at(i), QPoint(0, 0), true);
    }
}

ExternalHARack::ExternalHARack(IGenericEditorPluginInterface* addOn)
    : TEditorWindow(addOn)
{
    const QList<CDial*> gains = { knobGain1, knobGain2, knobGain3, knobGain4, knobGain5, knobGain6,
        knobGain7, knobGain8 };
    const QList<CLabelDisplay*> labels
        = { labelDisplayGain1, labelDisplayGain2, labelDisplayGain3, labelDisplayGain4,
              labelDisplayGain5, labelDisplayGain6, labelDisplayGain7, labelDisplayGain8 };
    const QList<COnOffButton*> phantoms = { onOffPhantom1, onOffPhantom2, onOffPhantom3,
        onOffPhantom4, onOffPhantom5, onOffPhantom6, onOffPhantom7, onOffPhantom8 };
    const QList<COnOffButton*> hpfs = { onOffHPF1, onOffHPF2, onOffHPF3, onOffHPF4, onOffHPF5,
        onOffHPF6, onOffHPF7, onOffHPF8 };
    for (int k = 0; k < 8; ++k) {
        // Entry k holds the four controls of channel k + 1; the lists above have to stay in the
        // same order.
        m_channels.append({ gains[k], labels[k], phantoms[k], hpfs[k] });
        // The gain reads "10 - value": the knob turns the other way, so that clockwise (and a
        // drag up) is more gain and a typed gain lands where its text says.
        gains[k]->setTableId(-3);
        gains[k]->setInverted(true);
        if (k > 0)
            gains[k]->setRange(-62, 10);
        labels[k]->setEditable(true);
        // The two connections work as a pair: the dial's text goes to the label, and a number
        // typed into the label goes back to the dial.
        connect(gains[k], &CValueControl::textualValueChange, labels[k], &CLabelDisplay::setText);
        connect(labels[k], &CLabelDisplay::valueChanged, gains[k], &CValueControl::acceptNum);
    }
    popupSlot->setTableId(14);
    popupSlot->setLabelSize(64, 16);
    popupSlot->setButtonTextColor(Qt::black);
    popupSlot->setGroupOverride(QStringLiteral("1;1;1;1;1;1;1"));
}

// A unit outside 0 to 5, or a window without a model interface, is left unbound, with m_unit
// unchanged.
void ExternalHARack::setUnit(int unit)
{
    if (unit < 0 || unit > 5 || !memAPI())
        return;
    m_unit = unit;
    for (int k = 0; k < 8; ++k) {
        const Channel& c = m_channels[k];
        // Parameter names count from 1: unit 0 with k = 0 gives "00kHX530/kHX530Phantom1".
        c.phantom->setNamedAddress(
            unitAddress(unit, "kHX530/kHX530Phantom") + QString::number(k + 1));
        c.gain->setNamedAddress(unitAddress(unit, "kHX530/kHX530Gain") + QString::number(k + 1));
        c.hpf->setNamedAddress(unitAddress(unit, "kHX530/kHX530HPF") + QString::number(k + 1));
    }
    popupSlot->setNamedAddress(unitAddress(unit, "kSetupHX530/kHX530Port"));
    IMemAPI& api = *memAPI();
    // These are the three values that updateWidgets reads, so a change in any of them refreshes
    // the unit.
    for (const char* address : { "kSetupHX530/kHX530Port", "kSetupHX530Type/kHX530Type",
             "kBackupPhantomMaster/kPhantomMaster" })
        CSimpleNotifier::Create(api, this, unitAddress(unit, address), -1, SLOT(updateWidgets()));
    // The addresses have to be set before the widgets are connected by them.
    api.MAPI_connectWidgets(this, 0);
    pixmapSwitcherRackNo->setCurrentImage(unit);
    updateWidgets();
}

// Does nothing until setUnit has set m_unit, which starts at -1.
void ExternalHARack::updateWidgets()
{
    if (m_unit < 0 || !memAPI())
        return;
    IMemAPI& api = *memAPI();
    const short unit = short(m_unit);
    const int type = api.MAPI_getValue(kSetupHX530Type, 0, unit, 0, nullptr);
    // Type 0 means that no unit is set; the channel controls and the phantom master are then
    // hidden.
    const bool present = type != 0;
    pixmapSwitcherType->setCurrentImage(type);
    popupSlot->setCurrentImage(api.MAPI_getValue(kSetupHX530, 0, unit, 0, nullptr));
    pixmapSwitcherModule->setCurrentImage(present ? 0 : 1);
    for (const Channel& c : m_channels) {
        for (QWidget* w : std::initializer_list<QWidget*> { c.phantom, c.gain, c.gainLabel, c.hpf })
            w->setVisible(present);
    }
    // The master's state is read only while it will be shown; image 0 stands for on and image 1
    // for off.
    if (present) {
        const int master = api.MAPI_getValue(kBackupPhantomMaster, 0, unit, 0, nullptr);
        pixmapSwitcherPhantomMaster->setCurrentImage(master ? 0 : 1);
    }
    pixmapSwitcherPhantomMaster->setVisible(present);
}
