// The component's file as the host loads it: its four entry points, and where the registry
// says the registered component lies.
#pragma once

#include "win/guid.h"

#include <QString>

// {06E607E7-36A2-4BD2-9AD7-91A19E485AC3}: the class id under which the component registers.
inline constexpr GUID kComponentClassId
    = { 0x06E607E7, 0x36A2, 0x4BD2, { 0x9A, 0xD7, 0x91, 0xA1, 0x9E, 0x48, 0x5A, 0xC3 } };

class ComponentLibrary {
public:
    // Loads the file; false with a message in error when it does not load or lacks an entry
    // point. A loaded file stays loaded for the life of the process: the routines it gives
    // the Qt application run when the application object goes.
    bool load(const QString& path, QString* error);
    bool isLoaded() const { return m_getClassObject != nullptr; }
    const QString& path() const { return m_path; }

    HRESULT getClassObject(REFCLSID clsid, REFIID iid, void** out) const;
    HRESULT canUnloadNow() const;
    HRESULT registerServer() const;
    HRESULT unregisterServer() const;

    // The registered component: a host plug-in entry of the component's type and the file of
    // its class. False with a message when there is none.
    static bool findRegistered(GUID* clsid, QString* path, QString* error);

private:
    typedef HRESULT (*GetClassObject)(REFCLSID, REFIID, void**);
    typedef HRESULT (*Entry)();

    QString m_path;
    GetClassObject m_getClassObject = nullptr;
    Entry m_canUnloadNow = nullptr;
    Entry m_registerServer = nullptr;
    Entry m_unregisterServer = nullptr;
};
