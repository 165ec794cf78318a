// LayerAddOn: the plug-in object of the three input channel overview windows.
#pragma once

#include "LayerMenuHelper.h"
#include "TAddOn.h"

#include <QList>
#include <QPointer>

class LayerAddOn : public TAddOn<LayerAddOn> {
public:
    static constexpr char kClassName[] = "LayerAddOn";
    // {26A83D06-6359-4AEE-BD8E-1E48D9A5BE6B}
    static constexpr Z_GUID kClassId { 0x26A83D06, 0x6359, 0x4AEE, 0xBD, 0x8E, 0x1E, 0x48, 0xD9,
        0xA5, 0xBE, 0x6B };
    static constexpr int kStripsPerWindow = 16;
    // The window the host opens when every plug-in window is asked for.
    static constexpr unsigned short kOpenWithAll = 0x40;
    static const TWindowKind<LayerAddOn> kKinds[3];

    explicit LayerAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
    ~LayerAddOn() override;

    // The kit's descriptor with the window-control place of the overview windows.
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    TEditorWindowDescriptor* menuWindowDescriptor(int kind, LONG* result) override
    {
        return windowDescriptor(kind, result);
    }
    // The extensions of this plug-in's own windows only: the STEREO/MONO window's class has
    // the same name.
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override
    {
        return NSAddOn::ownExtensions(this, window, result);
    }
    // No window without a model; no "CH33-48" on the 32-channel frame.
    QWidget* createWindow(int kind, LONG* result) override;
    // 0: a helper for the new "Overview" menu; 1: none; 2: the newest helper refreshes it.
    LONG hostMenusChanged(int phase) override;

    // The helpers of the current menus, newest last.
    const QList<QPointer<LayerMenuHelper>>& menuHelpers() const { return m_stack; }

private:
    QList<QPointer<LayerMenuHelper>> m_stack;
    // Every helper still alive, deleted with the plug-in object.
    QList<QPointer<LayerMenuHelper>> m_made;
};
