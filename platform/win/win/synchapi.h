// In-process kernel events and the thread sleep, in the shape of their Windows originals.
#pragma once

#include "win/wintypes.h"

// Wait results and the endless time-out.
#define WAIT_OBJECT_0 ((DWORD)0x00000000u)
#define WAIT_TIMEOUT ((DWORD)0x00000102u)
#define WAIT_FAILED ((DWORD)0xFFFFFFFFu)
#define INFINITE ((DWORD)0xFFFFFFFFu)

// Access rights for OpenEventW; every right gives the same full access here.
#define SYNCHRONIZE ((DWORD)0x00100000u)
#define EVENT_MODIFY_STATE ((DWORD)0x0002u)
#define EVENT_ALL_ACCESS ((DWORD)0x001F0003u)

// Events are process-local: a name is shared by every handle of this process that uses it.
// A null or empty name gives an unnamed event. When an event of that name exists already, its
// handle is returned and the initial state is left alone. Every handle ends with CloseHandle;
// the event goes when its last handle does.
HANDLE CreateEventW(
    void* securityAttributes, BOOL manualReset, BOOL initialState, const OLECHAR* name);
// A new handle of the named event, null when there is none.
HANDLE OpenEventW(DWORD access, BOOL inheritHandle, const OLECHAR* name);
BOOL SetEvent(HANDLE event);
// Waits until the event is signalled (an auto-reset event is then reset) or ms have passed.
DWORD WaitForSingleObject(HANDLE event, DWORD ms);
// FALSE for a handle that is not open.
BOOL CloseHandle(HANDLE handle);

// Sleeps ms milliseconds; 0 gives up the rest of the time slice.
void Sleep(DWORD ms);
