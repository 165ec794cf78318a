// The rack module window: the rack holder and its buttons, following and moving the console's
// selection, and the embedded editor replaced or moved once per 100 ms burst of changes.
#include "RackModule.h"

#include "CSimpleNotifier.h"
#include "DelayedCall.h"
#include "IClientServices.h"
#include "RackModuleAddOn.h"

#include <algorithm>


namespace {

// Shows, inside page_frame, the editor that matches the mount type of one rack, whose index is
// kept in m_holder. Rack, mount and console selection changes reach updateUnitChange, which in a
// free window may also push the selection back to the console. It counts the request in m_pending
// and starts one delayed call; performUnitChange then reads rack and mount afresh and replaces the
// editor or just moves it through its "channel" property. The holder must exist before the buttons
// are connected, so postInitialize(int) runs first.
constexpr short kRackMount = 125;
constexpr short kKeySelect = 305;
constexpr short kKeySelectEff = 36;
constexpr short kKeySelectGEQ = 37;
// Racks 4 to 7 pair with effect units 0 to 3, so rack 6 is unit 2.
constexpr int kFirstEffectRack = 4;
constexpr int kLastEffectRack = 7;
constexpr int kCoalesceMs = 100;

// The editors a rack can hold.
const QUuid k31BandGEQEditor(QStringLiteral("{0C7E9F91-94A8-4EE9-A1F8-934524DF27D8}"));
const QUuid kVari15GEQEditor(QStringLiteral("{466FCA50-BDE3-49E0-8840-6FAFA7A2CBA2}"));
const QUuid kEffectEditor(QStringLiteral("{BDCCE7BE-08B7-4E95-A5B7-A2965BC8F3DD}"));

bool isEffectRack(int r)
{
    return r >= kFirstEffectRack && r <= kLastEffectRack;
}

} // namespace

RackModule::RackModule(IGenericEditorPluginInterface* addOn, bool locked)
    : TEditorWindow(addOn)
    , m_locked(locked)
{
    rack_no_frame->raise();
    languageChange();
}

void RackModule::languageChange()
{
    const QString caption = tr("Rack Module Editor");
    setWindowTitle(m_locked ? QStringLiteral("%1 [Locked]").arg(caption) : caption);
    for (int n = 1; n <= kRacks; ++n)
        rackButton(n)->setText(QString());
}

COnOffButton* RackModule::rackButton(int rackNumber) const
{
    // Callers use the result without a null test, so the form must contain rack_no_1 to rack_no_8.
    return findChild<COnOffButton*>(QStringLiteral("rack_no_%1").arg(rackNumber));
}

int RackModule::rack() const
{
    // A missing holder or a value outside 0-7 reads as rack 0, so callers can use the result as an
    // index unchecked.
    const int r = m_holder ? m_holder->getValue() : 0;
    return r >= 0 && r < kRacks ? r : 0;
}

void RackModule::selectRack(int r)
{
    if (m_holder && r >= 0 && r < kRacks)
        m_holder->setValue(r);
}

void RackModule::setWindowNumber(int kind)
{
    // The number is kept even when there is no holder yet. Kind 3 selects rack 2; kind 9 would
    // give 8, which selectRack ignores.
    m_windowNumber = kind;
    selectRack(kind - 1);
}

IClientServices* RackModule::services() const
{
    IGenericEditorPluginInterface* plugin = nullptr;
    const_cast<RackModule*>(this)->addOn(&plugin);
    auto* addOn = dynamic_cast<RackModuleAddOn*>(plugin);
    return addOn ? addOn->services() : nullptr;
}

int RackModule::value(short element, short parameter, short channel) const
{
    // Without a model the answer is 0, which callers read as a blank mount or as no GEQ selected.
    return memAPI() ? memAPI()->MAPI_getValue(element, parameter, channel, 0, nullptr) : 0;
}

void RackModule::setSelection(short parameter, int v)
{
    // The model pointer is not tested here, so call this only after memAPI() has been checked, as
    // updateUnitChange does.
    memAPI()->MAPI_setValue(kKeySelect, parameter, 0, v, memAPI()->MAPI_allChangeMarks(nullptr), 1);
}

QWidget* RackModule::embeddedEditor() const
{
    // A closed editor may linger until it is deleted; it is hidden by then.
    for (QObject* child : page_frame->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // isHidden() is about the widget's own state, so an editor still counts while the module
        // window itself is off screen.
        if (widget && !widget->isHidden())
            return widget;
    }
    return nullptr;
}

QUuid RackModule::editorClassId(int mount, int r)
{
    switch (mount) {
    case k31BandGEQ:
        return k31BandGEQEditor;
    case kVari15GEQ:
        return kVari15GEQEditor;
    case kEffect:
        // An effect mounted in racks 0 to 3 has no unit behind it, so it gets a null id and no
        // editor is opened.
        return isEffectRack(r) ? kEffectEditor : QUuid();
    default:
        return QUuid();
    }
}

void RackModule::postInitialize()
{
    postInitialize(-1);
    connectSelectionProxy();
    memAPI()->MAPI_connectWidgets(this, 0);
    updateUnitChange(-1);
}

void RackModule::postInitialize(int)
{
    // The holder doubles as the mark that setup has run, so a second call creates no second set of
    // notifiers.
    if (m_holder || !memAPI())
        return;
    IMemAPI& api = *memAPI();
    // A local value, never the model's: rack 1 until one is chosen.
    m_holder = new CValueRangeProxy(this);
    m_holder->setValue(0);
    CSimpleNotifier::Create(api, this, QStringLiteral("00kBackupKeySelect/kKeySelectEff"), -1,
        SLOT(updateUnitChange(int)), m_holder);
    m_holder->setRange(0, 7);
    m_holder->disableActiveMode();
    // The pointer is kept because updateUnitChange reconnects this notifier to the rack being
    // shown.
    m_mountNotifier = CSimpleNotifier::Create(
        api, this, QStringLiteral("FEkRackMount/kRackMountType"), -1, SLOT(handle_typeChange(int)));
    if (!m_locked) {
        CSimpleNotifier::Create(api, this, QStringLiteral("00kBackupKeySelect/kKeySelectGEQ"), -1,
            SLOT(handle_geqChange(int)));
        CSimpleNotifier::Create(api, this, QStringLiteral("00kBackupKeySelect/kKeySelectEff"), -1,
            SLOT(handle_effChange(int)));
        // The free window opens on the rack the console has selected, so opening it moves no
        // selection.
        m_holder->setValue(consoleSelectedRack());
    }
    // m_pending starts at 1, so requests made during setup are counted but start no timer. From 0
    // on, the next request starts one.
    m_pending = 0;
}

int RackModule::consoleSelectedRack() const
{
    // The console counts its GEQ channels from 1, two per rack; no GEQ: the effect unit's rack.
    const int geq = value(kKeySelect, kKeySelectGEQ, 0);
    // GEQ channels 5 and 6 both give rack 2: (5 - 1) / 2 and (6 - 1) / 2 are both 2.
    if (geq > 0)
        return std::clamp((geq - 1) / 2, 0, kRacks - 1);
    return kFirstEffectRack + std::clamp(value(kKeySelect, kKeySelectEff, 0), 0, 3);
}

void RackModule::connectSelectionProxy()
{
    if (!m_holder)
        return;
    for (int n = 1; n <= kRacks; ++n) {
        COnOffButton* button = rackButton(n);
        connect(m_holder, &CSimpleNotifier::valueChanged, button, &COnOffButton::setNonBoolValue);
        connect(button, &COnOffButton::valueChanged, m_holder, &CSimpleNotifier::setValue);
        button->setSelectionObject(m_holder);
        // The connections carry later changes only, so each button is given the present rack once
        // here.
        button->setNonBoolValue(rack());
    }
}

void RackModule::handle_effChange(int sel)
{
    // While a GEQ is selected it decides the rack, so a change of effect unit is ignored.
    if (m_locked || !m_holder || value(kKeySelect, kKeySelectGEQ, 0) != 0)
        return;
    // Unit 1 means rack 5. If that rack is already shown, the update is requested directly instead
    // of through the holder.
    if (sel + kFirstEffectRack == rack())
        updateUnitChange(-1);
    else
        selectRack(sel + kFirstEffectRack);
}

void RackModule::handle_geqChange(int sel)
{
    if (m_locked || !m_holder)
        return;
    // With no GEQ selected the console's choice falls back to its effect unit.
    if (sel == 0) {
        handle_effChange(value(kKeySelect, kKeySelectEff, 0));
        return;
    }
    // The console counts its GEQ channels from 1, two per rack.
    const int r = sel > 0 ? (sel - 1) / 2 : 0;
    // Moving from GEQ channel 3 to 4 stays on rack 1, so the holder has nothing to change and the
    // update is requested directly.
    if (r == rack())
        updateUnitChange(-1);
    else
        selectRack(r);
}

void RackModule::handle_typeChange(int)
{
    updateUnitChange(-1);
}

void RackModule::updateUnitChange(int unit)
{
    if (memAPI() && m_holder) {
        const int r = rack();
        const int mount = value(kRackMount, 0, short(r));
        // Callers pass -1 when the shown rack stays the same, which leaves the notifier's
        // connection alone.
        if (unit >= 0 && m_mountNotifier) {
            // The notifier follows the shown rack from now on.
            memAPI()->MAPI_connectProxy(m_mountNotifier, unit);
            m_mountNotifier->setValue(mount);
        }
        if (!m_locked && mount > 0) {
            // The free window moves the console's selection to the rack it shows.
            if (mount == k31BandGEQ || mount == kVari15GEQ) {
                // Either channel of the rack is accepted. On rack 2, channels 5 and 6 both give 3,
                // which equals r + 1, and stay selected; from any other channel the selection
                // moves to 5.
                if ((value(kKeySelect, kKeySelectGEQ, 0) + 1) / 2 != r + 1)
                    setSelection(kKeySelectGEQ, 2 * r + 1);
            } else if (mount == kEffect && isEffectRack(r)) {
                // The effect unit is set before the GEQ selection is cleared. Clearing it leads
                // handle_geqChange to read the effect unit, and with the old unit still there the
                // window could jump back to that unit's rack.
                if (value(kKeySelect, kKeySelectEff, 0) != r - kFirstEffectRack)
                    setSelection(kKeySelectEff, r - kFirstEffectRack);
                if (value(kKeySelect, kKeySelectGEQ, 0) != 0)
                    setSelection(kKeySelectGEQ, 0);
            }
        }
    }
    // Later requests do not restart the timer, so the work runs 100 ms after the first change of a
    // burst, not after the last.
    if (m_pending++ == 0)
        NSDelayedCall::after(kCoalesceMs, this, &RackModule::performUnitChange);
}

void RackModule::performUnitChange()
{
    if (m_pending <= 0 || !memAPI() || !m_holder)
        return;
    // Cleared before the work starts, so a change that arrives while editors are closed or opened
    // gets its own timer.
    m_pending = 0;
    const int r = rack();
    const int mount = value(kRackMount, 0, short(r));
    IClientServices* host = services();
    // Going from one 31-band rack to another keeps the mount type, so the editor stays and only
    // its channel changes below.
    if (mount != m_currentMount) {
        const QUuid id = editorClassId(mount, r);
        if (QWidget* old = embeddedEditor()) {
            if (host)
                host->UI_closeEditor(old);
            // The host may have deleted the old editor already. Looking it up again and comparing
            // pointers means it is touched only if it is still a shown child.
            if (QWidget* lingering = embeddedEditor(); lingering == old)
                old->hide();
        }
        QWidget* editor = nullptr;
        if (!id.isNull() && host
            && host->UI_openEditor(id, m_windowNumber, &editor, nullptr, false) == 0 && editor)
            host->UI_reparentEditor(editor, page_frame, QPoint(0, 0), true);
        // Also when no editor came: no new attempt until the mount changes again.
        m_currentMount = mount;
    }
    QWidget* editor = embeddedEditor();
    if (!editor)
        return;
    // Effect editors count units and the others count racks: on rack 6 an effect editor gets
    // channel 2, a GEQ editor gets 6.
    if (m_currentMount == kEffect) {
        if (isEffectRack(r))
            editor->setProperty("channel", r - kFirstEffectRack);
    } else {
        editor->setProperty("channel", r);
    }
}

LONG RackModuleEditorExtensions::savePrivateData(QVariant& data)
{
    if (isLocked())
        data = rack();
    return 0;
}

LONG RackModuleEditorExtensions::loadPrivateData(const QVariant& data)
{
    bool ok = false;
    // ok separates a stored rack 0 from data that is no number, which toInt() would also return as
    // 0.
    const int r = data.toInt(&ok);
    if (isLocked() && ok && r >= 0)
        selectRack(r);
    return 0;
}
