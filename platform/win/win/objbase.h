// The COM task allocator and GUID creation.
#pragma once

#include "win/unknwn.h"

#include <cstddef>

// Memory that crosses to or from the host: the receiver frees it with CoTaskMemFree.
void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* block);

// Blocks allocated and not yet freed, process-wide; tests use it to check ownership rules.
long CoTaskMemLiveBlocks();

HRESULT CoCreateGuid(GUID* out);
