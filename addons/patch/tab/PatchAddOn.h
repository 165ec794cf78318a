// PatchAddOn: the patch tab window's plug-in object: six kinds, one per tab, all the one
// "Patch Editor" window.
#pragma once

#include "TAddOn.h"

class PatchAddOn : public TAddOn<PatchAddOn> {
public:
    static constexpr char kClassName[] = "PatchAddOn";
    // {E3243B44-E7C9-4A79-AB1F-0538A4F2DAB1}
    static constexpr Z_GUID kClassId { 0xE3243B44, 0xE7C9, 0x4A79, 0xAB, 0x1F, 0x05, 0x38, 0xA4,
        0xF2, 0xDA, 0xB1 };
    static const TWindowKind<PatchAddOn> kKinds[6];

    explicit PatchAddOn(IUnknown* outer = nullptr);
    ~PatchAddOn() override;

    // Every kind creates kind 1 (one window); the control index and kind are the tab.
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    // Shows the tab of the kind in the window.
    LONG setWindowKind(QWidget* window, int kind) override;
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override;
    LONG hostMenusChanged(int) override { return E_NOTIMPL; }
};
