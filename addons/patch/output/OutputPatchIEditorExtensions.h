// The output patch page "Output Patch": which bus feeds each output port.
#pragma once

#include "TPatchGridWindow.h"
#include "ui_O_Patch.h"

class CGrid;

class OutputPatchIEditorExtensions : public TPatchPageWindow<Ui::O_Patch> {
    Q_OBJECT
public:
    OutputPatchIEditorExtensions(IGenericEditorPluginInterface* addOn, IClientServices* services,
        QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Binds the bus names and the port lines.
    LONG setMemAPI(IMemAPI* memApi) override;

public slots:
    // The port is the second index, the bus row the first.
    void confirmPatch(CGrid* grid, int row, int port, int value);
};
