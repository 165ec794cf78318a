// EFFECTAddOn: the plug-in of the effect editor: nine kinds of one window, the free window
// that follows the console's effect selection (kind 9) and eight locked ones.
#pragma once

#include "TAddOn.h"

class EFFECTAddOn : public TAddOn<EFFECTAddOn> {
public:
    static constexpr char kClassName[] = "EFFECTAddOn";
    // {BDCCE7BE-08B7-4E95-A5B7-A2965BC8F3DD}
    static constexpr Z_GUID kClassId { 0xBDCCE7BE, 0x08B7, 0x4E95, 0xA5, 0xB7, 0xA2, 0x96, 0x5B,
        0xC8, 0xF3, 0xDD };
    static constexpr int kFreeKind = 9;
    static constexpr int kLastLockedKind = 8;
    // The library window kind the free window's LIBRARY button opens.
    static constexpr int kFreeLibraryKind = 4;
    static const TWindowKind<EFFECTAddOn> kKinds[9];

    explicit EFFECTAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }

    // Both pointers are kept, even null ones; E_FAIL without services.
    LONG setServices(IMemAPI* memApi, IClientServices* services) override;
    LONG hostMenusChanged(int) override { return E_NOTIMPL; }
    // The kind's low 14 bits count; the host's open-without-showing bit does not.
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    QWidget* createWindow(int kind, LONG* result) override;
    // Kinds 1 to 8 become the window number of an effect editor.
    LONG setWindowKind(QWidget* window, int kind) override;
};
