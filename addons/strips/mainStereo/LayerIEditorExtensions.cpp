// LayerIEditorExtensions: binding of the STEREO/MONO window.
#include "LayerIEditorExtensions.h"

#include "MasterStereoAddOn.h"

namespace {

// The strip's FE, FD and F8 are STEREO L, STEREO R and MONO from index 0.
constexpr int kIndexStep = 2;

} // namespace

LayerIEditorExtensions::LayerIEditorExtensions(MasterStereoAddOn* addOn, QWidget* parent,
    const char* name, Qt::WindowFlags flags, int stripCount, const QString& caption,
    int firstChannel)
    : TStripWindow(addOn, parent, name, flags, stripCount, caption, firstChannel)
{
}

LayerIEditorExtensions::~LayerIEditorExtensions() = default;

LONG LayerIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (!takeMemAPI(memApi) || !m_memApi)
        return 0;
    for (CMastStereo* strip : strips()) {
        strip->hotChannelLR->setText(QStringLiteral("ST"));
        strip->hotChannelC->setText(QStringLiteral("M"));
    }
    connectStrips(m_memApi, "CMastStereo", 0, kIndexStep);
    return 0;
}
