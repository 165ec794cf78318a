/*
 * Serves the process-heap calls from the C allocator; the heap handle is only a non-null token,
 * and a zero-byte request still yields a block.
 */
#include "win/heapapi.h"

#include <cstdlib>

namespace {
char s_processHeap;
}

HANDLE GetProcessHeap()
{
    return &s_processHeap;
}

void* HeapAlloc(HANDLE heap, DWORD flags, size_t bytes)
{
    if (!heap)
        return nullptr;
    if (bytes == 0)
        bytes = 1;
    return (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, bytes) : std::malloc(bytes);
}

BOOL HeapFree(HANDLE heap, DWORD, void* block)
{
    if (!heap)
        return FALSE;
    std::free(block);
    return TRUE;
}
