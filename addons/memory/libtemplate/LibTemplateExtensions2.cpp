// The scene library window bound to the model.
#include "LibTemplateExtensions2.h"

// Connects the scene window to the model and gathers library changes into one repaint through the
// coalescer, whose callback is post_triggerUpdate. Besides updating the list, that callback runs
// the list's slotSelectionChanged, which a changed protect mark does not do.
LibTemplateExtensions2::LibTemplateExtensions2(
    IGenericEditorPluginInterface* addOn, IClientServices* services, QWidget* parent)
    : CLibTemplate2(addOn, parent)
    , m_services(services)
    , m_coalescer(new CLibraryRepaintCoalescer([this] { post_triggerUpdate(); }, this))
{
}

void LibTemplateExtensions2::postInitialize()
{
    connectModel();
    NSLibraryWindow::connectLibraryChanges(*memAPI(), this);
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
