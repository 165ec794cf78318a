// The parameter name directory: every console element's name and the names of its parameters
// in parameter order, and the lookups of element and parameter numbers by name.
#pragma once

#include <cstdint>

// One parameter of an element's list: its name and code = parameter << 16 | element. A list
// ends with a record whose name is null (code all ones).
struct TParamDirectoryEntry {
    const char* name;
    uint32_t code;
};

// One row per element, in element order.
struct TElementDirectoryEntry {
    const char* name;
    const TParamDirectoryEntry* params;
};

extern const TElementDirectoryEntry kParameterAddressDirectory[];
// Element numbers in byte-wise order of their names, for the name lookup.
extern const uint16_t kElementNameOrder[];

uint32_t GetDirectoryElementCount();
// The element's number, or -1 for a name that no element has (names are case-sensitive).
int32_t FindElementByName(const char* name);
// The parameter's number within the element, or -1 for an unknown element or name.
int32_t FindParameterByName(uint32_t element, const char* name);
// Names by number; null for a number out of range.
const char* GetElementName(uint32_t element);
const char* GetParameterName(uint32_t element, uint32_t parameter);
uint32_t GetDirectoryParameterCount(uint32_t element);
