// MixerIEditorExtensions: binding of the MIX window, its fold mask in the window layout, the
// bus-type and surround labels and the paired buses.
#include "MixerIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "DelayedCall.h"
#include "MixerAddOn.h"
#include "NSPatchCommon.h"
#include "ThreadUtilities.h"


namespace {

// Binds the mix bus strips to the model and keeps their labels and pan controls in step with it.
// setMemAPI creates notifiers for surround mode, group, bus types and roles, which all report to
// surrModeChanged; that gathers a burst of changes into one delayed refresh, which reads the
// current values back from the notifiers. Pair changes skip the delay and go to mixPairs. The fold
// mask travels apart from this, through savePrivateData and loadPrivateData.
const QColor kTypeColour(255, 255, 255);
const QColor kRoleColour(255, 128, 0);

// The labels of the surround roles (value 0-6) for 3-1, 5.1 and 6.1.
const char* const kRoleLabels[3][7] = {
    { "L", "R", "C", "S", "C", "Bs", "LFE" },
    { "L", "R", "Ls", "Rs", "C", "LFE", "LFE" },
    { "L", "R", "Ls", "Rs", "C", "Bs", "LFE" },
};
// The order must match the rows of kRoleLabels and kGroupBuses: the label code indexes all three
// by surround mode, less 1 for the labels and bus counts.
const char* const kRoleParameters[3] = { "kSetupSurrBusAssign/kSurr31BusAssign",
    "kSetupSurrBusAssign/kSurr51BusAssign", "kSetupSurrBusAssign/kSurr61BusAssign" };
// Buses of a surround group: 3-1, 5.1 and 6.1 use 4, 6 and 7 from the group's first bus.
constexpr int kGroupBuses[3] = { 4, 6, 7 };
// There are eight role parameters for each mode; buses 9 to 16 use the same eight again.
constexpr int kRoleChannels = 8;

} // namespace

MixerIEditorExtensions::MixerIEditorExtensions(MixerAddOn* addOn, QWidget* parent, const char* name,
    Qt::WindowFlags flags, int stripCount, const QString& caption, int firstChannel)
    : TLayerWindow<MixerChannelStrip>(parent, name, flags, stripCount, caption, firstChannel)
    , m_addOn(addOn)
{
}

MixerIEditorExtensions::~MixerIEditorExtensions() = default;

LONG MixerIEditorExtensions::savePrivateData(QVariant& data)
{
    data = QVariant(uint(getBitMask()));
    return 0;
}

LONG MixerIEditorExtensions::loadPrivateData(const QVariant& data)
{
    // An empty or non-numeric record is no mask: folding everything away for it would lose the
    // window's contents.
    bool ok = false;
    const uint mask = data.isValid() ? data.toUInt(&ok) : 0;
    // The conversion result decides, not the value: a stored 0 is a valid mask and is applied.
    if (ok)
        marshalSetBitMask(mask);
    return 0;
}

// *out is written only on success.
LONG MixerIEditorExtensions::addOn(IGenericEditorPluginInterface** out)
{
    if (!out || !m_addOn)
        return E_FAIL;
    *out = m_addOn;
    return 0;
}

// Without a strip group the list is empty, so loops over it do nothing.
QList<MixerChannelStrip*> MixerIEditorExtensions::mixStrips() const
{
    return stripGroup() ? stripGroup()->strips() : QList<MixerChannelStrip*>();
}

LONG MixerIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    // Binding the same model again would create a second set of notifiers.
    if (memApi == m_memApi)
        return 0;
    m_memApi = memApi;
    if (!m_memApi)
        return 0;
    IMemAPI& api = *m_memApi;
    const char* surround = SLOT(surrModeChanged(int));
    m_surroundMode = CSimpleNotifier::Create(
        api, this, QStringLiteral("00kSceneSurroundMode/kSurroundMode"), 0, surround);
    m_surroundGroup = CSimpleNotifier::Create(
        api, this, QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), 0, surround);
    // A notifier's place in these lists is its strip's index, so entries of an earlier binding
    // have to go before new ones are added.
    m_pairs.clear();
    m_busTypes.clear();
    for (int i = 0; i < kStripCount; ++i) {
        m_pairs << CSimpleNotifier::Create(
            api, this, QStringLiteral("FEkMixPair/kPair"), i, SLOT(mixPairs()));
        m_busTypes << CSimpleNotifier::Create(
            api, this, QStringLiteral("FEkMixBusType/kBusType"), i, surround);
    }
    for (int mode = 0; mode < 3; ++mode) {
        m_roles[mode].clear();
        // Here the channel code is part of the address and the index stays 0: p = 5 in the second
        // mode gives "05kSetupSurrBusAssign/kSurr51BusAssign".
        for (int p = 0; p < kRoleChannels; ++p)
            m_roles[mode] << CSimpleNotifier::Create(api, this,
                QString::asprintf("%02X", unsigned(p)) + QLatin1String(kRoleParameters[mode]), 0,
                "1surrModeChanged( int )");
    }

    connectStrips(m_memApi, "MixerChannelStrip", 0, 1);
    for (MixerChannelStrip* strip : mixStrips()) {
        if (strip->port_popup)
            strip->port_popup->setUserConfirmAction(new NSPatchCommon::OutPatchIConfirmUserAction(
                m_memApi, this, strip->searchablePopup()));
        if (strip->searchablePopup())
            strip->searchablePopup()->setMemAPI(m_memApi);
        // Last for each strip, since it selects the matching port through the search, which has
        // just been given the model.
        strip->postInitialize();
    }
    return 0;
}

// A missing notifier counts as 0, which also covers a lookup past the end of a list.
int MixerIEditorExtensions::valueOf(CSimpleNotifier* notifier) const
{
    return notifier ? notifier->getValue() : 0;
}

void MixerIEditorExtensions::surrModeChanged(int)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Only the first change since the last refresh starts the timer; three changes in a row are
    // counted but lead to one refresh.
    if (m_surroundChanges++ == 0)
        NSDelayedCall::after(kLabelDelayMs, this, &MixerIEditorExtensions::handle_surrModeChanged);
}

void MixerIEditorExtensions::handle_surrModeChanged()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Reset before the model check, so that a refresh without a model does not keep later changes
    // from starting a new one.
    m_surroundChanges = 0;
    if (!m_memApi)
        return;
    ++m_labelRefreshes;
    const int mode = valueOf(m_surroundMode) & 0xFF;
    // Groups start every eight buses: group 0 at index 0, group 1 at index 8.
    const int first = (valueOf(m_surroundGroup) * 8) & 0xFF;
    const QList<MixerChannelStrip*> strips = mixStrips();
    for (int i = 0; i < strips.size(); ++i) {
        const int busType = i < m_busTypes.size() ? valueOf(m_busTypes[i]) : 0;
        int state = busType;
        // Modes 1 to 3 override the type of the buses inside the group. Mode 2 with group 1 marks
        // indexes 8 to 13; the others keep their own type. From mode 4 on, every bus reads VARI.
        if (mode >= 4)
            state = 0;
        else if (mode >= 1 && i >= first && i < first + kGroupBuses[mode - 1])
            state = 3;
        if (state == 0 || state == 1) {
            strips[i]->setVariText(QStringLiteral("VARI"), kTypeColour);
        } else if (state == 2) {
            strips[i]->setVariText(QStringLiteral("FIXED"), kTypeColour);
        } else if (state == 3) {
            // Index 10 reads role parameter 2.
            const int p = i < kRoleChannels ? i : i - kRoleChannels;
            const int role = valueOf(m_roles[mode - 1].value(p));
            // A role outside the label table leaves the previous text in place.
            if (role >= 0 && role < 7)
                strips[i]->setVariText(QLatin1String(kRoleLabels[mode - 1][role]), kRoleColour);
        }
    }
}

void MixerIEditorExtensions::mixPairs()
{
    if (!m_memApi)
        return;
    const QList<MixerChannelStrip*> strips = mixStrips();
    // Stops at the shorter list, so nothing happens before the pair notifiers exist. Only the
    // value 1 counts as paired.
    for (int i = 0; i < strips.size() && i < m_pairs.size(); ++i)
        strips[i]->change_Pair(valueOf(m_pairs[i]) == 1, i, m_memApi);
}
