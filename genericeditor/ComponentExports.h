// The four entry points of the component's file, exported undecorated.
#pragma once

#include "win/guid.h"

// The class factory of the component or of its property page, asked for iid;
// CLASS_E_CLASSNOTAVAILABLE for any other class id (out untouched).
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out);
// S_OK once no object is alive and no server lock is held, else S_FALSE.
STDAPI DllCanUnloadNow();
// The registry entries of the classes and of the host's plug-in entry; S_OK or SELFREG_E_CLASS.
STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();

// Their types, for those who look them up in the loaded file.
typedef HRESULT (*TDllCanUnloadNow)();
typedef HRESULT (*TDllRegisterServer)();
