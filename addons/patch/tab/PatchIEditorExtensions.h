// The patch tab window "Patch Editor": the five patch grid pages and the patch list as its tabs.
#pragma once

#include "CTabDialog.h"
#include "IEditorExtensions.h"

class PatchIEditorExtensions : public NSTabCommon::CTabDialog, public IEditorExtensions {
    Q_OBJECT
public:
    enum Page {
        kInputPatch,
        kOutputPatch,
        kInputInsertPatch,
        kOutputInsertPatch,
        kDirectOut,
        kPatchList,
        kPageCount
    };

    PatchIEditorExtensions(IGenericEditorPluginInterface* addOn, IClientServices* services,
        QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The current tab index.
    LONG savePrivateData(QVariant& data) override;
    LONG loadPrivateData(const QVariant& data) override;
    // Kept and bound; each page is bound by the host when it opens it.
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG addOn(IGenericEditorPluginInterface** out) override;

private:
    IGenericEditorPluginInterface* const m_addOn;
    IMemAPI* m_memApi = nullptr;
};
