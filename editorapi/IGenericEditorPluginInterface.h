// The plug-in contract: the plug-in object every plug-in file offers through its export
// zt4r_factory.
#pragma once

#include "win/unknwn.h"

class IClientServices;
class IGenericEditorPluginInterface;
class IEditorExtensions;
class IMemAPI;
class QWidget;
struct TEditorWindowDescriptor;

// {6E5CB24E-A0BB-400D-9B75-042334A0C76A}
inline constexpr IID IID_IGenericEditorPluginInterface
    = { 0x6E5CB24E, 0xA0BB, 0x400D, { 0x9B, 0x75, 0x04, 0x23, 0x34, 0xA0, 0xC7, 0x6A } };

// The export of every plug-in file: the plug-in object with one reference for the caller, or
// null when the file offers none.
typedef IGenericEditorPluginInterface* (*TAddOnFactory)();
inline constexpr char kAddOnFactoryName[] = "zt4r_factory";

class IGenericEditorPluginInterfaceBase : public IUnknown {
public:
    // Once per component life; the plug-in keeps plain pointers. The result is ignored.
    virtual LONG setServices(IMemAPI* memApi, IClientServices* services) = 0;
    // Never called; plug-ins return 0.
    virtual LONG reserved() = 0;

protected:
    ~IGenericEditorPluginInterfaceBase() = default;
};

// COM-style, counted; window kinds are numbered 1 to windowCount. Every optional result
// pointer may be null.
class IGenericEditorPluginInterface : public IGenericEditorPluginInterfaceBase {
public:
    // Phase 0: host menus built; 1: the page's user interface removed; 2: saved windows
    // reopened. The result is ignored.
    virtual LONG hostMenusChanged(int phase)
    {
        (void)phase;
        return E_NOTIMPL;
    }
    virtual int windowCount(LONG* result) = 0;
    // A new descriptor for kind, null for a kind outside 1..windowCount.
    virtual TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) = 0;
    // The descriptor for menus, window-control tags and a Ctrl-held open request.
    virtual TEditorWindowDescriptor* menuWindowDescriptor(int kind, LONG* result)
    {
        return windowDescriptor(kind, result);
    }
    // Deletes a descriptor this plug-in returned; E_FAIL for null.
    virtual LONG freeWindowDescriptor(TEditorWindowDescriptor* descriptor) = 0;
    // A new top-level window of kind that also derives from IEditorExtensions; null for a kind
    // the plug-in does not offer.
    virtual QWidget* createWindow(int kind, LONG* result) = 0;
    virtual IEditorExtensions* editorExtensions(QWidget* window, LONG* result) = 0;
    // Told after every open.
    virtual LONG setWindowKind(QWidget* window, int kind)
    {
        (void)window;
        (void)kind;
        return E_NOTIMPL;
    }
    // A broadcast stops at the first non-zero answer, which may carry an object's address.
    virtual LONG_PTR hostNotification(const GUID* event)
    {
        (void)event;
        return 0;
    }

protected:
    ~IGenericEditorPluginInterface() = default;
};
