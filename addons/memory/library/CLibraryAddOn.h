// The library plug-in: the library tab window, opened on one of its five pages.
#pragma once

#include "TAddOn.h"

class CLibraryAddOn : public TAddOn<CLibraryAddOn> {
public:
    static constexpr char kClassName[] = "CLibraryAddOn";
    // {2180E9EA-0D61-4604-BE33-6FCC71E6F521}
    static constexpr Z_GUID kClassId { 0x2180E9EA, 0x0D61, 0x4604, 0xBE, 0x33, 0x6F, 0xCC, 0x71,
        0xE6, 0xF5, 0x21 };
    static const TWindowKind<CLibraryAddOn> kKinds[5];

    explicit CLibraryAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }

    LONG hostMenusChanged(int) override { return E_NOTIMPL; }
    // All five kinds lead to the one window; the kind picks its page.
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    LONG setWindowKind(QWidget* window, int kind) override;
};
