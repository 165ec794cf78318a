// Basic vocabulary of the console memory engine: result codes, value kinds, memory areas and
// allocation categories, change classes, the procedure record and the memory event record.
#pragma once

#include <cstdint>

class CElement;
class CMixerMemory;
class CLibraryBase;
class CCollectionBase;

// Engine result codes: 16-bit, 0 success, negative failure. The console service shows them
// with its status texts.
typedef int16_t MemResult;
enum : int16_t {
    kMemOK = 0,
    kMemOutOfRange = -1, // "Parameter out of range error."
    kMemChecksum = -2, // "Checksum error." (also: no data)
    kMemNotAvailable = -3, // "Not available error."
    kMemSameParameter = -4, // "Same parameter error."
    kMemReadOnly = -5, // "Read only error."
    kMemDataSize = -6, // "Data size error."
    kMemDifferentKind = -7, // "Different kind error."
    kMemCancel = -8, // "Cancel error."
    kMemVersion = -9, // "Version error."
    kMemEditFlag = -10, // "Edit flag error."
    kMemProtected = -11, // "Protected error."
    kMemEffectNotAvailable = -12, // "Effect not available error."
    kMemEffectDisappeared = -14, // "Effect disappeared error."
    kMemNotEnoughMemory = -15, // "Not enough memory error."
    kMemNotEnoughBuffer = -16, // "Not enough buffer error."
    kMemFormat = -17, // "Farmat error."
    kMemParameterLocked = -18, // "Parameter locked error."
    kMemProcessedByException = -19, // "Processed by exception error."
    kMemReplacedSameTime = -20, // "Replaced same time error."
    kMemEventOverflow = -21, // "Event number overflow error."
    kMemRedirect = -22, // "Redirect to another CPU error."
    kMemUserLevelRefused = -23, // refused by the user-level permission check
    kMemClipboardSlot
    = -993, // channel functions: clipboard slot empty, of another kind or too small
    kMemChannelArguments = -995, // channel functions: bad kind or bad arguments
    kMemChannelRange = -997, // channel functions: channel out of range
};

// Value kinds (range byte 12): the low seven bits are the byte size of one value, bit 7 marks
// a signed kind; kBit packs eight channels to a byte.
enum : uint8_t {
    kBit = 0x00,
    kUInt8 = 0x01,
    kUInt16 = 0x02,
    kUInt32 = 0x04,
    kInt8 = 0x81,
    kInt16 = 0x82,
    kInt32 = 0x84,
};

// Memory areas (element record word 0 & 0xF8000000), which are also the allocation categories
// of the elements' values, and the other allocation categories of the mixer memory's pools.
enum : uint32_t {
    kAreaMask = 0xF8000000u,
    kAreaScene = 0x00000000u,
    kAreaSetup = 0x40000000u,
    kAreaBackup = 0x50000000u,
    kAreaVoid = 0xF8000000u,

    kCategoryScene = 0x00000000u,
    kCategorySetup = 0x40000000u,
    kCategoryBackup = 0x50000000u,
    kCategoryLibraryWork = 0x60000000u,
    kCategorySceneLibrary = 0x80000000u,
    kCategoryLibrary = 0x90000000u,
    kCategoryBufferTables = 0xA0000000u,
    kCategoryElementArray = 0xD0000000u,
    kCategoryLibraryArray = 0xE0000000u,
    kCategoryCollectionArray = 0xF0000000u,
    kCategoryExtraBuffers = 0x08000000u,
    kCategoryChangeMarks = 0x18000000u,
};

// Allocation units of CMixerMemory::Allocate.
enum : uint32_t { kUnitByte = 0, kUnit16 = 1, kUnit32 = 2 };

// Change classes: bit k of a mask is change class k (0 to 10).
enum : uint32_t {
    kChangeClassCount = 11,
    kMaskAllClasses = 2047, // every class
    kMaskObservers = 2, // class 1: a change for the observers
    kMaskConsole = 16, // class 4: a change to send to the console
    // Every class but 4: incoming changes, file loads, rule procedures.
    kMaskNotConsole = kMaskAllClasses & ~kMaskConsole,
    kMaskInitialMarks = 0xB, // classes 0, 1 and 3, marked on every parameter by Init
    kMaskSendEntry = 2048, // added to a library write from a window: send the entry
};

// The procedure record: built on the caller's stack and handed to check, range, validate and
// related procedures, which may rewrite the element and value words.
struct TProcRecord {
    uint32_t element;
    uint32_t channel;
    uint32_t parameter;
    int32_t value;
};

// Number of memory event lists (events 0 to 56).
constexpr uint32_t kMemEventCount = 57;

// A memory event record: the event number, the mixer memory, up to six data words and the
// notification mask, which the callback list writes before it calls the callbacks.
struct TMemEventRecord {
    uint32_t event;
    CMixerMemory* memory;
    uint32_t data[6];
    uint32_t mask;
};

// A memory event callback and its registration: called for events whose notification mask
// shares a bit with the class mask.
typedef void (*MemAPICallback)(TMemEventRecord* record);
struct MemAPICallbackRec {
    uint32_t classMask;
    MemAPICallback function;
};

// The index of the current memory client; null means client 0.
typedef uint32_t (*TCurrentClientFunction)(const CMixerMemory* memory);

// Programming errors of the engine: the handler receives the engine source file, the line and
// the failed condition. The default handler prints them and aborts; a handler that returns lets
// the engine go on with its documented fallback.
typedef void (*TMemAssertHandler)(const char* sourceFile, int line, const char* condition);
TMemAssertHandler SetMemAssertHandler(TMemAssertHandler handler);
void MemAssertFailed(const char* sourceFile, int line, const char* condition);

#define MEM_ASSERT(sourceFile, condition)                                                          \
    do {                                                                                           \
        if (!(condition))                                                                          \
            MemAssertFailed(sourceFile, __LINE__, #condition);                                     \
    } while (0)
