// The scene library window bound to the model.
#include "LibTemplateExtensions2.h"

#include "CSimpleNotifier.h"

LibTemplateExtensions2::LibTemplateExtensions2(
    IGenericEditorPluginInterface* addOn, IClientServices* services, QWidget* parent)
    : CLibTemplate2(addOn, parent)
    , m_services(services)
    , m_coalescer(new CLibraryRepaintCoalescer([this] { post_triggerUpdate(); }, this))
{
}

void LibTemplateExtensions2::postInitialize()
{
    IMemAPI* api = memAPI();
    connectModel();
    api->MAPI_signalSlot(SIGNAL(libAttrChanged(int, int, int)), this,
        SLOT(handle_libAttrChanged(int, int, int)), true);
    CSimpleNotifier::Create(*api, this, QStringLiteral("0EkSetupPreference/kPreference"), 14,
        SLOT(handle_updateProtectMark(int)));
}

void LibTemplateExtensions2::handle_libAttrChanged(int, int, int)
{
    m_coalescer->changed();
}

void LibTemplateExtensions2::post_triggerUpdate()
{
    m_coalescer->reset();
    cListInternal->viewport()->update();
    cListInternal->slotSelectionChanged();
}

void LibTemplateExtensions2::handle_updateProtectMark(int)
{
    cListInternal->viewport()->update();
}
