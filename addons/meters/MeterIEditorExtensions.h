// The meter tab window "Meter": the input and output meter pages as its two tabs.
#pragma once

#include "CTabWindow.h"

class MeterIEditorExtensions : public NSTabCommon::CTabWindow {
    Q_OBJECT
public:
    static constexpr int kInputPage = 0;
    static constexpr int kOutputPage = 1;

    MeterIEditorExtensions(IGenericEditorPluginInterface* addOn, IClientServices* services,
        QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};
