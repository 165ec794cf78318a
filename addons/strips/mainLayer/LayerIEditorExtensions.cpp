// LayerIEditorExtensions: binding of an input window, its fold mask in the window layout, the
// send switch of all its strips and the fixed-level marks of the mix sends.
#include "LayerIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "IMemAPI.h"
#include "LayerAddOn.h"
#include "NSPatchCommon.h"

namespace {

// The bus type of a mix bus: element and parameter, and the value of a fixed-level bus.
constexpr int kMixBusTypeElement = 34;
constexpr int kMixBusTypeParameter = 0;
constexpr int kFixedBus = 2;
// Inputs beyond the 32-channel frame in the patch pop-up.
constexpr int kFirstUpperInput = 33;
constexpr int kLastUpperInput = 48;

} // namespace

LayerIEditorExtensions::LayerIEditorExtensions(LayerAddOn* addOn, QWidget* parent, const char* name,
    Qt::WindowFlags flags, int stripCount, const QString& caption, int firstChannel)
    : TLayerWindow<CLayerChannel>(parent, name, flags, stripCount, caption, firstChannel)
    , m_addOn(addOn)
    , m_firstChannel(firstChannel)
{
}

LayerIEditorExtensions::~LayerIEditorExtensions() = default;

LONG LayerIEditorExtensions::savePrivateData(QVariant& data)
{
    data = QVariant(uint(getBitMask()));
    return 0;
}

LONG LayerIEditorExtensions::loadPrivateData(const QVariant& data)
{
    // An empty or non-numeric record is no mask: folding everything away for it would lose the
    // window's contents.
    bool ok = false;
    const uint mask = data.isValid() ? data.toUInt(&ok) : 0;
    if (ok)
        marshalSetBitMask(mask);
    return 0;
}

LONG LayerIEditorExtensions::addOn(IGenericEditorPluginInterface** out)
{
    if (!out || !m_addOn)
        return E_FAIL;
    *out = m_addOn;
    return 0;
}

QList<CLayerChannel*> LayerIEditorExtensions::channelStrips() const
{
    return stripGroup() ? stripGroup()->strips() : QList<CLayerChannel*>();
}

LONG LayerIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (memApi == m_memApi)
        return 0;
    m_memApi = memApi;
    if (!m_memApi)
        return 0;
    connectStrips(m_memApi, "CLayerChannel", m_firstChannel - 1, 1);
    QFont numberFont = font();
    numberFont.setFamily(QStringLiteral("Tarvik Dot Font 1"));
    numberFont.setPointSize(8);
    // The patch lists keep 33-48 only on a model that says it is the 48-channel frame.
    auto* extended = dynamic_cast<IMemAPIxtnd*>(m_memApi->MAPI_xtnd(nullptr));
    const bool all48 = extended && extended->MAPI_is48ChannelModel(nullptr);
    for (CLayerChannel* strip : channelStrips()) {
        strip->patchinput_popup->setUserConfirmAction(
            new NSPatchCommon::InPatchIConfirmUserAction(m_memApi, this, strip->patchinput_popup));
        strip->hotChannel->setFont(numberFont);
        connect(strip, &CLayerChannel::sendStateDispClicked, this,
            &LayerIEditorExtensions::handle_sendStateDispClicked, Qt::UniqueConnection);
        strip->postInitialize(0);
        if (!all48)
            strip->patchinput_popup->removeMenuRange(kFirstUpperInput, kLastUpperInput);
    }
    qDeleteAll(m_busTypes);
    m_busTypes.clear();
    for (int i = 0; i < kMixBuses; ++i)
        m_busTypes << CSimpleNotifier::Create(*m_memApi, this,
            QString::asprintf("%02X", unsigned(i)) + QLatin1String("kMixBusType/kBusType"), 0,
            "1handle_busTypeChanged(int)");
    handle_busTypeChanged(0);
    return 0;
}

void LayerIEditorExtensions::handle_sendStateDispClicked()
{
    m_sendState = (m_sendState + 1) % 2;
    for (CLayerChannel* strip : channelStrips())
        strip->setSendState(m_sendState);
    if (m_sendState == 0)
        handle_busTypeChanged(0);
}

void LayerIEditorExtensions::handle_busTypeChanged(int)
{
    if (!m_memApi)
        return;
    for (CLayerChannel* strip : channelStrips()) {
        for (int p = 0; p < kMixBuses; p += 2) {
            const int type
                = m_memApi->MAPI_getValue(kMixBusTypeElement, kMixBusTypeParameter, p, 0, nullptr);
            strip->CompositeAux->setFixed(type == kFixedBus, p, 2);
        }
    }
}
