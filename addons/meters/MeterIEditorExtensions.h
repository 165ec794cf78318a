// The meter tab window "Meter": the input and output meter pages as its two tabs.
#pragma once

#include "CTabDialog.h"
#include "IEditorExtensions.h"

class MeterIEditorExtensions : public NSTabCommon::CTabDialog, public IEditorExtensions {
    Q_OBJECT
public:
    static constexpr int kInputPage = 0;
    static constexpr int kOutputPage = 1;

    MeterIEditorExtensions(IGenericEditorPluginInterface* addOn, IClientServices* services,
        QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The current tab index.
    LONG savePrivateData(QVariant& data) override;
    LONG loadPrivateData(const QVariant& data) override;
    // Only kept: each page is bound by the host when it opens it.
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG addOn(IGenericEditorPluginInterface** out) override;

private:
    IGenericEditorPluginInterface* const m_addOn;
    IMemAPI* m_memApi = nullptr;
};
