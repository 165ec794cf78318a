// outputMeterAddOn: the output meter page's plug-in object; the page has no menu item and is
// opened by class id from the meter tab window.
#pragma once

#include "MeterPageIds.h"
#include "TAddOn.h"

class outputMeterAddOn : public TAddOn<outputMeterAddOn> {
public:
    static constexpr char kClassName[] = "outputMeterAddOn";
    static constexpr Z_GUID kClassId = kOutputMeterPageId;
    static const TWindowKind<outputMeterAddOn> kKinds[1];

    explicit outputMeterAddOn(IUnknown* outer = nullptr);
    ~outputMeterAddOn() override;

    // Only kind 1: any other kind is no window and E_FAIL.
    QWidget* createWindow(int kind, LONG* result) override;
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override;
};
