// CUserLevelKeyMap: the permissions of the console's user levels. Every guarded parameter and
// every guarded library operation has a permission key, a parameter of one of the user key
// elements; a change or an operation is refused while the key of the current level is off.
#pragma once

#include "mem_types.h"

// One row of the parameter map: the guarded element and parameter (-1: all its parameters) and
// its key elements (second key 0: none).
struct TUserLevelParamEntry {
    uint16_t element;
    int16_t parameter;
    uint16_t key;
    uint16_t secondKey;
};

// The parameter map, sorted by element and then by parameter as a signed number (generated
// from desc/user_level_keys.tsv).
const TUserLevelParamEntry* GetUserLevelParamMap(uint32_t* count);

// The element and parameter that a permission is asked for.
struct TUserLevelRecord {
    uint16_t element;
    uint16_t parameter;
    uint16_t reserved[2];
};

// Operations that the map knows: 2 a parameter change, 3 to 13 library operations.
enum : uint32_t {
    kUserOpParameter = 2,
    kUserOpFirstLibrary = 3,
    kUserOpLastLibrary = 13,
    kUserOpFallback = 9, // an operation that a library does not name counts as scene store
};

// User levels: 0 the administrator (never locked); 1 guest (reads kGuestKey); 2 and 3 read
// kCurrentKey; 4 and above are never locked.
enum : uint32_t { kUserLevelAdmin = 0, kUserLevelGuest = 1, kUserLevelCount = 4 };

class CUserLevelKeyMap {
public:
    explicit CUserLevelKeyMap(CMixerMemory* memory);

    // True when the key of `level` permits the operation on the record's element and parameter,
    // for the channel and the new value.
    bool IsAllowed(uint32_t level, uint32_t operation, const TUserLevelRecord& record,
        uint32_t channel, int32_t value) const;

    // The entry that guards a parameter, or null.
    static const TUserLevelParamEntry* Find(uint32_t element, uint32_t parameter);
    // The key element of a library operation (3 to 13), or 0.
    static uint32_t OperationKey(uint32_t operation);

    // The current user level: kUserLevel of kUK_UserLevel, channel 0.
    uint32_t CurrentLevel() const;
    // Whether a level may be locked at all.
    static bool IsLockingLevel(uint32_t level) { return level != 0 && level < kUserLevelCount; }

private:
    bool KeyOn(uint32_t level, uint32_t key, uint32_t channel) const;

    CMixerMemory* m_memory;
};
