// NSTabCommon::CTabWindow: a tab window that is an editor window: its plug-in, its model and
// its current tab as private data.
#pragma once

#include "CTabDialog.h"
#include "IEditorExtensions.h"

namespace NSTabCommon {

class CTabWindow : public CTabDialog, public IEditorExtensions {
    Q_OBJECT
public:
    CTabWindow(IGenericEditorPluginInterface* addOn, int pageCount, IClientServices* services,
        QWidget* parent, const char* name, Qt::WindowFlags flags);

    // The current tab index.
    LONG savePrivateData(QVariant& data) override;
    LONG loadPrivateData(const QVariant& data) override;
    // Only kept: each page is bound by the host when it opens it.
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG addOn(IGenericEditorPluginInterface** out) override;

protected:
    IMemAPI* memApi() const { return m_memApi; }

private:
    IGenericEditorPluginInterface* const m_addOn;
    IMemAPI* m_memApi = nullptr;
};

} // namespace NSTabCommon
