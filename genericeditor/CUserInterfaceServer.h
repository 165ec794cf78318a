// CUserInterfaceServer: the component's window manager and the client services it hands to
// the plug-ins and the console model. This holds what the component itself relies on (its
// owner, the modal-dialog observer, the window-opening entry); the workspace, windows, menus
// and layouts come with the client services themselves.
#pragma once

#include "IClientServices.h"

#include "TModalDialogObserver.h"

#include <QObject>

class CompIMPInitialise;
struct TAddOnDescriptor;

class CUserInterfaceServer : public QObject, public IClientServices {
    Q_OBJECT
public:
    explicit CUserInterfaceServer(CompIMPInitialise* owner);
    ~CUserInterfaceServer() override;

    // The component's disposal asks it whether a modal dialog runs, and cancels them.
    TModalDialogObserver& modalObserver() { return m_modalObserver; }

    // Opens the kind's windows of one plug-in (kind 0: those flagged to open with all).
    LONG openEditors(bool show, int kind, TAddOnDescriptor* descriptor, QWidget** out,
        const QRect* geometry, quint32 flags);

    // IClientServices
    LONG UI_workspace(QWidget** out) override;
    LONG UI_addOnPath(IGenericEditorPluginInterface* addOn, QString* out) override;
    LONG UI_addOn(const QUuid& id, IGenericEditorPluginInterface** out) override;
    LONG UI_findEditor(const QUuid& id, int kind, QWidget** out) override;
    LONG UI_reparentEditor(QWidget* window, QWidget* parent, const QPoint& pos, bool show) override;
    LONG UI_openEditor(
        const QUuid& id, int kind, QWidget** out, const QRect* geometry, bool show) override;
    LONG UI_closeEditor(QWidget* window) override;
    LONG UI_restoreEditors(bool fromSnapshot) override;
    LONG UI_menu(const QString& title, QMenu** out) override;
    LONG UI_menuById(int id, QMenu** out) override;
    LONG UI_activeEditor(QWidget** out) override;
    LONG UI_refreshMIDIPorts() override;
    LONG UI_closeMainWindow() override;
    LONG UI_showHelp(const QString& document) override;
    LONG UI_saveLayout(QDataStream& stream) override;
    LONG UI_restoreLayout(QDataStream& stream) override;
    void* UI_owner() override;
    LONG_PTR UI_notifyAddOns(const GUID* event) override;

private:
    CompIMPInitialise* m_owner;
    TModalDialogObserver m_modalObserver { nullptr };
};
