// StereoIEditorExtensions: binding of the ST IN window, its fold mask in the window layout, the
// send switch of its strips and the surround and bus-type marks of their mix sends.
#include "StereoIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "IMemAPI.h"
#include "NSPatchCommon.h"
#include "StereoAddOn.h"

namespace {

// The bus type of a mix bus: element and parameter, and the value of a fixed-level bus.
constexpr int kMixBusTypeElement = 34;
constexpr int kMixBusTypeParameter = 0;
constexpr int kFixedBus = 2;
// Each strip covers a pair of channels.
constexpr int kIndexStep = 2;
constexpr int kFirstUpperInput = 33;
constexpr int kLastUpperInput = 48;

// True on the 48-channel frame; no model or no extended interface counts as 32 channels.
bool is48ChannelModel(IMemAPI* memApi)
{
    // No model and no extended interface both end as a null pointer here, since dynamic_cast
    // passes null through.
    auto* extended = memApi ? dynamic_cast<IMemAPIxtnd*>(memApi->MAPI_xtnd(nullptr)) : nullptr;
    return extended && extended->MAPI_is48ChannelModel(nullptr);
}

} // namespace

StereoIEditorExtensions::StereoIEditorExtensions(StereoAddOn* addOn, QWidget* parent,
    const char* name, Qt::WindowFlags flags, int stripCount, const QString& caption,
    int firstChannel)
    : TLayerWindow<CStin1_4>(parent, name, flags, stripCount, caption, firstChannel)
    , m_addOn(addOn)
{
}

StereoIEditorExtensions::~StereoIEditorExtensions()
{
    delete m_surroundMode;
    delete m_surroundGroup;
}

LONG StereoIEditorExtensions::savePrivateData(QVariant& data)
{
    data = QVariant(uint(getBitMask()));
    return 0;
}

LONG StereoIEditorExtensions::loadPrivateData(const QVariant& data)
{
    // An empty or non-numeric record is no mask: folding everything away for it would lose the
    // window's contents.
    bool ok = false;
    // ok stays false for an invalid record. Text that reads as a number also converts, and a
    // stored 0 is a real mask that is applied.
    const uint mask = data.isValid() ? data.toUInt(&ok) : 0;
    if (ok)
        marshalSetBitMask(mask);
    return 0;
}

LONG StereoIEditorExtensions::addOn(IGenericEditorPluginInterface** out)
{
    // On failure out is left unwritten. On success the plain pointer is handed out, with no
    // reference added here.
    if (!out || !m_addOn)
        return E_FAIL;
    *out = m_addOn;
    return 0;
}

QList<CStin1_4*> StereoIEditorExtensions::stereoStrips() const
{
    // Without a strip group the list is empty, so loops over the strips do nothing.
    return stripGroup() ? stripGroup()->strips() : QList<CStin1_4*>();
}

LONG StereoIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    // Setting the same model again must not repeat the binding below. A null model is only stored,
    // after which handle_busTypeChanged returns at once.
    if (memApi == m_memApi)
        return 0;
    m_memApi = memApi;
    if (!m_memApi)
        return 0;
    connectStrips(m_memApi, "CStin1_4", 0, kIndexStep);
    const bool all48 = is48ChannelModel(m_memApi);
    for (CStin1_4* strip : stereoStrips()) {
        for (CPopup* popup : { strip->popSourceR, strip->popSourceL })
            popup->setUserConfirmAction(
                new NSPatchCommon::InPatchIConfirmUserAction(m_memApi, this, popup));
        // Another model brings the strips through here again. Without the unique connection one
        // click would then run the toggle twice and leave the sends where they were.
        connect(strip, &CStin1_4::sendStateDispClicked, this,
            &StereoIEditorExtensions::handle_sendStateDispClicked, Qt::UniqueConnection);
        strip->postInitialize();
        if (!all48) {
            strip->popSourceR->removeMenuRange(kFirstUpperInput, kLastUpperInput);
            strip->popSourceL->removeMenuRange(kFirstUpperInput, kLastUpperInput);
        }
    }
    delete m_surroundMode;
    delete m_surroundGroup;
    m_surroundMode = CSimpleNotifier::Create(*m_memApi, this,
        QStringLiteral("00kSceneSurroundMode/kSurroundMode"), 0, SLOT(handle_surrModeChange(int)));
    m_surroundGroup = CSimpleNotifier::Create(*m_memApi, this,
        QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), 0,
        SLOT(handle_surrBusAllocChange(int)));
    // The prefix is the bus index in two hexadecimal digits, so index 10 gives
    // 0AkMixBusType/kBusType.
    for (int i = 0; i < kMixBuses; ++i)
        CSimpleNotifier::Create(*m_memApi, this,
            QString::asprintf("%02X", unsigned(i)) + QLatin1String("kMixBusType/kBusType"), 0,
            SLOT(handle_busTypeChanged(int)));
    return 0;
}

void StereoIEditorExtensions::handle_surrModeChange(int mode)
{
    // The group notifier is created after the mode notifier, so on the first binding it may still
    // be null here.
    if (m_surroundGroup)
        markSurround(mode, m_surroundGroup->getValue());
}

void StereoIEditorExtensions::handle_surrBusAllocChange(int group)
{
    if (m_surroundMode)
        markSurround(m_surroundMode->getValue(), group);
}

void StereoIEditorExtensions::markSurround(int mode, int group)
{
    // The marked buses are first to first + count - 1. Mode 2 with a non-zero group gives 8 and 6:
    // buses 0-7 are cleared, 8-13 marked and 14-15 cleared. Mode 0 gives 16 and 0, so the first
    // call below clears all sixteen and the other two cover no bus.
    const int first = mode == 0 ? kMixBuses : group != 0 ? 8 : 0;
    const int count = mode == 1 ? 4 : mode == 2 ? 6 : mode == 3 ? 7 : 0;
    for (CStin1_4* strip : stereoStrips()) {
        strip->CompositeAux->setFixed(false, 0, first);
        strip->CompositeAux->setFixed(true, first, count);
        strip->CompositeAux->setFixed(false, first + count, kMixBuses - first - count);
    }
}

void StereoIEditorExtensions::handle_sendStateDispClicked()
{
    // The window holds the state, alternating 0 and 1, and gives it to every strip. Back at the
    // mix sends, the bus-type marks are read again.
    m_sendState = (m_sendState + 1) % 2;
    for (CStin1_4* strip : stereoStrips())
        strip->setSendState(m_sendState);
    if (m_sendState == 0)
        handle_busTypeChanged(0);
}

void StereoIEditorExtensions::handle_busTypeChanged(int)
{
    if (!m_memApi)
        return;
    for (CStin1_4* strip : stereoStrips())
        for (int p = 0; p < kMixBuses; p += 2) {
            // The even bus of a pair decides for both: the type read at p = 4 sets or clears the
            // mark of buses 4 and 5. The slot's argument is not needed, as all pairs are read
            // afresh.
            const int type
                = m_memApi->MAPI_getValue(kMixBusTypeElement, kMixBusTypeParameter, p, 0, nullptr);
            strip->CompositeAux->setFixed(type == kFixedBus, p, 2);
        }
}
