// The process heap in the shape of its Windows original.
#pragma once

#include "win/wintypes.h"

#include <cstddef>

#define HEAP_ZERO_MEMORY ((DWORD)0x00000008u)

// A handle that stands for the one heap of the process; never null.
HANDLE GetProcessHeap();
// A block of bytes, zeroed with HEAP_ZERO_MEMORY; null when the heap is exhausted.
void* HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);
// Frees a block of HeapAlloc; a null block is accepted.
BOOL HeapFree(HANDLE heap, DWORD flags, void* block);
