// The patch tab window "Patch Editor": the five patch grid pages and the patch list as its tabs.
#pragma once

#include "CTabWindow.h"

class PatchIEditorExtensions : public NSTabCommon::CTabWindow {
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

    // Kept and bound; each page is bound by the host when it opens it.
    LONG setMemAPI(IMemAPI* memApi) override;
};
