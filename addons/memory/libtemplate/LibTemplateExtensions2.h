// LibTemplateExtensions2: the scene library window as the host sees it: bound to the model,
// its console lists repainted once per burst of library changes.
#pragma once

#include "CLibTemplate2.h"
#include "LibraryWindowParts.h"

class IClientServices;

class LibTemplateExtensions2 : public CLibTemplate2 {
    Q_OBJECT
public:
    LibTemplateExtensions2(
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
