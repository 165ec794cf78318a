#include "CUserInterfaceServer.h"

CUserInterfaceServer::CUserInterfaceServer(CompIMPInitialise* owner)
    : m_owner(owner)
{
}

CUserInterfaceServer::~CUserInterfaceServer() = default;

LONG CUserInterfaceServer::openEditors(
    bool, int, TAddOnDescriptor*, QWidget**, const QRect*, quint32)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_workspace(QWidget**)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_addOnPath(IGenericEditorPluginInterface*, QString*)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_addOn(const QUuid&, IGenericEditorPluginInterface**)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_findEditor(const QUuid&, int, QWidget**)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_reparentEditor(QWidget*, QWidget*, const QPoint&, bool)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_openEditor(const QUuid&, int, QWidget**, const QRect*, bool)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_closeEditor(QWidget*)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_restoreEditors(bool)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_menu(const QString&, QMenu**)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_menuById(int, QMenu**)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_activeEditor(QWidget**)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_refreshMIDIPorts()
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_closeMainWindow()
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_showHelp(const QString&)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_saveLayout(QDataStream&)
{
    return E_NOTIMPL;
}

LONG CUserInterfaceServer::UI_restoreLayout(QDataStream&)
{
    return E_NOTIMPL;
}

void* CUserInterfaceServer::UI_owner()
{
    return m_owner;
}

LONG_PTR CUserInterfaceServer::UI_notifyAddOns(const GUID*)
{
    return 0;
}
