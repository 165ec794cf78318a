// inputMeterAddOn: the input meter page's plug-in object; the page has no menu item and is
// opened by class id from the meter tab window.
#pragma once

#include "MeterPageIds.h"
#include "TAddOn.h"

class inputMeterAddOn : public TAddOn<inputMeterAddOn> {
public:
    static constexpr char kClassName[] = "inputMeterAddOn";
    static constexpr Z_GUID kClassId = kInputMeterPageId;
    static const TWindowKind<inputMeterAddOn> kKinds[1];

    explicit inputMeterAddOn(IUnknown* outer = nullptr);
    ~inputMeterAddOn() override;

    // Every kind is the one page.
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    QWidget* createWindow(int kind, LONG* result) override;
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override;
};
