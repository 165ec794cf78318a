// The output insert patch page "Output Insert Patch": the buses' insert sends and returns.
#pragma once

#include "TInsertPatchWindow.h"
#include "ui_OI_Patch.h"

class OutputInsertPatchIEditorExtensions : public TInsertPatchWindow<Ui::OI_Patch> {
    Q_OBJECT
public:
    OutputInsertPatchIEditorExtensions(IGenericEditorPluginInterface* addOn,
        IClientServices* services, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};
