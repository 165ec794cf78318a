// LayerIEditorExtensions: binding of the STEREO/MONO window and its fold mask in the window
// layout.
#include "LayerIEditorExtensions.h"

#include "MasterStereoAddOn.h"

namespace {

// The strip's FE, FD and F8 are STEREO L, STEREO R and MONO from index 0.
constexpr int kIndexStep = 2;

} // namespace

LayerIEditorExtensions::LayerIEditorExtensions(MasterStereoAddOn* addOn, QWidget* parent,
    const char* name, Qt::WindowFlags flags, int stripCount, const QString& caption,
    int firstChannel)
    : TLayerWindow<CMastStereo>(parent, name, flags, stripCount, caption, firstChannel)
    , m_addOn(addOn)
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

CMastStereo* LayerIEditorExtensions::stereoStrip() const
{
    return stripGroup() ? stripGroup()->firstStrip() : nullptr;
}

LONG LayerIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (memApi == m_memApi)
        return 0;
    m_memApi = memApi;
    if (!m_memApi)
        return 0;
    if (stripGroup())
        for (CMastStereo* strip : stripGroup()->strips()) {
            strip->hotChannelLR->setText(QStringLiteral("ST"));
            strip->hotChannelC->setText(QStringLiteral("M"));
        }
    connectStrips(m_memApi, "CMastStereo", 0, kIndexStep);
    return 0;
}
