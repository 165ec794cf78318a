// The direct out patch page "Direct Out Patch": which input channel's direct out feeds each
// omni and slot output.
#pragma once

#include "TPatchGridWindow.h"
#include "ui_D_Patch.h"

class CGrid;

class DirectOutPatchIEditorExtensions : public TPatchPageWindow<Ui::D_Patch> {
    Q_OBJECT
public:
    DirectOutPatchIEditorExtensions(IGenericEditorPluginInterface* addOn, IClientServices* services,
        QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Builds and binds the page for the console frame the first time.
    LONG setMemAPI(IMemAPI* memApi) override;

public slots:
    // The port is the second index, the channel row the first.
    void confirmPatch(CGrid* grid, int row, int port, int value);
};
