/*
 * Frees a port list's names before the array that holds their pointers, then empties the record.
 */
#include "MPPortList.h"

#include "win/objbase.h"

void MPPortListFree(MPPortList* list)
{
    if (!list)
        return;
    for (uint32_t i = 0; list->entries && i < list->count; ++i)
        CoTaskMemFree(list->entries[i].name);
    CoTaskMemFree(list->entries);
    list->count = 0;
    list->entries = nullptr;
}
