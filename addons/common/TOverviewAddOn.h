// TOverviewAddOn: the plug-in object of an overview window: the kit's plug-in whose descriptors
// carry the window's place among the overview windows' controls and which answers for its own
// windows only.
#pragma once

#include "TAddOn.h"

// Self names its place in Self::kControlIndex besides what TAddOn asks.
template <class Self> class TOverviewAddOn : public TAddOn<Self> {
public:
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override
    {
        TEditorWindowDescriptor* descriptor = TAddOn<Self>::windowDescriptor(kind, result);
        if (descriptor) {
            descriptor->controlIndex = Self::kControlIndex;
            descriptor->controlKind = kind - 1;
        }
        return descriptor;
    }
    TEditorWindowDescriptor* menuWindowDescriptor(int kind, LONG* result) override
    {
        return windowDescriptor(kind, result);
    }
    // Window classes of one name live in several plug-ins: each plug-in tells its own.
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override
    {
        return NSAddOn::ownExtensions(this, window, result);
    }

protected:
    explicit TOverviewAddOn(IUnknown* outer)
        : TAddOn<Self>(outer)
    {
    }
};
