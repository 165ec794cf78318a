// The interface every editor window implements beside its QWidget base.
#pragma once

#include "win/wintypes.h"

class IGenericEditorPluginInterface;
class IMemAPI;
class QVariant;

// The window state kept in the window layout record.
class IPersistPrivateData {
public:
    virtual ~IPersistPrivateData() = default;
    virtual LONG savePrivateData(QVariant& data) = 0;
    // Restores the state after the window was re-created.
    virtual LONG loadPrivateData(const QVariant& data) = 0;
};

class IEditorExtensionsBase : public IPersistPrivateData {
public:
    // Called right after creation: the window binds its controls to the console model.
    virtual LONG setMemAPI(IMemAPI* memApi) = 0;
    // Runs a dialog window modally.
    virtual LONG execModal() { return E_NOTIMPL; }
};

// Plain virtual calls, no IUnknown: the window lives as a QWidget.
class IEditorExtensions : public IEditorExtensionsBase {
public:
    // The plug-in object that created the window; E_FAIL when there is none.
    virtual LONG addOn(IGenericEditorPluginInterface** out) = 0;
};
