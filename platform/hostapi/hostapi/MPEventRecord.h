// The host's 64-byte MIDI event record, in which events arrive from and go to the host.
#pragma once

#include "win/wintypes.h"

#include <cstddef>

// Laid out for 4-byte pointers; packed to 4 here, every non-pointer field keeps its offset, the
// data pointer takes 8 bytes from offset 44 and the trailing reserved area shrinks to 12 bytes.
#pragma pack(push, 4)
struct MPEventRecord {
    uint16_t type; // 0 in a MIDI byte message
    uint16_t flags; // any of bits 0-5: the receiver owns the data block (CoTaskMemFree)
    uint32_t reserved4;
    uint32_t reserved8;
    uint32_t port; // port number as in the host's port list
    uint32_t reserved16;
    uint32_t reserved20;
    uint64_t number; // running message number
    uint32_t one; // 1 in an outgoing record
    uint32_t reserved36;
    uint32_t length; // bytes at data
    const uint8_t* data; // a SysEx travels without its leading F0
    uint8_t reserved[12];
};
#pragma pack(pop)

static_assert(sizeof(MPEventRecord) == 64, "MPEventRecord must be 64 bytes");
static_assert(offsetof(MPEventRecord, flags) == 2);
static_assert(offsetof(MPEventRecord, port) == 12);
static_assert(offsetof(MPEventRecord, number) == 24);
static_assert(offsetof(MPEventRecord, one) == 32);
static_assert(offsetof(MPEventRecord, length) == 40);
static_assert(offsetof(MPEventRecord, data) == 44);

// The kind of a record is its first four bytes read as one number; this one is MIDI bytes.
inline constexpr uint32_t kMPEventKindMIDI = 0x10000;
// Bits 0-5 of the flags: the data block belongs to the receiver.
inline constexpr uint16_t kMPEventOwnedPayload = 0x3F;
// The kind mask the component passes to the host's event queue.
inline constexpr unsigned kMPEventKindMask = 0x3F0FFF;

inline uint32_t MPEventKind(const MPEventRecord& record)
{
    return uint32_t(record.type) | (uint32_t(record.flags) << 16);
}

// The host's context record given to IMPEventFilter::ProcessEvents: events are taken only while
// bit 0x40 of the byte at offset 24 is set.
inline constexpr std::size_t kMPContextFlagsOffset = 24;
inline constexpr uint8_t kMPContextTakeEvents = 0x40;
