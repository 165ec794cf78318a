// TTabAddOn: the plug-in object of a tab window: each of its kinds is one tab of the one window.
#pragma once

#include "TAddOn.h"

// Self lists its kinds as in TAddOn, each made by &TTabAddOn::makeWindow; Window is the tab
// window (an IEditorExtensions and a CTabDialog, made from the plug-in and its services).
template <class Self, class Window> class TTabAddOn : public TAddOn<Self> {
public:
    // A new window showing the tab of the kind; it deletes itself when closed.
    static QWidget* makeWindow(Self& addOn, int kind)
    {
        auto* window = new Window(&addOn, addOn.services());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->showPage(kind - 1);
        return window;
    }

    // Every kind creates kind 1 (one window); the control index and kind are the tab.
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override
    {
        TEditorWindowDescriptor* descriptor = TAddOn<Self>::windowDescriptor(kind, result);
        if (descriptor) {
            descriptor->controlIndex = kind - 1;
            descriptor->controlKind = kind - 1;
            descriptor->createKind = 1;
        }
        return descriptor;
    }
    // Shows the tab of the kind in the window.
    LONG setWindowKind(QWidget* window, int kind) override
    {
        auto* tabWindow = qobject_cast<Window*>(window);
        if (!tabWindow)
            return E_FAIL;
        tabWindow->showPage(kind - 1);
        return 0;
    }
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override
    {
        NSAddOn::setResult(result, 0);
        return qobject_cast<Window*>(window);
    }
    LONG hostMenusChanged(int) override { return E_NOTIMPL; }

protected:
    explicit TTabAddOn(IUnknown* outer)
        : TAddOn<Self>(outer)
    {
    }
};
