// The registry: HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER kept in one JSON file.
// Key and value names keep their case and compare case-insensitively. The file is
// $ZT4R_REGISTRY, by default $XDG_CONFIG_HOME/zt4r-platform/registry.json; every call reads it
// afresh under a lock file and writes it back whole, so several processes can share it.
#pragma once

#include "win/wintypes.h"

#include <QString>

typedef struct ZT4R_HKEY__* HKEY;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

// Access rights are accepted and not enforced.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

// The value types kept: UTF-16 text and a 32-bit number.
#define REG_SZ 1u
#define REG_DWORD 4u

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// Results are Win32 error codes: ERROR_SUCCESS; ERROR_FILE_NOT_FOUND for a missing key or value;
// ERROR_INVALID_HANDLE for an unknown handle; ERROR_KEY_DELETED for a handle whose key has gone;
// ERROR_INVALID_PARAMETER for an empty path component or a name over 255 characters;
// ERROR_BADDB when the file is not a registry file (it is then left untouched);
// ERROR_REGISTRY_IO_FAILED when it cannot be written. A file that is no regular file of at most
// kLargestRegistryFile bytes, or cannot be read, is refused with a warning: it reads as an empty
// registry, and a change gives ERROR_REGISTRY_IO_FAILED, so that the file stays as it is.

// No registry file is larger: it holds the registrations of a few components.
inline constexpr qint64 kLargestRegistryFile = 1024 * 1024;

// Opens subKey below key, creating it and the keys on its way when missing.
LONG RegCreateKeyExW(HKEY key, LPCOLESTR subKey, DWORD reserved, LPOLESTR keyClass, DWORD options,
                     REGSAM access, void* security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyExW(HKEY key, LPCOLESTR subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);

// A null or empty value name is the key's default value. REG_SZ data are UTF-16 units up to
// the first 0 within size bytes; REG_DWORD data are 4 bytes.
LONG RegSetValueExW(HKEY key, LPCOLESTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
// Without data only *size (bytes needed, REG_SZ with its terminating 0) is given; a too small
// *size gives ERROR_MORE_DATA with the size needed.
LONG RegQueryValueExW(HKEY key, LPCOLESTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);

// The index-th sub-key name in case-insensitive order; *nameLength is the buffer's size in
// units on entry and the name's length on return. ERROR_NO_MORE_ITEMS past the last one.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPOLESTR name, DWORD* nameLength, DWORD* reserved,
                   LPOLESTR keyClass, DWORD* classLength, FILETIME* lastWrite);

// Deletes subKey (the key itself when empty); a key that has sub-keys is refused with
// ERROR_ACCESS_DENIED, as are the three roots.
LONG RegDeleteKeyW(HKEY key, LPCOLESTR subKey);

// The file the registry is kept in.
QString zt4rRegistryFile();
