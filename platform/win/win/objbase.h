// The COM task allocator, GUID creation and text, and objects created by class id.
#pragma once

#include "win/unknwn.h"

#include <cstddef>

// Memory that crosses to or from the host: the receiver frees it with CoTaskMemFree.
void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* block);

// Blocks allocated and not yet freed, process-wide; tests use it to check ownership rules.
long CoTaskMemLiveBlocks();

HRESULT CoCreateGuid(GUID* out);

// Braced upper-case text of a class id in task-allocated memory ("{06E607E7-...}").
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);

// Where a class object may come from.
#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)

#define REGCLS_SINGLEUSE 0u
#define REGCLS_MULTIPLEUSE 1u

// The export of an in-process server that hands out its class objects.
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID clsid, REFIID iid, LPVOID* object);

// The class object of clsid, asked for iid. Classes registered in this process come first;
// then, for an in-process context, the module named by the default value of
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 (or InprocHandler32) is loaded and asked
// through its DllGetClassObject. A loaded module stays loaded for the life of the process.
// REGDB_E_CLASSNOTREG when no such class is known, CO_E_DLLNOTFOUND when the module does not
// load, CO_E_ERRORINDLL when it lacks the export.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid,
                         LPVOID* object);

// A new object of clsid through its class factory; outer is the controlling object when
// aggregated. *object is null on failure.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         LPVOID* object);

// Registers a class object for this process (it gets a reference until revoked); *cookie
// names the registration.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags,
                              DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
