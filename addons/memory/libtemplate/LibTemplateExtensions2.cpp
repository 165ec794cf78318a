// The scene library window bound to the model.
#include "LibTemplateExtensions2.h"

#include "CSimpleNotifier.h"

#include <QTimer>

LibTemplateExtensions2::LibTemplateExtensions2(
    IGenericEditorPluginInterface* addOn, IClientServices* services, QWidget* parent)
    : CLibTemplate2(addOn, parent)
    , m_services(services)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kRepaintDelayMs);
    connect(m_timer, &QTimer::timeout, this, &LibTemplateExtensions2::post_triggerUpdate);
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
    // A burst of changes, of any library, repaints once, a while after its first change.
    if (m_pending++ == 0)
        m_timer->start();
}

void LibTemplateExtensions2::post_triggerUpdate()
{
    m_pending = 0;
    cListInternal->viewport()->update();
    cListInternal->slotSelectionChanged();
}

void LibTemplateExtensions2::handle_updateProtectMark(int)
{
    cListInternal->viewport()->update();
}
