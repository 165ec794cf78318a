// The console's System Exclusive messages: number forms, packing, the message and function
// tables, the recogniser, the readers and the builders.
#include "ConsoleSysEx.h"

#include "mem_desc_names.h"

#include <cstring>

namespace ConsoleSysEx {

// ---- Number forms ----------------------------------------------------------------------

uint8_t* write14(uint8_t* p, int value)
{
    *p++ = uint8_t((value >> 7) & 0x7F);
    *p++ = uint8_t(value & 0x7F);
    // Like the other writers this returns the position behind the last byte, so calls can be
    // chained. 300 becomes 02 2C; bits above the fourteenth are dropped, so only 0 to 16383
    // survive the trip.
    return p;
}

int read14(const uint8_t* p)
{
    // The bytes are not masked, so both must be below 80 hex. recognise() ensures that for the
    // messages it accepts.
    return (int(p[0]) << 7) | int(p[1]);
}

uint8_t* writeGroup32(uint8_t* p, int32_t value)
{
    // Unsigned, so the top group of a negative number is filled with zeros and not with sign bits:
    // -1 goes out as 0F 7F 7F 7F 7F.
    const uint32_t v = uint32_t(value);
    *p++ = uint8_t((v >> 28) & 0x7F);
    *p++ = uint8_t((v >> 21) & 0x7F);
    *p++ = uint8_t((v >> 14) & 0x7F);
    *p++ = uint8_t((v >> 7) & 0x7F);
    *p++ = uint8_t(v & 0x7F);
    return p;
}

int32_t readGroup32(const uint8_t* p)
{
    // Unsigned arithmetic lets the surplus top bits fall away without signed overflow; 0F 7F 7F 7F
    // 7F comes back as -1.
    uint32_t v = 0;
    for (int i = 0; i < 5; ++i)
        v = (v << 7) | p[i]; // only the low four bits of the first byte survive the shifts
    return int32_t(v);
}

uint8_t* writeName(uint8_t* p, const char* name)
{
    // A null name writes nothing. Any other must have eight readable characters; a shorter one has
    // to be padded by the caller, as the length is not looked at.
    if (!name)
        return p;
    std::memcpy(p, name, kNameLength);
    return p + kNameLength;
}

// The channel shares a byte with the message type, so only its low four bits are used: 17 goes out
// as 1.
uint8_t* writeFrameHead(uint8_t* p, uint8_t type, uint8_t channel)
{
    *p++ = kStart;
    *p++ = kMaker;
    *p++ = uint8_t(type | (channel & 0x0F));
    *p++ = kFamily;
    return p;
}

uint8_t* writeAddress(uint8_t* p, int element, int parameter, int channel)
{
    // The innermost call writes first, which puts the address in the order element, parameter,
    // channel, six bytes in all.
    return write14(write14(write14(p, element), parameter), channel);
}

uint8_t* writeFunctionHead(
    uint8_t* p, uint8_t type, uint8_t channel, const char* first, const char* second)
{
    // Tested before the frame head is written, so a missing name leaves the buffer untouched and p
    // unchanged.
    if (!first || !second)
        return p;
    p = writeFrameHead(p, type, channel);
    *p++ = kLink;
    *p++ = kSelFunction;
    return writeName(writeName(p, first), second);
}

// ---- Packing and checksum --------------------------------------------------------------

int pack7in8(const uint8_t* in, int length, uint8_t* out)
{
    if (!in || !out || length < 1)
        return 0;
    int produced = 0;
    // Each group of up to seven bytes turns into one byte of collected high bits and the low seven
    // bits of each. FF 01 80 becomes 50 7F 01 00: the first byte's high bit goes to bit 6, the
    // third's to bit 4. out needs one extra byte per group begun, so 10 bytes take 12.
    for (int start = 0; start < length; start += 7) {
        const int k = length - start < 7 ? length - start : 7;
        uint8_t high = 0;
        for (int j = 0; j < k; ++j)
            high |= uint8_t((in[start + j] >> 7) << (6 - j));
        out[produced++] = high;
        for (int j = 0; j < k; ++j)
            out[produced++] = in[start + j] & 0x7F;
    }
    return produced;
}

int unpack8to7(const uint8_t* in, int length, uint8_t* out)
{
    if (!in || !out || length < 1)
        return 0;
    int produced = 0;
    for (int start = 0; start < length; start += 8) {
        // The last group may be short. A group of one byte has only its high bits and yields
        // nothing, so 9 packed bytes give 7.
        const int k = length - start < 8 ? length - start : 8;
        // Copied before the loop writes, because with out equal to in the first output byte lands
        // on in[0]. Shifting left by j + 1 brings the bit of byte j up to bit 7: 50 hex gives 80,
        // 00, 80 for the first three bytes.
        const uint8_t high = in[start];
        // Output never overtakes input: each group shrinks by its high-bit byte.
        for (int j = 0; j < k - 1; ++j)
            out[produced++] = uint8_t(((high << (j + 1)) & 0x80) | in[start + 1 + j]);
    }
    return produced;
}

uint8_t checksum(const uint8_t* p, int length)
{
    unsigned sum = 0;
    for (int i = 0; i < length; ++i)
        sum += p[i];
    // The result brings the sum of the bytes plus checksum to a multiple of 128. Bytes 11 and 05
    // hex add up to 22, so the checksum is 106, or 6A hex.
    return uint8_t((0u - sum) & 0x7F);
}

// ---- Console object numbers ------------------------------------------------------------

namespace {

// Maps the console objects first to last, both included, to channels 0 upwards of one part. Where
// first equals last the row stands for a single object that has no channels.
struct TObjectRow {
    int library;
    int part;
    int first;
    int last;
};

// Searched in this order.
constexpr TObjectRow kObjectTable[] = {
    { 0, 0, 512, 512 }, // the current scene
    { 5, 0, 0, 55 }, // input EQ: input channels
    { 6, 0, 256, 271 }, // output EQ: mix buses
    { 6, 1, 512, 519 }, // output EQ: matrices
    { 6, 2, 1024, 1027 }, // output EQ: stereo and mono outputs
    { 7, 0, 0, 55 }, // dynamics: input channels, first processor
    { 7, 2, 256, 271 }, // dynamics: mix buses
    { 7, 3, 512, 519 }, // dynamics: matrices
    { 7, 4, 1024, 1027 }, // dynamics: stereo and mono outputs
    { 7, 1, 1280, 1335 }, // dynamics: input channels, second processor
    { 8, 0, 0, 7 }, // GEQ units
    { 9, 0, 0, 3 }, // effect racks
};

} // namespace

TObjectPart consoleObjectToPart(int library, int object)
{
    for (const TObjectRow& row : kObjectTable) {
        // Library 7, object 1300 lies in 1280 to 1335 and gives part 1, channel 20.
        if (row.library == library && row.first <= object && object <= row.last)
            return { row.part, row.first == row.last ? 0 : object - row.first };
    }
    // An object outside the table's ranges is passed on as the part number with channel 0.
    return { object, 0 };
}

int partToConsoleObject(int library, int part, int channel)
{
    for (const TObjectRow& row : kObjectTable) {
        // The channel is added without a check against last, so the caller must keep it inside the
        // part. Library 6, part 1, channel 3 gives 515; library 0, part 0 gives 512 for any
        // channel.
        if (row.library == library && row.part == part)
            return row.first == row.last ? row.first : row.first + channel;
    }
    // For a library and part without a row the channel is itself the object number.
    return channel;
}

namespace {

// The pair elements a channel pair message names, by their first console object.
constexpr struct {
    int element;
    int first;
} kPairObjects[] = {
    { kInputPair, 0 },
    { kMixPair, 256 },
    { kMatrixPair, 512 },
};
// Equal to the distance between the first objects above, so the three ranges adjoin without
// overlapping. A larger span would let the first matching row claim objects of the next.
constexpr int kPairObjectSpan = 256;

} // namespace

int pairToConsoleObject(int pairElement, int channel)
{
    for (const auto& row : kPairObjects) {
        // Channel 4 of a mix pair gives 260. A channel outside 0 to 255 gives -1, as does an
        // element that is no pair element.
        if (row.element == pairElement)
            return channel >= 0 && channel < kPairObjectSpan ? row.first + channel : -1;
    }
    return -1;
}

bool consoleObjectToPair(int object, int* pairElement, int* channel)
{
    for (const auto& row : kPairObjects) {
        // Object 260 gives the mix pair and channel 4. Negative objects and those from 768 on
        // match no row, and then neither output is written. Both pointers must be valid, as they
        // are not tested.
        if (object >= row.first && object < row.first + kPairObjectSpan) {
            *pairElement = row.element;
            *channel = object - row.first;
            return true;
        }
    }
    return false;
}

// ---- Message table -----------------------------------------------------------------------

namespace {

// The field letters stand for the sizes that fixedBytes() counts, and a selector of -1 means that
// the message has no selector byte. recognise() reads this table and writeHead() builds from it,
// so a changed row alters both directions.
constexpr TMessageLayout kMessages[] = {
    { Kind::ParameterChange, kTypeChange, kSelParameter, "NNN*", "parameter change" },
    { Kind::ParameterRequest, kTypeRequest, kSelParameter, "NNN", "parameter request" },
    { Kind::KeepAlive, kTypeChange, kSelKeepAlive, "", "keep-alive" },
    { Kind::Function, kTypeChange, kSelFunction, "*", "function" },
    { Kind::FunctionRequest, kTypeRequest, kSelFunction, "*", "function request" },
    { Kind::MeterData, kTypeChange, kSelMeter, "BBB*", "meter data" },
    { Kind::MeterRequest, kTypeRequest, kSelMeter, "BBBBB", "meter request" },
    { Kind::TimeCodeData, kTypeChange, kSelTimeCode, "*", "time code data" },
    { Kind::TimeCodeSwitch, kTypeRequest, kSelTimeCode, "B", "time code on/off" },
    { Kind::BulkRequest, kTypeBulkRequest, -1, "BN", "bulk request" },
    { Kind::BulkDump, kTypeBulkDump, -1, "*", "bulk dump" },
};

// Fixed bytes a field list needs, and whether data up to F7 may follow.
int fixedBytes(const char* fields, bool* open)
{
    int n = 0;
    *open = false;
    // "NNN*" gives 6 with open set; "BN" gives exactly 3. A letter other than these four adds
    // nothing, so a new one must be added here and in writeFields() and readFields() together.
    for (const char* f = fields; *f; ++f) {
        switch (*f) {
        case 'N':
            n += 2;
            break;
        case 'V':
            n += 5;
            break;
        case 'B':
            n += 1;
            break;
        case '*':
            *open = true;
            break;
        }
    }
    return n;
}

// Function messages as the link carries them.
constexpr TFunctionLayout kFunctions[] = {
    // Editor to console.
    { "LibStr__", Direction::Out, kTypeChange, "NN", "RLibStr_" },
    { "LibRcl__", Direction::Out, kTypeChange, "NN", nullptr },
    { "LibCpy__", Direction::Out, kTypeChange, "NNN", nullptr },
    { "LibPst__", Direction::Out, kTypeChange, "NNN", nullptr },
    { "LibClr__", Direction::Out, kTypeChange, "NNN", "RLibClr_" },
    { "LibCut__", Direction::Out, kTypeChange, "NNN", nullptr },
    { "LibIns__", Direction::Out, kTypeChange, "NNN", nullptr },
    { "LibMov__", Direction::Out, kTypeChange, "NNN", nullptr },
    { "LibEdtUd", Direction::Out, kTypeChange, "NNN", nullptr },
    { "LibStrUd", Direction::Out, kTypeChange, "NN", nullptr },
    { "LibRclUd", Direction::Out, kTypeChange, "NN", nullptr },
    // Answered only for the protection attribute (kBackupLibraryAttribute parameter 0).
    { "LibAtrbt", Direction::Out, kTypeChange, "NNNNV", "RLibAtrb" },
    { "ChlPirCp", Direction::Out, kTypeChange, "NN", nullptr },
    { "LibExist", Direction::Out, kTypeRequest, "N", "LibExist" },
    // Console to editor.
    { "LibStr__", Direction::In, kTypeChange, "NN", nullptr },
    { "LibRcl__", Direction::In, kTypeChange, "NN", nullptr },
    { "LibUnStr", Direction::In, kTypeChange, "NN", nullptr },
    { "LibUnRcl", Direction::In, kTypeChange, "NN", nullptr },
    { "LibStrUd", Direction::In, kTypeChange, "NN", nullptr },
    { "LibRclUd", Direction::In, kTypeChange, "N", nullptr },
    { "LibCpy__", Direction::In, kTypeChange, "N", nullptr },
    { "LibClr__", Direction::In, kTypeChange, "N", nullptr },
    { "LibCut__", Direction::In, kTypeChange, "N", nullptr },
    { "LibPst__", Direction::In, kTypeChange, "NNN", nullptr },
    { "LibIns__", Direction::In, kTypeChange, "NNN", nullptr },
    { "LibMov__", Direction::In, kTypeChange, "", nullptr },
    { "LibEdtUd", Direction::In, kTypeChange, "N", nullptr },
    { "LibAtrbt", Direction::In, kTypeChange, "NNNNV", nullptr },
    { "ColUnStr", Direction::In, kTypeChange, "N", nullptr },
    { "WindCtrl", Direction::In, kTypeChange, "N", nullptr },
    { "ChCPMvCl", Direction::In, kTypeChange, "NNNN", nullptr },
    // Replies, console to editor.
    { "RLibStr_", Direction::In, kTypeChange, "NNV", nullptr },
    { "RLibClr_", Direction::In, kTypeChange, "NNNV", nullptr },
    { "RLibAtrb", Direction::In, kTypeChange, "V", nullptr },
    { "LibExist", Direction::In, kTypeChange, "BNNN", nullptr },
    { "RBulkPkt", Direction::In, kTypeChange, "NBB", nullptr },
    { "RBulkRcv", Direction::In, kTypeChange, "NV", nullptr },
};

bool isDataByte(uint8_t b)
{
    // In MIDI a set high bit marks a status byte, so nothing between the start and F7 may have it.
    return b < 0x80;
}

bool isNameByte(uint8_t b)
{
    // Printable ASCII, from the space up to 7E.
    return b >= 0x20 && b < 0x7F;
}

// Writes a field list's values; false when a value cannot be carried.
uint8_t* writeFields(uint8_t* p, const char* fields, const int32_t* args)
{
    // One argument goes with each letter, so args must hold as many values as the list has
    // letters. Values are cut to their field and not refused: 16384 in an N field goes out as 00
    // 00.
    for (const char* f = fields; *f; ++f, ++args) {
        switch (*f) {
        case 'N':
            p = write14(p, *args);
            break;
        case 'V':
            p = writeGroup32(p, *args);
            break;
        case 'B':
            *p++ = uint8_t(*args & 0x7F);
            break;
        }
    }
    return p;
}

// Reads a field list's values from p; the caller has checked the length.
void readFields(const uint8_t* p, const char* fields, int32_t* args)
{
    // args needs one slot per letter. The byte steps must agree with fixedBytes(), since the
    // length was checked with its count.
    for (const char* f = fields; *f; ++f, ++args) {
        switch (*f) {
        case 'N':
            *args = read14(p);
            p += 2;
            break;
        case 'V':
            *args = readGroup32(p);
            p += 5;
            break;
        case 'B':
            *args = *p++;
            break;
        }
    }
}

} // namespace

const TMessageLayout* messageLayout(Kind kind)
{
    for (const TMessageLayout& row : kMessages) {
        if (row.kind == kind)
            return &row;
    }
    // writeHead() uses the result without a null test, so a kind built through it must have a row
    // in the table.
    return nullptr;
}

const TFunctionLayout* functionLayout(const char* first, Direction direction, uint8_t type)
{
    if (!first)
        return nullptr;
    // The name alone does not identify a row: "LibClr__" has three numbers on its way out and one
    // on its way in, and "LibExist" is a request outwards but a change inwards. Eight bytes are
    // compared, so first needs no terminator.
    for (const TFunctionLayout& row : kFunctions) {
        if (row.direction == direction && row.type == type
            && std::memcmp(row.first, first, kNameLength) == 0)
            return &row;
    }
    return nullptr;
}

// ---- Recogniser ----------------------------------------------------------------------------

TMessage recognise(const void* data, int length, bool startStripped, uint8_t channel)
{
    // Each refusal below returns this message as constructed. An accepted one points into data and
    // copies nothing, so data must outlive it.
    TMessage m;
    if (!data || length < 1)
        return m;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // From here on p points at the maker byte in both cases, and the offsets below count from
    // there.
    if (!startStripped) {
        ++p;
        --length;
    }
    // Shortest message: 43 tn 3E 11 xx F7 less one (the bulk request has no selector).
    if (length < 5 || length + 1 > kMaxMessage || p[length - 1] != kEnd)
        return m;
    // The last byte is left out because it is the F7 just checked. The reading functions rely on
    // this loop when they join seven-bit bytes without masking them.
    for (int i = 0; i < length - 1; ++i) {
        if (!isDataByte(p[i]))
            return m;
    }
    if (p[0] != kMaker || p[2] != kFamily || (p[1] & 0x0F) != (channel & 0x0F))
        return m;
    const uint8_t type = p[1] & 0xF0;
    // A bulk dump has its length bytes where the other types have 11. Its 11 is checked later, in
    // readPacket().
    const bool bulkDump = type == kTypeBulkDump;
    if (!bulkDump && p[3] != kLink)
        return m;

    for (const TMessageLayout& row : kMessages) {
        if (row.type != type)
            continue;
        // Where the fields start: after the selector, after 11 (bulk request), or right
        // after the frame head (bulk dump, whose length comes before 11).
        int start = bulkDump ? 3 : 4;
        if (row.selector >= 0) {
            if (p[4] != row.selector)
                continue;
            start = 5;
        }
        bool open = false;
        const int need = fixedBytes(row.fields, &open);
        // The F7 is not counted. A parameter change with one value has 17 bytes from the maker
        // byte on, so its payload is 17 - 1 - 5 = 11: six for the address and five for the value.
        const int payload = length - 1 - start;
        // A message of the right type and selector but the wrong size is refused at once; later
        // rows are not tried.
        if (payload < need || (!open && payload != need))
            return m;
        m.kind = row.kind;
        m.msg = p;
        m.length = length;
        // body begins at the selector, or at the length bytes of a bulk dump, while payload begins
        // after the selector. bodyLength includes the F7 and payloadLength does not, which matters
        // when the two are compared.
        m.body = p + (bulkDump ? 3 : 4);
        m.bodyLength = length - (bulkDump ? 3 : 4);
        m.payload = p + start;
        m.payloadLength = payload;
        return m;
    }
    return m;
}

// ---- Readers -------------------------------------------------------------------------------

bool readParameter(const TMessage& m, TParameterMessage* out)
{
    if (!out || (m.kind != Kind::ParameterChange && m.kind != Kind::ParameterRequest)
        || m.payloadLength < 6)
        return false;
    out->element = read14(m.payload);
    out->parameter = read14(m.payload + 2);
    out->channel = read14(m.payload + 4);
    // A request carries an address only. The null values mean that parameterValue() must not be
    // called for it.
    if (m.kind == Kind::ParameterRequest) {
        out->values = nullptr;
        out->valueCount = 0;
        return true;
    }
    out->values = m.payload + 6;
    out->valueCount = (m.payloadLength - 6) / 5;
    // The values must fill the rest exactly: a payload of 16 bytes holds two, while 6 (no value)
    // and 13 (two bytes left over) are refused.
    return out->valueCount > 0 && (m.payloadLength - 6) % 5 == 0;
}

int32_t parameterValue(const TParameterMessage& p, int i)
{
    // The index is not checked; the caller keeps it from 0 to valueCount - 1. The message's bytes
    // are read here, so they must still exist.
    return readGroup32(p.values + 5 * i);
}

bool readFunction(const TMessage& m, Direction direction, TFunctionMessage* out)
{
    if (!out || (m.kind != Kind::Function && m.kind != Kind::FunctionRequest)
        || m.payloadLength < 2 * kNameLength)
        return false;
    // Both names have to be printable before any lookup, so a message with other bytes there is
    // refused and not reported as unknown.
    for (int i = 0; i < 2 * kNameLength; ++i) {
        if (!isNameByte(m.payload[i]))
            return false;
    }
    *out = TFunctionMessage();
    std::memcpy(out->first, m.payload, kNameLength);
    std::memcpy(out->second, m.payload + kNameLength, kNameLength);
    out->arguments = m.payload + 2 * kNameLength;
    out->argumentBytes = m.payloadLength - 2 * kNameLength;
    const uint8_t type = m.kind == Kind::Function ? kTypeChange : kTypeRequest;
    const TFunctionLayout* layout = functionLayout(out->first, direction, type);
    // A function without a row still succeeds, with known left as TFunctionMessage sets it. The
    // caller has the names and raw argument bytes, and must look at known before using args.
    if (!layout)
        return true;
    bool open = false;
    const int need = fixedBytes(layout->arguments, &open);
    // Too few bytes are handled like an unknown function. Surplus bytes are accepted; they appear
    // in argumentBytes but not in args.
    if (out->argumentBytes < need)
        return true;
    // Counts values, not bytes: "NNV" gives 3 from nine bytes.
    out->argCount = int(std::strlen(layout->arguments));
    readFields(out->arguments, layout->arguments, out->args);
    out->known = true;
    return true;
}

namespace {

// A bulk packet whose unpacked payload may reach maxPayload bytes.
bool readPacket(const TMessage& m, int maxPayload, uint8_t* data, int capacity, TBulkPacket* out)
{
    // body: L L 11 code I I K S data X F7
    if (!out || !data || m.kind != Kind::BulkDump || m.bodyLength < 10)
        return false;
    const uint8_t* b = m.body;
    const int covered = read14(b); // from 11 through the last data byte
    // The four bytes outside the covered range are the two length bytes, the checksum and F7. A
    // packet without data covers 6 and has a body of 10. This test must come before the checksum,
    // because it proves that b[2 + covered] lies inside the message.
    if (covered < 6 || covered + 4 != m.bodyLength || b[2] != kLink)
        return false;
    if (checksum(b + 2, covered) != b[2 + covered])
        return false;
    const int packed = covered - 6;
    // The subtraction gives the unpacked size: 8 packed bytes make 7 and 9 make 7 as well. It is
    // compared with capacity before unpacking, since unpack8to7() has no limit of its own.
    if (packed > packedLength(maxPayload) || capacity < packed - (packed + 7) / 8)
        return false;
    out->code = char(b[3]);
    out->index = read14(b + 4);
    // The count travels less one, so 0 means a single packet. Packet numbers start at 0 and must
    // stay below the count.
    out->packetCount = b[6] + 1;
    out->packetNumber = b[7];
    if (out->packetNumber >= out->packetCount)
        return false;
    out->dataLength = packed > 0 ? unpack8to7(b + 8, packed, data) : 0;
    return true;
}

} // namespace

bool readBulkPacket(const TMessage& m, uint8_t* data, int capacity, TBulkPacket* out)
{
    return readPacket(m, kMaxPacketData, data, capacity, out);
}

bool readFastBulkPacket(
    const TMessage& m, uint8_t* data, int capacity, TBulkPacket* out, bool* encoded)
{
    // Unpacked here first because the payload opens with a flag byte that must not reach the
    // caller's data.
    uint8_t payload[kMaxFastPayload];
    // The order matters: readPacket() also refuses a null out and fills payload and dataLength,
    // which the tests after it read. An empty payload has no flag and is refused, as is a flag
    // other than 0 or 1. capacity is compared with the length less the flag.
    if (!encoded || !data || !readPacket(m, kMaxFastPayload, payload, sizeof payload, out)
        || out->dataLength < 1 || payload[0] > 1 || out->dataLength - 1 > capacity)
        return false;
    *encoded = payload[0] == 1;
    out->dataLength -= 1;
    std::memcpy(data, payload + 1, size_t(out->dataLength));
    return true;
}

bool readBulkRequest(const TMessage& m, TBulkRequest* out)
{
    if (!out || m.kind != Kind::BulkRequest)
        return false;
    // No length test is needed, as recognise() accepts this kind only with exactly three payload
    // bytes.
    out->code = char(m.payload[0]);
    out->index = read14(m.payload + 1);
    return true;
}

bool readMeterRequest(const TMessage& m, TMeterRequest* out)
{
    if (!out || m.kind != Kind::MeterRequest)
        return false;
    const uint8_t* p = m.payload;
    out->stop = p[0] == 0x7F;
    out->group = p[0];
    out->block = p[1];
    // The fourth byte is not used. buildMeterRequest() sends 0 as the third, so for its messages
    // the count is the fifth byte alone.
    out->count = (int(p[2]) << 8) | p[4];
    // A stop message has no block or count, so both are cleared; group keeps the 7F.
    if (out->stop)
        out->block = out->count = 0;
    return true;
}

// ---- Builders -------------------------------------------------------------------------------

namespace {

// Frame head, 11 and the selector of the kind; the caller writes the rest and the F7.
uint8_t* writeHead(uint8_t* p, Kind kind, uint8_t channel)
{
    const TMessageLayout* layout = messageLayout(kind);
    p = writeFrameHead(p, layout->type, channel);
    *p++ = kLink;
    if (layout->selector >= 0)
        *p++ = uint8_t(layout->selector);
    return p;
}

int finish(uint8_t* out, uint8_t* p)
{
    *p++ = kEnd;
    // The full length including F7, so it is above 0. That leaves 0 free as the builders' sign of
    // failure.
    return int(p - out);
}

bool fits(uint8_t* out, int capacity, int needed)
{
    // Asked before the first byte is written, since the writers check no bounds. A builder that
    // returns 0 has left the buffer as it was.
    return out && needed <= capacity && needed <= kMaxMessage;
}

} // namespace

int buildParameterChange(
    uint8_t* out, int capacity, uint8_t channel, int element, int parameter, int ch, int32_t value)
{
    if (!fits(out, capacity, kParameterChangeLength))
        return 0;
    uint8_t* p = writeHead(out, Kind::ParameterChange, channel);
    p = writeAddress(p, element, parameter & 0xFF, ch); // the low eight bits travel
    p = writeGroup32(p, value);
    return finish(out, p);
}

int buildParameterBroadcast(uint8_t* out, int capacity, uint8_t channel, int element, int parameter,
    const int32_t* values, int count)
{
    // The 13 is six bytes of head, six of address and the F7, so three values need 28 bytes.
    if (!values || count < 1 || !fits(out, capacity, 13 + 5 * count))
        return 0;
    uint8_t* p = writeHead(out, Kind::ParameterChange, channel);
    p = writeAddress(p, element, parameter & 0xFF, kAllChannels);
    for (int i = 0; i < count; ++i)
        p = writeGroup32(p, values[i]);
    return finish(out, p);
}

int buildParameterRequest(
    uint8_t* out, int capacity, uint8_t channel, int element, int parameter, int ch)
{
    if (!fits(out, capacity, kParameterRequestLength))
        return 0;
    uint8_t* p = writeHead(out, Kind::ParameterRequest, channel);
    p = writeAddress(p, element, parameter & 0xFF, ch);
    return finish(out, p);
}

int buildKeepAlive(uint8_t* out, int capacity, uint8_t channel)
{
    if (!fits(out, capacity, kKeepAliveLength))
        return 0;
    // The message has no fields, so the F7 follows the selector directly.
    return finish(out, writeHead(out, Kind::KeepAlive, channel));
}

int buildFunction(uint8_t* out, int capacity, uint8_t channel, Direction direction, uint8_t type,
    const char* first, const char* second, const int32_t* args, int argCount)
{
    const TFunctionLayout* layout = functionLayout(first, direction, type);
    // The argument count must equal the number of letters in the row, as writeFields() takes one
    // value for each. A function missing from the table for this direction and type cannot be
    // built.
    if (!layout || !second || int(std::strlen(layout->arguments)) != argCount
        || (argCount > 0 && !args))
        return 0;
    bool open = false;
    // Six bytes of head, two names, the arguments and F7: an outgoing "LibStr__" with two numbers
    // takes 6 + 16 + 4 + 1 = 27.
    const int length = 6 + 2 * kNameLength + fixedBytes(layout->arguments, &open) + 1;
    if (!fits(out, capacity, length))
        return 0;
    uint8_t* p = writeFunctionHead(out, type, channel, first, second);
    p = writeFields(p, layout->arguments, args);
    return finish(out, p);
}

int buildBulkRequest(uint8_t* out, int capacity, uint8_t channel, char code, int index)
{
    // The code is sent unmasked, so one with the high bit set is refused here; the index is cut to
    // fourteen bits.
    if (!fits(out, capacity, kBulkRequestLength) || !isDataByte(uint8_t(code)))
        return 0;
    uint8_t* p = writeHead(out, Kind::BulkRequest, channel);
    *p++ = uint8_t(code);
    p = write14(p, index);
    return finish(out, p);
}

namespace {

// A bulk packet of a payload of up to maxPayload bytes, packed: the flag byte (when flag is 0
// or 1) and the data.
int buildPacket(uint8_t* out, int capacity, uint8_t channel, char code, int index, int packetCount,
    int packetNumber, int flag, const uint8_t* data, int length, int maxData)
{
    // A length of 0 is allowed, even with null data. The count goes out less one and the packet
    // number as it is, each in one data byte, which these limits keep below 80 hex.
    if (length < 0 || length > maxData || (length > 0 && !data) || packetCount < 1
        || packetCount > 127 || packetNumber < 0 || packetNumber >= packetCount
        || !isDataByte(uint8_t(code)))
        return 0;
    uint8_t payload[kMaxFastPayload];
    const uint8_t* from = data;
    int size = length;
    // With a flag the data is copied behind it first, because both are packed as one run of bytes.
    // payload must therefore have room for maxData + 1. A flag of -1 packs the caller's data
    // directly.
    if (flag >= 0) {
        payload[0] = uint8_t(flag);
        if (length > 0)
            std::memcpy(payload + 1, data, size_t(length));
        from = payload;
        size = length + 1;
    }
    const int packed = packedLength(size);
    // The six extra bytes are 11, the code, two of index, the packet count and the packet number.
    // For 14 data bytes without a flag, packed is 16, covered 22 and the whole message 30.
    const int covered = packed + 6;
    if (!fits(out, capacity, 4 + 2 + covered + 2))
        return 0;
    uint8_t* p = writeFrameHead(out, kTypeBulkDump, channel);
    p = write14(p, covered);
    // The checksum starts at the 11, after the length bytes, just as readPacket() checks it.
    uint8_t* sumFrom = p;
    *p++ = kLink;
    *p++ = uint8_t(code);
    p = write14(p, index);
    *p++ = uint8_t(packetCount - 1);
    *p++ = uint8_t(packetNumber);
    // For an empty payload pack7in8() returns 0 and the checksum follows the packet number.
    p += pack7in8(from, size, p);
    *p = checksum(sumFrom, covered);
    return finish(out, p + 1);
}

} // namespace

int buildBulkPacket(uint8_t* out, int capacity, uint8_t channel, char code, int index,
    int packetCount, int packetNumber, const uint8_t* data, int length)
{
    return buildPacket(out, capacity, channel, code, index, packetCount, packetNumber, -1, data,
        length, kMaxPacketData);
}

int buildFastBulkPacket(uint8_t* out, int capacity, uint8_t channel, char code, int index,
    int packetCount, int packetNumber, bool encoded, const uint8_t* data, int length)
{
    // The limit applies to the data without its flag byte, so a fast packet may carry as much data
    // as a plain one.
    return buildPacket(out, capacity, channel, code, index, packetCount, packetNumber,
        encoded ? 1 : 0, data, length, kMaxPacketData);
}

int buildMeterRequest(uint8_t* out, int capacity, uint8_t channel, int group, int block, int count)
{
    if (!fits(out, capacity, kMeterRequestLength) || group < 0 || group > 16
        || !isDataByte(uint8_t(block)) || block < 0 || count < 0 || count > 0x7F)
        return 0;
    // The count has only the last byte to travel in, hence its limit of 127 above.
    const int32_t args[] = { group, block, 0, 0, count };
    return finish(out, writeFields(writeHead(out, Kind::MeterRequest, channel), "BBBBB", args));
}

int buildMeterStop(uint8_t* out, int capacity, uint8_t channel)
{
    if (!fits(out, capacity, kMeterRequestLength))
        return 0;
    // 7F as the first byte is what readMeterRequest() takes as the stop; buildMeterRequest()
    // cannot produce it, because it refuses groups above 16.
    const int32_t args[] = { 0x7F, 0, 0, 0, 0 };
    return finish(out, writeFields(writeHead(out, Kind::MeterRequest, channel), "BBBBB", args));
}

int buildMeterData(uint8_t* out, int capacity, uint8_t channel, int group, int block, int first,
    const uint8_t* data, int length)
{
    // The 10 is six bytes of head, three fields and the F7, so 32 meter bytes need 42.
    if (length < 0 || (length > 0 && !data) || !fits(out, capacity, 10 + length))
        return 0;
    const int32_t args[] = { group, block, first };
    uint8_t* p = writeFields(writeHead(out, Kind::MeterData, channel), "BBB", args);
    // Masked so that no meter byte can pass for F7 or another status byte; a value of 80 hex or
    // more loses its top bit.
    for (int i = 0; i < length; ++i)
        *p++ = data[i] & 0x7F;
    return finish(out, p);
}

int buildTimeCodeSwitch(uint8_t* out, int capacity, uint8_t channel, bool on)
{
    if (!fits(out, capacity, kTimeCodeSwitchLength))
        return 0;
    // One byte follows the selector: 00 switches on, 7F off.
    uint8_t* p = writeHead(out, Kind::TimeCodeSwitch, channel);
    *p++ = on ? 0x00 : 0x7F;
    return finish(out, p);
}

int buildTimeCodeData(uint8_t* out, int capacity, uint8_t channel, const uint8_t* data, int length)
{
    // Six bytes of head and the F7 surround the data. A length of 0 is accepted and gives a
    // message of 7 bytes.
    if (length < 0 || (length > 0 && !data) || !fits(out, capacity, 7 + length))
        return 0;
    uint8_t* p = writeHead(out, Kind::TimeCodeData, channel);
    for (int i = 0; i < length; ++i)
        *p++ = data[i] & 0x7F;
    return finish(out, p);
}

} // namespace ConsoleSysEx
