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
    : TStripWindow(addOn, parent, name, flags, stripCount, caption, firstChannel)
{
    // From the start: a pick before the binding is the source the binding shows.
    for (MatrixChannelStrip* strip : matrixStrips())
        connect(strip, &MatrixChannelStrip::sendStateChanged, this,
            &MatrixIEditorExtensions::handle_sendStateChanged);
}

MatrixIEditorExtensions::~MatrixIEditorExtensions() = default;

LONG MatrixIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (!takeMemAPI(memApi) || !m_memApi)
        return 0;
    connectStrips(m_memApi, "MatrixChannelStrip", 0, 1);
    const bool all48 = is48ChannelModel(m_memApi);
    for (MatrixChannelStrip* strip : matrixStrips()) {
        if (strip->sendStatePopup && !all48)
            strip->sendStatePopup->removeMenuRange(
                MatrixChannelStrip::kInputs33To48, MatrixChannelStrip::kInputs33To48);
    }
    // A source picked before the binding shows now; one the frame lacks gives way to MIX.
    if (m_sendSource != MatrixChannelStrip::kMixBuses)
        handle_sendStateChanged(all48 || m_sendSource != MatrixChannelStrip::kInputs33To48
                ? m_sendSource
                : int(MatrixChannelStrip::kMixBuses));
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
