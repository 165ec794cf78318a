// The port list record in which a list of ports crosses from one deliverable, or from the
// host, to another.
#pragma once

#include "win/guid.h"

// The record was laid out for 4-byte pointers; packed to 4 here, every non-pointer field keeps
// its offset and each pointer takes 8 bytes.
#pragma pack(push, 4)
struct MPPortEntry {
    uint32_t number; // counted from 1 within a direction
    GUID id;
    OLECHAR* name; // zero-terminated UTF-16 from CoTaskMemAlloc, or null
};

struct MPPortList {
    uint32_t count;
    MPPortEntry* entries; // count entries from CoTaskMemAlloc; null when count is 0
};
#pragma pack(pop)

// Frees every name and the entry array with CoTaskMemFree; leaves count 0 and no entries.
void MPPortListFree(MPPortList* list);
