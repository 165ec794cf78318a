// LibTemplateExtensions: the one-list library window as the host sees it: bound to the model,
// its console list repainted once per burst of library changes.
#pragma once

#include "CLibTemplate.h"
#include "LibraryWindowParts.h"

class IClientServices;

class LibTemplateExtensions : public CLibTemplate {
    Q_OBJECT
    Q_PROPERTY(int dynamicsId READ dynamicsId WRITE setDynamicsId)
public:
    LibTemplateExtensions(
        IGenericEditorPluginInterface* addOn, IClientServices* services, QWidget* parent = nullptr);

    LONG execModal() override { return E_NOTIMPL; }
    int pendingChanges() const { return m_coalescer->pending(); }
    QTimer* repaintTimer() const { return m_coalescer->timer(); }
    IClientServices* services() const { return m_services; }

public slots:
    void handle_libAttrChanged(int libKind, int libIndex, int ch);
    void handle_updateProtectMark(int val);
    void post_triggerUpdate();

protected:
    void postInitialize() override;

private:
    IClientServices* m_services;
    CLibraryRepaintCoalescer* m_coalescer;
};
