// MatrixIEditorExtensions: binding of the MATRIX window, its fold mask in the window layout and
// the send source that all its strips share.
#include "MatrixIEditorExtensions.h"

#include "IMemAPI.h"
#include "MatrixAddOn.h"

namespace {

// True on the 48-channel frame; no model or no extended interface counts as 32 channels.
bool is48ChannelModel(IMemAPI* memApi)
{
    auto* extended = memApi ? dynamic_cast<IMemAPIxtnd*>(memApi->MAPI_xtnd(nullptr)) : nullptr;
    return extended && extended->MAPI_is48ChannelModel(nullptr);
}

} // namespace

MatrixIEditorExtensions::MatrixIEditorExtensions(MatrixAddOn* addOn, QWidget* parent,
    const char* name, Qt::WindowFlags flags, int stripCount, const QString& caption,
    int firstChannel)
    : TLayerWindow<MatrixChannelStrip>(parent, name, flags, stripCount, caption, firstChannel)
    , m_addOn(addOn)
{
}

MatrixIEditorExtensions::~MatrixIEditorExtensions() = default;

LONG MatrixIEditorExtensions::savePrivateData(QVariant& data)
{
    data = QVariant(uint(getBitMask()));
    return 0;
}

LONG MatrixIEditorExtensions::loadPrivateData(const QVariant& data)
{
    // An empty or non-numeric record is no mask: folding everything away for it would lose the
    // window's contents.
    bool ok = false;
    const uint mask = data.isValid() ? data.toUInt(&ok) : 0;
    if (ok)
        marshalSetBitMask(mask);
    return 0;
}

LONG MatrixIEditorExtensions::addOn(IGenericEditorPluginInterface** out)
{
    if (!out || !m_addOn)
        return E_FAIL;
    *out = m_addOn;
    return 0;
}

QList<MatrixChannelStrip*> MatrixIEditorExtensions::matrixStrips() const
{
    return stripGroup() ? stripGroup()->strips() : QList<MatrixChannelStrip*>();
}

LONG MatrixIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (memApi == m_memApi)
        return 0;
    m_memApi = memApi;
    if (!m_memApi)
        return 0;
    connectStrips(m_memApi, "MatrixChannelStrip", 0, 1);
    const bool all48 = is48ChannelModel(m_memApi);
    for (MatrixChannelStrip* strip : matrixStrips()) {
        if (!strip->sendStatePopup)
            continue;
        connect(strip, &MatrixChannelStrip::sendStateChanged, this,
            &MatrixIEditorExtensions::handle_sendStateChanged, Qt::UniqueConnection);
        if (!all48)
            strip->sendStatePopup->removeMenuRange(
                MatrixChannelStrip::kInputs33To48, MatrixChannelStrip::kInputs33To48);
    }
    return 0;
}

void MatrixIEditorExtensions::handle_sendStateChanged(int state)
{
    m_sendSource = state;
    for (MatrixChannelStrip* strip : matrixStrips()) {
        strip->setSendState(state);
        // Every pop-up holds the source, so that a pick of any other source in any strip is
        // one the pop-up reports.
        if (strip->sendStatePopup)
            strip->sendStatePopup->setSelectText(
                strip->sendStatePopup->positionOfRaw(state), false);
    }
}
