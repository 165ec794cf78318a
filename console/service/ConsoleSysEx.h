// The console's System Exclusive messages: frame, number forms, 7-in-8 packing, checksum,
// console object numbers, and a builder and reader for every message of the link.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ConsoleSysEx {

// Frame bytes.
constexpr uint8_t kStart = 0xF0;
constexpr uint8_t kEnd = 0xF7;
constexpr uint8_t kMaker = 0x43; // the manufacturer id byte the console expects
constexpr uint8_t kFamily = 0x3E; // the console family byte
constexpr uint8_t kLink = 0x11; // opens the body of every message but the bulk dump

// Message types (high four bits of byte 2; the MIDI channel is in the low four).
constexpr uint8_t kTypeChange = 0x10;
constexpr uint8_t kTypeRequest = 0x30;
constexpr uint8_t kTypeBulkRequest = 0x20;
constexpr uint8_t kTypeBulkDump = 0x00;

// The byte after kLink that names what a change or request carries.
constexpr uint8_t kSelFunction = 0x00;
constexpr uint8_t kSelParameter = 0x01;
constexpr uint8_t kSelMeter = 0x21;
constexpr uint8_t kSelTimeCode = 0x2B;
constexpr uint8_t kSelKeepAlive = 0x7F;

// Broadcast channel of a received parameter change: one value per channel follows.
constexpr int kAllChannels = 126;

// The longest message either side builds or accepts, F0 and F7 included.
constexpr int kMaxMessage = 4095;
// Bytes of block data one bulk packet carries before packing; 508 full groups pack to 4064.
constexpr int kMaxPacketData = 3556;
constexpr int kMaxPackedPacket = 4064;
// In fast synchronisation a flag byte precedes a packet's data before packing.
constexpr int kMaxFastPayload = kMaxPacketData + 1;
constexpr int kNameLength = 8;

constexpr int kParameterChangeLength = 18;
constexpr int kParameterRequestLength = 13;
constexpr int kKeepAliveLength = 7;
constexpr int kBulkRequestLength = 9;
constexpr int kMeterRequestLength = 12;
constexpr int kTimeCodeSwitchLength = 8;

// ---- Number forms ----------------------------------------------------------------------

// 14-bit number, bits 13..7 first. Returns the position after what was written.
uint8_t* write14(uint8_t* p, int value);
int read14(const uint8_t* p);
// 32-bit value in five 7-bit groups, the most significant first.
uint8_t* writeGroup32(uint8_t* p, int32_t value);
int32_t readGroup32(const uint8_t* p);
// Eight characters, no terminator. Nothing is written for a missing name.
uint8_t* writeName(uint8_t* p, const char* name);
// F0 43 (type | channel) 3E.
uint8_t* writeFrameHead(uint8_t* p, uint8_t type, uint8_t channel);
// Element, parameter and channel as three 14-bit numbers.
uint8_t* writeAddress(uint8_t* p, int element, int parameter, int channel);
// Frame head, 11 00 and both names; nothing is written when either name is missing.
uint8_t* writeFunctionHead(
    uint8_t* p, uint8_t type, uint8_t channel, const char* first, const char* second);

// ---- Packing and checksum --------------------------------------------------------------

// 7-in-8 packing of bulk data. Returns the bytes produced; 0 for a missing buffer or a
// length below 1. out needs packedLength(length) bytes.
int pack7in8(const uint8_t* in, int length, uint8_t* out);
// The reverse; may work in place (out == in). Returns the bytes produced.
int unpack8to7(const uint8_t* in, int length, uint8_t* out);
constexpr int packedLength(int length)
{
    return length < 1 ? 0 : length + (length + 6) / 7;
}
// Sum of the bytes, negated, low seven bits.
uint8_t checksum(const uint8_t* p, int length);

// ---- Console object numbers ------------------------------------------------------------

struct TObjectPart {
    int part;
    int index;
};
TObjectPart consoleObjectToPart(int library, int object);
int partToConsoleObject(int library, int part, int channel);
// The channels of a channel pair message ("ChlPirCp"): the channel of a pair element offset by
// the element (the input pairs from 0, the mix pairs from 256, the matrix pairs from 512); -1
// for a pair element the console does not take. The reverse answers false for no pair.
int pairToConsoleObject(int pairElement, int channel);
bool consoleObjectToPair(int object, int* pairElement, int* channel);

// ---- Messages ----------------------------------------------------------------------------

// Every message kind of the link. The layout of each lives once, in the message table.
enum class Kind : uint8_t {
    Invalid,
    ParameterChange, // 1n 11 01 E E P P C C value(s)
    ParameterRequest, // 3n 11 01 E E P P C C
    KeepAlive, // 1n 11 7F
    Function, // 1n 11 00 name name arguments
    FunctionRequest, // 3n 11 00 name name arguments ("LibExist")
    MeterData, // 1n 11 21 group block first data
    MeterRequest, // 3n 11 21 group block 0 0 count
    TimeCodeData, // 1n 11 2B data
    TimeCodeSwitch, // 3n 11 2B on/off
    BulkRequest, // 2n 11 code I I
    BulkDump, // 0n L L 11 code I I K S data X
};

// Row of the message table: the frame type, the selector byte after 11 (-1: none, the body
// starts at 11 or, for the bulk dump, before it) and the fixed fields after it: 'N' a 14-bit
// number, 'V' a 7-bit group value, 'B' one byte, '*' data up to F7.
struct TMessageLayout {
    Kind kind;
    uint8_t type;
    int selector;
    const char* fields;
    const char* name;
};
const TMessageLayout* messageLayout(Kind kind);

// A received message that passed the frame checks: terminated by F7 at its end, no byte with
// the top bit set between, not longer than kMaxMessage, maker, channel and family right.
// msg points at the maker byte 43, length counts from there through F7. body points at the
// byte after the frame head (11, or the length of a bulk dump), bodyLength counts it
// through F7.
struct TMessage {
    Kind kind = Kind::Invalid;
    const uint8_t* msg = nullptr;
    int length = 0;
    const uint8_t* body = nullptr;
    int bodyLength = 0;
    // Bytes after the selector (or after 11 for a bulk request), F7 excluded.
    const uint8_t* payload = nullptr;
    int payloadLength = 0;
};

// Recognises one message. startStripped: data begins after its F0; otherwise its first
// byte is skipped whatever it is. A message on another channel, of an unknown kind or
// malformed gives Kind::Invalid.
TMessage recognise(const void* data, int length, bool startStripped, uint8_t channel);

// A parameter address and its values as carried by a parameter change or request.
struct TParameterMessage {
    int element = 0;
    int parameter = 0;
    int channel = 0;
    const uint8_t* values = nullptr; // first 5-byte value, null for a request
    int valueCount = 0; // whole values that follow the address
};
// Reads a ParameterChange or ParameterRequest; false for any other kind or a short body.
bool readParameter(const TMessage& m, TParameterMessage* out);
// The i-th value of a parameter change (0 <= i < valueCount).
int32_t parameterValue(const TParameterMessage& p, int i);

// Function messages: the arguments each name takes, in each direction.
enum class Direction : uint8_t { Out, In };
struct TFunctionLayout {
    const char* first;
    Direction direction;
    uint8_t type;
    const char* arguments; // 'N' 14-bit, 'V' 7-bit group, 'B' one byte
    const char* reply; // the first name of the awaited reply, null when none
};
const TFunctionLayout* functionLayout(const char* first, Direction direction, uint8_t type);

constexpr int kMaxArguments = 8;
struct TFunctionMessage {
    char first[kNameLength + 1] = {};
    char second[kNameLength + 1] = {};
    int32_t args[kMaxArguments] = {};
    int argCount = 0;
    const uint8_t* arguments = nullptr; // the raw argument bytes, through F7 excluded
    int argumentBytes = 0;
    bool known = false; // the names are in the function table and the arguments matched
};
// Reads a Function or FunctionRequest message. The two names are always read; the arguments
// are decoded when the function table knows the first name in that direction. False for a
// body too short for the two names or names with bytes outside printable ASCII.
bool readFunction(const TMessage& m, Direction direction, TFunctionMessage* out);

struct TBulkPacket {
    char code = 0;
    int index = 0;
    int packetCount = 0; // K + 1
    int packetNumber = 0; // S
    int dataLength = 0; // unpacked bytes written to data
};
// Reads a bulk dump packet: length field and checksum checked, data unpacked into data
// (capacity at least kMaxPacketData). False on any mismatch.
bool readBulkPacket(const TMessage& m, uint8_t* data, int capacity, TBulkPacket* out);
// The fast synchronisation form: the packet's data is preceded, before packing, by a flag byte,
// 1 when the rest is the fast-sync codec's encoding, 0 when it is the plain packet. The flag
// goes to encoded, the rest to data (dataLength counts it). False on any mismatch or another
// flag.
bool readFastBulkPacket(
    const TMessage& m, uint8_t* data, int capacity, TBulkPacket* out, bool* encoded);

struct TBulkRequest {
    char code = 0;
    int index = 0;
};
bool readBulkRequest(const TMessage& m, TBulkRequest* out);

struct TMeterRequest {
    int group = 0;
    int block = 0;
    int count = 0;
    bool stop = false;
};
bool readMeterRequest(const TMessage& m, TMeterRequest* out);

// ---- Builders ----------------------------------------------------------------------------
// Each writes one complete message (F0 .. F7) into out and returns its length; 0 when the
// capacity is too small or an argument cannot be carried.

int buildParameterChange(
    uint8_t* out, int capacity, uint8_t channel, int element, int parameter, int ch, int32_t value);
// The console's broadcast form: channel 126 and one value per channel.
int buildParameterBroadcast(uint8_t* out, int capacity, uint8_t channel, int element, int parameter,
    const int32_t* values, int count);
int buildParameterRequest(
    uint8_t* out, int capacity, uint8_t channel, int element, int parameter, int ch);
int buildKeepAlive(uint8_t* out, int capacity, uint8_t channel);
// A function message; the argument forms come from the function table for (first,
// direction, type). 0 for a name the table does not know or a wrong argument count.
int buildFunction(uint8_t* out, int capacity, uint8_t channel, Direction direction, uint8_t type,
    const char* first, const char* second, const int32_t* args, int argCount);
int buildBulkRequest(uint8_t* out, int capacity, uint8_t channel, char code, int index);
// One bulk packet: data (at most kMaxPacketData bytes) packed, with its checksum.
int buildBulkPacket(uint8_t* out, int capacity, uint8_t channel, char code, int index,
    int packetCount, int packetNumber, const uint8_t* data, int length);
// The fast synchronisation form: the flag byte (encoded: 1, plain: 0), then data (at most
// kMaxPacketData bytes), packed together.
int buildFastBulkPacket(uint8_t* out, int capacity, uint8_t channel, char code, int index,
    int packetCount, int packetNumber, bool encoded, const uint8_t* data, int length);
int buildMeterRequest(uint8_t* out, int capacity, uint8_t channel, int group, int block, int count);
int buildMeterStop(uint8_t* out, int capacity, uint8_t channel);
int buildMeterData(uint8_t* out, int capacity, uint8_t channel, int group, int block, int first,
    const uint8_t* data, int length);
int buildTimeCodeSwitch(uint8_t* out, int capacity, uint8_t channel, bool on);
int buildTimeCodeData(uint8_t* out, int capacity, uint8_t channel, const uint8_t* data, int length);

} // namespace ConsoleSysEx
