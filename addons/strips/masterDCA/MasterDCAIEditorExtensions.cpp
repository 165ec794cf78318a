// MasterDCAIEditorExtensions: binding of the DCA window.
#include "MasterDCAIEditorExtensions.h"

#include "MasterDCAAddOn.h"

MasterDCAIEditorExtensions::MasterDCAIEditorExtensions(MasterDCAAddOn* addOn, QWidget* parent,
    const char* name, Qt::WindowFlags flags, int stripCount, const QString& caption,
    int firstChannel)
    : TStripWindow(addOn, parent, name, flags, stripCount, caption, firstChannel)
{
}

MasterDCAIEditorExtensions::~MasterDCAIEditorExtensions() = default;

LONG MasterDCAIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (!takeMemAPI(memApi) || !m_memApi)
        return 0;
    connectStrips(m_memApi, "CMasterDCA", 0, 1);
    // The lamps read their parameters once the strips hold the model.
    for (CMasterDCA* strip : dcaStrips())
        strip->handle_safeRecallLogic(0);
    return 0;
}
