// The input insert patch page "Input Insert Patch": the input channels' insert sends and
// returns.
#pragma once

#include "TInsertPatchWindow.h"
#include "ui_II_Patch.h"

class InputInsertPatchIEditorExtensions : public TInsertPatchWindow<Ui::II_Patch> {
    Q_OBJECT
public:
    InputInsertPatchIEditorExtensions(IGenericEditorPluginInterface* addOn,
        IClientServices* services, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};
