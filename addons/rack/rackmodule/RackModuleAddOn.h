// RackModuleAddOn: the plug-in of the rack module windows: eight locked to a rack, each with
// its entry in the host's "Rack" menu, and one free that follows the console's selected rack.
#pragma once

#include "RackModuleMenuHelper.h"
#include "TAddOn.h"

class RackModuleAddOn : public TAddOn<RackModuleAddOn> {
public:
    static constexpr char kClassName[] = "RackModuleAddOn";
    // {BD2C73AC-1972-4EFB-8BD6-B78022FA92F4}
    static constexpr Z_GUID kClassId { 0xBD2C73AC, 0x1972, 0x4EFB, 0x8B, 0xD6, 0xB7, 0x80, 0x22,
        0xFA, 0x92, 0xF4 };
    static constexpr int kFreeWindow = 9;
    static const TWindowKind<RackModuleAddOn> kKinds[9];

    explicit RackModuleAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
    ~RackModuleAddOn() override;

    // E_FAIL without client services (both are kept in any case).
    LONG setServices(IMemAPI* memApi, IClientServices* services) override;
    // Kind flags are masked off; a locked kind with flags has no descriptor and no menu entry.
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    TEditorWindowDescriptor* menuWindowDescriptor(int kind, LONG* result) override
    {
        return windowDescriptor(kind, result);
    }
    QWidget* createWindow(int kind, LONG* result) override;
    // A locked kind 1-8 becomes the window's number and its rack.
    LONG setWindowKind(QWidget* window, int kind) override;
    // 0: a helper for the new "Rack" menu; 1: none.
    LONG hostMenusChanged(int phase) override;

    // The helpers of the current menus, newest last.
    const QList<QPointer<RackModuleMenuHelper>>& menuHelpers() const { return m_stack; }

private:
    void emptyStack();

    QList<QPointer<RackModuleMenuHelper>> m_stack;
};
