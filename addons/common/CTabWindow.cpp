// The tab window as an editor window: its plug-in, its model and its tab as private data.
#include "CTabWindow.h"

#include <QVariant>

namespace NSTabCommon {

CTabWindow::CTabWindow(IGenericEditorPluginInterface* addOn, int pageCount,
    IClientServices* services, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CTabDialog(pageCount, services, parent, name, flags)
    , m_addOn(addOn)
{
}

LONG CTabWindow::savePrivateData(QVariant& data)
{
    return savePageState(&data);
}

LONG CTabWindow::loadPrivateData(const QVariant& data)
{
    return restorePageState(&data);
}

LONG CTabWindow::setMemAPI(IMemAPI* memApi)
{
    m_memApi = memApi;
    return 0;
}

LONG CTabWindow::addOn(IGenericEditorPluginInterface** out)
{
    if (!out)
        return E_FAIL;
    *out = m_addOn;
    return m_addOn ? 0 : E_FAIL;
}

} // namespace NSTabCommon
