// Lookups in the parameter name directory.
#include "mem_names.h"

#include "mem_desc_names.h"

#include <cstring>

// Translates between names and indices of elements and parameters by reading constant tables,
// without state of its own. Element names are found by binary search through a separate order
// table, parameter names by a linear scan up to an entry with a null name. Unknown names give -1,
// and unknown indices give null or 0.
uint32_t GetDirectoryElementCount()
{
    return kMemElementCount;
}

int32_t FindElementByName(const char* name)
{
    if (!name)
        return -1;
    // The search needs kElementNameOrder sorted by strcmp order of the names it points to; the
    // range [low, high) shrinks until it is empty.
    uint32_t low = 0, high = kMemElementCount;
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        const uint16_t element = kElementNameOrder[middle];
        const int order = std::strcmp(kParameterAddressDirectory[element].name, name);
        if (order == 0)
            return element;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

int32_t FindParameterByName(uint32_t element, const char* name)
{
    if (element >= kMemElementCount || !name)
        return -1;
    const TParamDirectoryEntry* params = kParameterAddressDirectory[element].params;
    for (int32_t p = 0; params[p].name; ++p) {
        if (std::strcmp(params[p].name, name) == 0)
            return p;
    }
    return -1;
}

const char* GetElementName(uint32_t element)
{
    return element < kMemElementCount ? kParameterAddressDirectory[element].name : nullptr;
}

uint32_t GetDirectoryParameterCount(uint32_t element)
{
    if (element >= kMemElementCount)
        return 0;
    uint32_t count = 0;
    while (kParameterAddressDirectory[element].params[count].name)
        ++count;
    return count;
}

const char* GetParameterName(uint32_t element, uint32_t parameter)
{
    // An unknown element counts 0 parameters, so the comparison fails before the directory is
    // indexed. Each call scans the list to count it.
    return parameter < GetDirectoryParameterCount(element)
        ? kParameterAddressDirectory[element].params[parameter].name
        : nullptr;
}
