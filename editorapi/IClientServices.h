// The services the host component offers the console model and the plug-ins: the workspace,
// editor windows, host menus, help, the window layout and notifications.
#pragma once

#include "win/guid.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QUuid>
#include <QWidget>

class IGenericEditorPluginInterface;
class QDataStream;
class QMenu;
class QWidget;

// A plain abstract class without IUnknown and without reference counting: a holder of the
// pointer may use it as long as the component lives. Results are 32-bit codes.
class IClientServices {
public:
    virtual LONG UI_workspace(QWidget** out) = 0;
    virtual LONG UI_addOnPath(IGenericEditorPluginInterface* addOn, QString* out) = 0;
    virtual LONG UI_addOn(const QUuid& id, IGenericEditorPluginInterface** out) = 0;
    virtual LONG UI_findEditor(const QUuid& id, int kind, QWidget** out) = 0;
    virtual LONG UI_reparentEditor(QWidget* window, QWidget* parent, const QPoint& pos, bool show)
        = 0;
    virtual LONG UI_openEditor(
        const QUuid& id, int kind, QWidget** out, const QRect* geometry, bool show)
        = 0;
    // With null closes every editor window (GUI thread only).
    virtual LONG UI_closeEditor(QWidget* window) = 0;
    virtual LONG UI_restoreEditors(bool fromSnapshot) = 0;
    virtual LONG UI_menu(const QString& title, QMenu** out) = 0;
    virtual LONG UI_menuById(int id, QMenu** out) = 0;
    virtual LONG UI_activeEditor(QWidget** out) = 0;
    virtual LONG UI_refreshMIDIPorts() = 0;
    virtual LONG UI_closeMainWindow() = 0;
    virtual LONG UI_showHelp(const QString& document) = 0;
    virtual LONG UI_saveLayout(QDataStream& stream) = 0;
    virtual LONG UI_restoreLayout(QDataStream& stream) = 0;
    // The object on whose behalf the editor runs; opaque, only passed on. May be null.
    virtual void* UI_owner() = 0;
    // The first non-zero answer of the plug-ins, 0 when none answers. An answer may carry an
    // object's address, so the result is pointer-wide.
    virtual LONG_PTR UI_notifyAddOns(const GUID* event) = 0;

protected:
    ~IClientServices() = default;
};

// The parent of a message box over the editor: the page's main window around the workspace;
// null without services or while the page is away.
inline QWidget* workspaceParent(IClientServices* services)
{
    QWidget* workspace = nullptr;
    if (!services || services->UI_workspace(&workspace) != S_OK || !workspace)
        return nullptr;
    return workspace->parentWidget();
}
