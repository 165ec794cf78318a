// COM helpers: task-allocated OLE strings and object creation by class id.
#pragma once

#include "win/unknwn.h"

#include <QString>

// A copy of text in memory from the COM task allocator: length + 1 UTF-16 units, the last 0.
// A null or empty text gives one unit 0; null when the allocation fails. The receiver frees
// it with CoTaskMemFree.
unsigned short* CreateOLEString(const QString& text);
unsigned short* CreateOLEString(const unsigned short* text);

// A new object of class clsid asking for interface iid (the interface id comes first), not
// aggregated, from an in-process server or handler; null on any failure.
IUnknown* CreateIUnknown(const GUID& iid, const GUID& clsid);
