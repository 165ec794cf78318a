// selectedChannelAddOn: the Selected Channel plug-in object: two window kinds, "Main View" and
// the locked "Additional View", both the Selected Channel window.
#pragma once

#include "IGenericEditorPluginInterface.h"
#include "TComObject.h"
#include "Z_GUID.h"

// The class id of the Selected Channel window; other plug-ins open the window by it.
extern const Z_GUID selectedChannelWindowGuid;

class selectedChannelAddOn : public TComInterfaceObject<selectedChannelAddOn,
                                 IGenericEditorPluginInterface, IID_IGenericEditorPluginInterface> {
public:
    static constexpr char kClassName[] = "selectedChannelAddOn";
    static constexpr int kMainView = 1;
    static constexpr int kAdditionalView = 2;

    explicit selectedChannelAddOn(IUnknown* outer = nullptr);
    ~selectedChannelAddOn() override;

    LONG setServices(IMemAPI* memApi, IClientServices* services) override;
    LONG reserved() override { return 0; }
    LONG hostMenusChanged(int) override { return 0; }
    int windowCount(LONG* result) override;
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    LONG freeWindowDescriptor(TEditorWindowDescriptor* descriptor) override;
    QWidget* createWindow(int kind, LONG* result) override;
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override;
    LONG setWindowKind(QWidget*, int) override { return E_NOTIMPL; }
    LONG_PTR hostNotification(const GUID*) override { return 0; }

    IClientServices* services = nullptr;
};
