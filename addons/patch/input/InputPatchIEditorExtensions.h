// The input patch page "Input Patch": which input port feeds each input channel, with the
// factory preset and CLEAR ALL.
#pragma once

#include "TPatchGridWindow.h"
#include "ui_I_Patch.h"

class CGrid;

class InputPatchIEditorExtensions : public TPatchPageWindow<Ui::I_Patch> {
    Q_OBJECT
public:
    InputPatchIEditorExtensions(IGenericEditorPluginInterface* addOn, IClientServices* services,
        QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Builds and binds the page for the console frame the first time.
    LONG setMemAPI(IMemAPI* memApi) override;

    // The input channel of a grid row.
    int rowChannel(int row) const;

public slots:
    void doClearAll();
    void doPreset();
    // The row is the second index, the new source the value.
    void confirmPatch(CGrid* grid, int column, int row, int value);
    void updateGrid(int);

private:
    void buildPage();

    bool m_is48 = true;
};
