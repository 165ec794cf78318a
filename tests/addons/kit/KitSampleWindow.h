// The sample window of the kit: its Designer form and nothing else.
#pragma once

#include "TEditorWindow.h"
#include "ui_kitSampleWindow.h"

class KitSampleWindow : public TEditorWindow<Ui::kitSampleWindow> {
    Q_OBJECT
public:
    using TEditorWindow::TEditorWindow;
};
