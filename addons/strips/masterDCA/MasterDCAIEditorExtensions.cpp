// MasterDCAIEditorExtensions: binding of the DCA window and its mask in the window layout.
#include "MasterDCAIEditorExtensions.h"

#include "MasterDCAAddOn.h"

MasterDCAIEditorExtensions::MasterDCAIEditorExtensions(MasterDCAAddOn* addOn, QWidget* parent,
    const char* name, Qt::WindowFlags flags, int stripCount, const QString& caption,
    int firstChannel)
    : TLayerWindow<CMasterDCA>(parent, name, flags, stripCount, caption, firstChannel)
    , m_addOn(addOn)
{
}

MasterDCAIEditorExtensions::~MasterDCAIEditorExtensions() = default;

LONG MasterDCAIEditorExtensions::savePrivateData(QVariant& data)
{
    data = QVariant(uint(getBitMask()));
    return 0;
}

LONG MasterDCAIEditorExtensions::loadPrivateData(const QVariant& data)
{
    bool ok = false;
    const uint mask = data.isValid() ? data.toUInt(&ok) : 0;
    if (ok)
        marshalSetBitMask(mask);
    return 0;
}

LONG MasterDCAIEditorExtensions::addOn(IGenericEditorPluginInterface** out)
{
    if (!out || !m_addOn)
        return E_FAIL;
    *out = m_addOn;
    return 0;
}

QList<CMasterDCA*> MasterDCAIEditorExtensions::dcaStrips() const
{
    return stripGroup() ? stripGroup()->strips() : QList<CMasterDCA*>();
}

LONG MasterDCAIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (memApi == m_memApi)
        return 0;
    m_memApi = memApi;
    connectStrips(m_memApi, "CMasterDCA", 0, 1);
    // The lamps read their parameters once the strips hold the model.
    for (CMasterDCA* strip : dcaStrips())
        strip->handle_safeRecallLogic(0);
    return 0;
}
