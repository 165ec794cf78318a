// The one-list library window bound to the model.
#include "LibTemplateExtensions.h"

// Connects the window to the model and gathers library changes into one repaint.
// handle_libAttrChanged only reports to the coalescer, whose callback post_triggerUpdate resets it
// and updates the list. A changed protect mark updates the list directly, past the coalescer.
LibTemplateExtensions::LibTemplateExtensions(
    IGenericEditorPluginInterface* addOn, IClientServices* services, QWidget* parent)
    : CLibTemplate(addOn, parent)
    , m_services(services)
    , m_coalescer(new CLibraryRepaintCoalescer([this] { post_triggerUpdate(); }, this))
{
}

void LibTemplateExtensions::postInitialize()
{
    connectModel();
    NSLibraryWindow::connectLibraryChanges(*memAPI(), this);
}

void LibTemplateExtensions::handle_libAttrChanged(int, int, int)
{
    m_coalescer->changed();
}

void LibTemplateExtensions::post_triggerUpdate()
{
    m_coalescer->reset();
    cListInternal->viewport()->update();
}

void LibTemplateExtensions::handle_updateProtectMark(int)
{
    cListInternal->viewport()->update();
}
