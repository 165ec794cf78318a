// The SysEx codec against frames worked out by hand: number forms, packing, checksum, object
// numbers, every builder, the recogniser and its refusals.
#include "ConsoleSysEx.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace ConsoleSysEx;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes into a vector, so two buffers can be compared by length and content in one
// EXPECT_EQ. The pointer must cover n readable bytes.
Bytes bytesOf(const uint8_t* p, int n)
{
    return Bytes(p, p + n);
}

// "LibStr__" and friends as bytes.
Bytes name(const char* s)
{
    // Takes exactly eight characters and leaves the terminator out, because names in a frame have
    // a fixed width. A literal shorter than eight would be read past its end, so short names are
    // padded with underscores.
    return Bytes(s, s + 8);
}

// Joins the pieces in the order given, which lets a frame be written as header, names and
// arguments side by side.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& b : parts)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Recognises a whole frame with its F0 still in front; the false is the flag that says the F0 has
// already been stripped.
TMessage recogniseBytes(const Bytes& b, uint8_t channel = 0)
{
    return recognise(b.data(), int(b.size()), false, channel);
}

} // namespace

// A 32-bit value travels as five bytes: the top four bits first, then four groups of seven. For
// 0x12345678 that is 0x1, then 0x11, 0x51, 0x2C and 0x78. Negative values go as their two's
// complement bits, so -1 starts with 0x0F and not 0x7F.
TEST(ConsoleSysExNumbers, GroupValuesCarryAll32Bits)
{
    struct Case {
        int32_t value;
        Bytes bytes;
    } cases[] = {
        { 5, { 0x00, 0x00, 0x00, 0x00, 0x05 } },
        { -1, { 0x0F, 0x7F, 0x7F, 0x7F, 0x7F } },
        { 100, { 0x00, 0x00, 0x00, 0x00, 0x64 } },
        { int32_t(0x80000000), { 0x08, 0x00, 0x00, 0x00, 0x00 } },
        { 0x12345678, { 0x01, 0x11, 0x51, 0x2C, 0x78 } },
    };
    for (const Case& c : cases) {
        uint8_t buf[5];
        // The writer returns the position just past its five bytes, so calls can be chained along
        // a buffer.
        EXPECT_EQ(writeGroup32(buf, c.value), buf + 5);
        EXPECT_EQ(bytesOf(buf, 5), c.bytes) << c.value;
        EXPECT_EQ(readGroup32(c.bytes.data()), c.value);
    }
    // Only the low four bits of the first byte count.
    const uint8_t high[] = { 0x7F, 0x00, 0x00, 0x00, 0x01 };
    // 0x7F is cut to 0xF and shifted up by 28, which gives 0xF0000000, plus 1 from the last byte.
    EXPECT_EQ(readGroup32(high), int32_t(0xF0000001));
}

TEST(ConsoleSysExNumbers, FourteenBitNumbers)
{
    uint8_t buf[2];
    // High seven bits first: 300 is 2 * 128 + 44, hence 0x02, 0x2C.
    write14(buf, 300);
    EXPECT_EQ(bytesOf(buf, 2), (Bytes { 0x02, 0x2C }));
    EXPECT_EQ(read14(buf), 300);
    write14(buf, 16383);
    EXPECT_EQ(bytesOf(buf, 2), (Bytes { 0x7F, 0x7F }));
    write14(buf, 16384); // beyond 14 bits: the low bits travel
    EXPECT_EQ(bytesOf(buf, 2), (Bytes { 0x00, 0x00 }));
}

// The top bits of up to seven bytes are gathered into one byte sent ahead of them, the first
// byte's at bit 6. Here the top bits are 1, 0, 1, so the leading byte is 0x40 + 0x10 = 0x50,
// followed by the low seven bits 0x00, 0x01, 0x7F.
TEST(ConsoleSysExPacking, ThreeBytesByHand)
{
    const uint8_t in[] = { 0x80, 0x01, 0xFF };
    uint8_t out[8] = {};
    ASSERT_EQ(pack7in8(in, 3, out), 4);
    EXPECT_EQ(bytesOf(out, 4), (Bytes { 0x50, 0x00, 0x01, 0x7F }));
    uint8_t back[8] = {};
    ASSERT_EQ(unpack8to7(out, 4, back), 3);
    EXPECT_EQ(bytesOf(back, 3), bytesOf(in, 3));
}

TEST(ConsoleSysExPacking, FullPacketRoundTripsInPlace)
{
    Bytes data(kMaxPacketData);
    // 37 is odd, so the pattern passes through all 256 byte values before it repeats, and both
    // states of the top bit get packed.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 37 + 11);
    Bytes packed(kMaxPackedPacket);
    ASSERT_EQ(pack7in8(data.data(), int(data.size()), packed.data()), kMaxPackedPacket);
    // A data byte of 0x80 or more inside a SysEx message would be taken for a status byte, so
    // packed output has to stay in seven bits.
    for (uint8_t b : packed)
        ASSERT_LT(b, 0x80);
    // Source and destination are the same buffer. Output shrinks from eight bytes to seven and so
    // stays behind the input, but the first byte written lands on the first group's top-bit byte.
    // The decoder must therefore have read that byte before it writes.
    ASSERT_EQ(unpack8to7(packed.data(), kMaxPackedPacket, packed.data()), kMaxPacketData);
    packed.resize(kMaxPacketData);
    EXPECT_EQ(packed, data);
}

// Zero is the refusal value of both directions. Callers can tell it from success because input of
// one byte or more packs to at least two.
TEST(ConsoleSysExPacking, RefusesMissingBuffersAndEmptyInput)
{
    uint8_t b[8] = {};
    EXPECT_EQ(pack7in8(nullptr, 3, b), 0);
    EXPECT_EQ(pack7in8(b, 3, nullptr), 0);
    EXPECT_EQ(pack7in8(b, 0, b), 0);
    EXPECT_EQ(unpack8to7(b, 0, b), 0);
    EXPECT_EQ(packedLength(7), 8);
    // The eighth byte opens a second group, which needs its own top-bit byte: 8 + 2 = 10, against
    // 7 + 1 = 8 for one full group.
    EXPECT_EQ(packedLength(8), 10);
}

// The checksum brings the seven-bit sum to zero: the covered bytes add up to 0x69, and 0x80 - 0x69
// = 0x17. An empty range gives 0x00 and not 0x80, since the result must itself fit in seven bits.
TEST(ConsoleSysExChecksum, ByHand)
{
    const uint8_t covered[] = { 0x11, 0x53, 0x04, 0x01, 0x00, 0x00 };
    EXPECT_EQ(checksum(covered, 6), 0x17);
    EXPECT_EQ(checksum(covered, 0), 0x00);
}

TEST(ConsoleSysExObjects, TableRows)
{
    // 1290 lies 10 above 1280, the number that part 1 with index 0 maps to at the end of this
    // test, so the two directions agree.
    TObjectPart a = consoleObjectToPart(7, 1290);
    EXPECT_EQ(a.part, 1);
    EXPECT_EQ(a.index, 10);
    TObjectPart scene = consoleObjectToPart(0, 512);
    EXPECT_EQ(scene.part, 0);
    EXPECT_EQ(scene.index, 0);
    // A number without a matching row is handed through as the part with index 0, not reported as
    // an error.
    TObjectPart unknown = consoleObjectToPart(3, 77);
    EXPECT_EQ(unknown.part, 77);
    EXPECT_EQ(unknown.index, 0);
    EXPECT_EQ(partToConsoleObject(6, 2, 3), 1027);
    // The index 5 has no effect here: the answer is 512, the same number that maps back to part 0,
    // index 0 above.
    EXPECT_EQ(partToConsoleObject(0, 0, 5), 512);
    EXPECT_EQ(partToConsoleObject(4, 9, 5), 5);
    EXPECT_EQ(partToConsoleObject(7, 1, 0), 1280);
}

// Every builder against its frame, written out by hand; then recognised back as its kind.
struct BuiltFrame {
    const char* what;
    Bytes built;
    Bytes expected;
    Kind kind;
    uint8_t channel;
};

class ConsoleSysExFrames : public ::testing::TestWithParam<BuiltFrame> { };

// All rows share one scratch buffer. The take helper copies the result out at once, before the
// next builder overwrites it, and a builder that refuses with 0 leaves an empty vector that cannot
// match its expected frame.
static std::vector<BuiltFrame> frameTable()
{
    uint8_t b[kMaxMessage];
    std::vector<BuiltFrame> t;
    auto take = [&](int n) { return Bytes(b, b + n); };

    // After the selector 0x01 come element, parameter and channel as 14-bit pairs, then the value
    // as a five-byte group. The low half of the third byte is the device channel, the high half
    // the message type.
    t.push_back({ "parameter change 300/2/3 = 100",
        take(buildParameterChange(b, sizeof b, 0, 300, 2, 3, 100)),
        { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x02, 0x2C, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00,
            0x00, 0x64, 0xF7 },
        Kind::ParameterChange, 0 });
    // 260 is 0x104, and only 0x04 is sent. The third byte is 0x10 + 5 for channel 5.
    t.push_back({ "parameter change of parameter 260 sends its low eight bits",
        take(buildParameterChange(b, sizeof b, 5, 1, 260, 0, -1)),
        { 0xF0, 0x43, 0x15, 0x3E, 0x11, 0x01, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x0F, 0x7F, 0x7F,
            0x7F, 0x7F, 0xF7 },
        Kind::ParameterChange, 5 });
    const int32_t three[] = { 1, 2, 3 };
    // A broadcast puts 0x00, 0x7E where the channel number would stand and appends one five-byte
    // group for each value. It is recognised as an ordinary parameter change.
    t.push_back(
        { "parameter broadcast", take(buildParameterBroadcast(b, sizeof b, 0, 5, 3, three, 3)),
            { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x05, 0x00, 0x03, 0x00, 0x7E, 0, 0, 0, 0, 1,
                0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0xF7 },
            Kind::ParameterChange, 0 });
    t.push_back({ "parameter request", take(buildParameterRequest(b, sizeof b, 2, 5, 3, 1)),
        { 0xF0, 0x43, 0x32, 0x3E, 0x11, 0x01, 0x00, 0x05, 0x00, 0x03, 0x00, 0x01, 0xF7 },
        Kind::ParameterRequest, 2 });
    t.push_back({ "keep-alive", take(buildKeepAlive(b, sizeof b, 0)),
        { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x7F, 0xF7 }, Kind::KeepAlive, 0 });
    // Both arguments go as 14-bit pairs: 12 as 0x00, 0x0C and 512 as 4 * 128, so 0x04, 0x00.
    const int32_t store[] = { 12, 512 };
    t.push_back({ "LibStr__",
        take(buildFunction(
            b, sizeof b, 0, Direction::Out, kTypeChange, "LibStr__", "SCENE___", store, 2)),
        cat({ { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x00 }, name("LibStr__"), name("SCENE___"),
            { 0x00, 0x0C, 0x04, 0x00, 0xF7 } }),
        Kind::Function, 0 });
    // Argument widths are not uniform within one function: 325 goes as the pair 0x02, 0x45, while
    // the final -1 takes a full five-byte group.
    const int32_t attr[] = { 3, 325, 0, 0, -1 };
    t.push_back({ "LibAtrbt",
        take(buildFunction(
            b, sizeof b, 1, Direction::Out, kTypeChange, "LibAtrbt", "INEQ____", attr, 5)),
        cat({ { 0xF0, 0x43, 0x11, 0x3E, 0x11, 0x00 }, name("LibAtrbt"), name("INEQ____"),
            { 0x00, 0x03, 0x02, 0x45, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F,
                0xF7 } }),
        Kind::Function, 1 });
    const int32_t index1[] = { 1 };
    t.push_back({ "LibExist request",
        take(buildFunction(
            b, sizeof b, 0, Direction::Out, kTypeRequest, "LibExist", "INEQ____", index1, 1)),
        cat({ { 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x00 }, name("LibExist"), name("INEQ____"),
            { 0x00, 0x01, 0xF7 } }),
        Kind::FunctionRequest, 0 });
    // The reply has another layout than the request of the same name: four arguments instead of
    // one, the first in a single byte. Name and direction together decide how arguments are
    // written.
    const int32_t exists[] = { 1, 0, 3, 10 };
    t.push_back({ "LibExist reply",
        take(buildFunction(
            b, sizeof b, 0, Direction::In, kTypeChange, "LibExist", "INEQ____", exists, 4)),
        cat({ { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x00 }, name("LibExist"), name("INEQ____"),
            { 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x0A, 0xF7 } }),
        Kind::Function, 0 });
    t.push_back({ "bulk request", take(buildBulkRequest(b, sizeof b, 0, 'S', 513)),
        { 0xF0, 0x43, 0x20, 0x3E, 0x11, 0x53, 0x04, 0x01, 0xF7 }, Kind::BulkRequest, 0 });
    const uint8_t data[] = { 0x80, 0x01, 0xFF };
    // The length field 0x00, 0x0A counts from the 0x11 up to the checksum, which it leaves out:
    // six header bytes plus four packed ones. The packet count 1 travels as 0x00. The covered
    // bytes sum to 0x139, whose low seven bits are 0x39, and 0x80 - 0x39 gives the checksum 0x47.
    t.push_back({ "bulk packet of three bytes",
        take(buildBulkPacket(b, sizeof b, 0, 'S', 513, 1, 0, data, 3)),
        { 0xF0, 0x43, 0x00, 0x3E, 0x00, 0x0A, 0x11, 0x53, 0x04, 0x01, 0x00, 0x00, 0x50, 0x00, 0x01,
            0x7F, 0x47, 0xF7 },
        Kind::BulkDump, 0 });
    // A null data pointer is accepted when the length is 0. The checksum then covers just the six
    // header bytes, the same ones the checksum test works out to 0x17.
    t.push_back(
        { "empty bulk packet", take(buildBulkPacket(b, sizeof b, 0, 'S', 513, 1, 0, nullptr, 0)),
            { 0xF0, 0x43, 0x00, 0x3E, 0x00, 0x06, 0x11, 0x53, 0x04, 0x01, 0x00, 0x00, 0x17, 0xF7 },
            Kind::BulkDump, 0 });
    t.push_back({ "meter request", take(buildMeterRequest(b, sizeof b, 1, 3, 127, 20)),
        { 0xF0, 0x43, 0x31, 0x3E, 0x11, 0x21, 0x03, 0x7F, 0x00, 0x00, 0x14, 0xF7 },
        Kind::MeterRequest, 1 });
    // A stop is a meter request with 0x7F in the group position, so it shares the request's kind;
    // readMeterRequest sets the stop flag that tells them apart.
    t.push_back({ "meter stop", take(buildMeterStop(b, sizeof b, 1)),
        { 0xF0, 0x43, 0x31, 0x3E, 0x11, 0x21, 0x7F, 0x00, 0x00, 0x00, 0x00, 0xF7 },
        Kind::MeterRequest, 1 });
    // Levels are sent as they are, without packing.
    const uint8_t levels[] = { 0x10, 0x7F };
    t.push_back({ "meter data", take(buildMeterData(b, sizeof b, 0, 0, 127, 127, levels, 2)),
        { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x21, 0x00, 0x7F, 0x7F, 0x10, 0x7F, 0xF7 }, Kind::MeterData,
        0 });
    // The switch is inverted from what one might expect: 0x00 turns time code on and 0x7F turns it
    // off. Type 0x30 separates the switch from time code data, which uses 0x10 with the same
    // selector.
    t.push_back({ "time code on", take(buildTimeCodeSwitch(b, sizeof b, 0, true)),
        { 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x2B, 0x00, 0xF7 }, Kind::TimeCodeSwitch, 0 });
    t.push_back({ "time code off", take(buildTimeCodeSwitch(b, sizeof b, 0, false)),
        { 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x2B, 0x7F, 0xF7 }, Kind::TimeCodeSwitch, 0 });
    const uint8_t tc[] = { 0x01, 0x02, 0x03, 0x04 };
    t.push_back({ "time code data", take(buildTimeCodeData(b, sizeof b, 0, tc, 4)),
        { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x2B, 0x01, 0x02, 0x03, 0x04, 0xF7 }, Kind::TimeCodeData,
        0 });
    return t;
}

// Recognition runs on the handwritten frame, not the built one, so a builder fault and a
// recogniser fault show up separately.
TEST_P(ConsoleSysExFrames, BuiltAsWorkedOutAndRecognisedBack)
{
    const BuiltFrame& f = GetParam();
    EXPECT_EQ(f.built, f.expected) << f.what;
    TMessage m = recogniseBytes(f.expected, f.channel);
    EXPECT_EQ(m.kind, f.kind) << f.what;
    // Stripped of its F0 the same message is recognised the same way.
    TMessage s = recognise(f.expected.data() + 1, int(f.expected.size()) - 1, true, f.channel);
    EXPECT_EQ(s.kind, f.kind) << f.what;
    // And on another channel not at all.
    EXPECT_EQ(recogniseBytes(f.expected, uint8_t((f.channel + 1) & 0x0F)).kind, Kind::Invalid)
        << f.what;
}

// Test names from the row's description.
template <typename Row> std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    // Test names may hold only letters, digits and underscores, so other characters become
    // underscores. The row index keeps names unique: "keep-alive" in row 4 becomes keep_alive_4.
    // The cast is needed because isalnum is undefined for negative char values.
    std::string n;
    for (const char* c = info.param.what; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(
    AllMessages, ConsoleSysExFrames, ::testing::ValuesIn(frameTable()), rowName<BuiltFrame>);

TEST(ConsoleSysExReaders, ParameterChangeAndBroadcast)
{
    const Bytes single = { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x02, 0x2C, 0x00, 0x02, 0x00, 0x03,
        0x00, 0x00, 0x00, 0x00, 0x64, 0xF7 };
    TParameterMessage p;
    ASSERT_TRUE(readParameter(recogniseBytes(single), &p));
    EXPECT_EQ(p.element, 300);
    EXPECT_EQ(p.parameter, 2);
    EXPECT_EQ(p.channel, 3);
    ASSERT_EQ(p.valueCount, 1);
    EXPECT_EQ(parameterValue(p, 0), 100);

    uint8_t b[64];
    const int32_t values[] = { 7, -7 };
    // Two values, the second negative, show that parameterValue steps by five bytes and restores
    // the sign.
    int n = buildParameterBroadcast(b, sizeof b, 0, 5, 3, values, 2);
    ASSERT_TRUE(readParameter(recognise(b, n, false, 0), &p));
    EXPECT_EQ(p.channel, kAllChannels);
    ASSERT_EQ(p.valueCount, 2);
    EXPECT_EQ(parameterValue(p, 1), -7);
}

TEST(ConsoleSysExReaders, FunctionMessages)
{
    uint8_t b[64];
    const int32_t args[] = { 12, 1290 };
    // The direction is passed to builder and reader alike, because changes of either direction
    // carry the same type byte 0x10 and the frame itself does not tell them apart.
    int n = buildFunction(
        b, sizeof b, 0, Direction::In, kTypeChange, "LibRcl__", "DYNA____", args, 2);
    TFunctionMessage f;
    ASSERT_TRUE(readFunction(recognise(b, n, false, 0), Direction::In, &f));
    EXPECT_STREQ(f.first, "LibRcl__");
    EXPECT_STREQ(f.second, "DYNA____");
    ASSERT_TRUE(f.known);
    ASSERT_EQ(f.argCount, 2);
    EXPECT_EQ(f.args[0], 12);
    EXPECT_EQ(f.args[1], 1290);

    // A name the table does not know is read, its arguments left raw.
    Bytes unknown = cat({ { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x00 }, name("Whatever"),
        name("SCENE___"), { 0x01, 0xF7 } });
    ASSERT_TRUE(readFunction(recogniseBytes(unknown), Direction::In, &f));
    EXPECT_FALSE(f.known);
    EXPECT_EQ(f.argumentBytes, 1);

    // Too short for two names, or a control byte in a name: refused.
    Bytes shortNames = cat({ { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x00 }, name("LibRcl__"), { 0xF7 } });
    EXPECT_FALSE(readFunction(recogniseBytes(shortNames), Direction::In, &f));
    Bytes badName = unknown;
    // Six header bytes come first, so index 8 is the third letter of the first name. 0x01 is a
    // legal seven-bit data byte, which leaves the name check as the reason for refusal.
    badName[8] = 0x01;
    EXPECT_FALSE(readFunction(recogniseBytes(badName), Direction::In, &f));

    // Builders refuse unknown names and wrong argument counts.
    EXPECT_EQ(
        buildFunction(b, sizeof b, 0, Direction::Out, kTypeChange, "Whatever", "X_______", args, 2),
        0);
    EXPECT_EQ(
        buildFunction(b, sizeof b, 0, Direction::Out, kTypeChange, "LibStr__", "SCENE___", args, 1),
        0);
    EXPECT_EQ(
        buildFunction(b, sizeof b, 0, Direction::Out, kTypeChange, "LibStr__", nullptr, args, 2),
        0);
}

TEST(ConsoleSysExReaders, BulkPacketChecksAndUnpacks)
{
    uint8_t b[kMaxMessage];
    Bytes block(kMaxPacketData);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(255 - i);
    int n = buildBulkPacket(b, sizeof b, 0, 'Q', 45, 2, 1, block.data(), int(block.size()));
    // Six bytes up to the length field, 4070 counted by it, then checksum and F7 make 4078. Of the
    // 4070, six are header and 4064 are packed data: 508 groups of eight, or 3556 bytes before
    // packing. The length splits as 31 * 128 + 102, hence 0x1F, 0x66.
    ASSERT_EQ(n, 4078);
    EXPECT_EQ(b[4], 0x1F); // length field 4070
    EXPECT_EQ(b[5], 0x66);
    uint8_t out[kMaxPacketData];
    TBulkPacket pkt;
    // The output buffer is exactly as large as a full packet, so a capacity equal to the data
    // length must be accepted.
    ASSERT_TRUE(readBulkPacket(recognise(b, n, false, 0), out, sizeof out, &pkt));
    EXPECT_EQ(pkt.code, 'Q');
    EXPECT_EQ(pkt.index, 45);
    EXPECT_EQ(pkt.packetCount, 2);
    EXPECT_EQ(pkt.packetNumber, 1);
    ASSERT_EQ(pkt.dataLength, kMaxPacketData);
    EXPECT_EQ(bytesOf(out, kMaxPacketData), block);

    // Flipping bit 0 keeps the byte below 0x80, so the frame still looks well formed and the
    // checksum has to catch the change.
    b[100] ^= 0x01; // corrupt one data byte: the checksum no longer matches
    EXPECT_FALSE(readBulkPacket(recognise(b, n, false, 0), out, sizeof out, &pkt));
    // One byte over the packet limit is refused, and so is a packet count of 128 on the next line.
    // Neither is shortened to fit.
    EXPECT_EQ(buildBulkPacket(b, sizeof b, 0, 'Q', 45, 1, 0, block.data(), kMaxPacketData + 1), 0);
    EXPECT_EQ(buildBulkPacket(b, sizeof b, 0, 'Q', 45, 128, 0, block.data(), 1), 0);
}

TEST(ConsoleSysExReaders, RequestsTheConsoleReads)
{
    uint8_t b[32];
    TBulkRequest br;
    // The builder call is an argument of recognise, so it has filled the buffer and returned the
    // length before recognise starts reading.
    ASSERT_TRUE(
        readBulkRequest(recognise(b, buildBulkRequest(b, sizeof b, 0, 'S', 513), false, 0), &br));
    EXPECT_EQ(br.code, 'S');
    EXPECT_EQ(br.index, 513);
    TMeterRequest mr;
    ASSERT_TRUE(readMeterRequest(
        recognise(b, buildMeterRequest(b, sizeof b, 0, 16, 127, 3), false, 0), &mr));
    EXPECT_EQ(mr.group, 16);
    EXPECT_EQ(mr.block, 127);
    EXPECT_EQ(mr.count, 3);
    EXPECT_FALSE(mr.stop);
    ASSERT_TRUE(readMeterRequest(recognise(b, buildMeterStop(b, sizeof b, 0), false, 0), &mr));
    EXPECT_TRUE(mr.stop);
    TParameterMessage p;
    ASSERT_TRUE(readParameter(
        recognise(b, buildParameterRequest(b, sizeof b, 0, 437, 1, 0), false, 0), &p));
    EXPECT_EQ(p.element, 437);
    // Requests go through the same reader as changes; a count of zero means there is no value to
    // ask parameterValue for.
    EXPECT_EQ(p.valueCount, 0);
}

// Malformed input the recogniser turns away, each as a message on channel 0.
struct Malformed {
    const char* what;
    Bytes bytes;
};

class ConsoleSysExMalformed : public ::testing::TestWithParam<Malformed> { };

// A valid parameter change of element 5, parameter 3, channel 0 to 42. Most rows below damage it
// in one place, so a refusal can be traced to that one fault.
static const Bytes kGood = { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x05, 0x00, 0x03, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x2A, 0xF7 };

// Takes the frame by value, so the shared good frame stays intact. The position is not range
// checked and must lie inside the frame.
static Bytes with(Bytes b, size_t at, uint8_t v)
{
    b[at] = v;
    return b;
}

std::vector<Malformed> malformedTable()
{
    // Starts like a proper meter data frame and ends in F7, but is kMaxMessage + 1 bytes long, so
    // its length is what is wrong with it.
    Bytes oversize = { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x21, 0x00, 0x7F, 0x7F };
    oversize.resize(kMaxMessage, 0x01);
    oversize.push_back(0xF7);
    // Drops the last value byte along with the F7 and puts the F7 back, leaving four value bytes
    // where a group needs five. The next frame has six instead.
    Bytes truncated(kGood.begin(), kGood.end() - 2);
    truncated.push_back(0xF7);
    Bytes extraValueByte = kGood;
    extraValueByte.insert(extraValueByte.end() - 1, 0x01);
    return {
        { "empty", {} },
        { "only F0", { 0xF0 } },
        { "short", { 0xF0, 0x43, 0x10, 0x3E, 0xF7 } },
        { "unterminated", Bytes(kGood.begin(), kGood.end() - 1) },
        { "wrong maker", with(kGood, 1, 0x44) },
        { "wrong family", with(kGood, 3, 0x3F) },
        { "wrong channel", with(kGood, 2, 0x11) },
        { "unknown type", with(kGood, 2, 0x40) },
        { "no link byte", with(kGood, 4, 0x12) },
        { "unknown selector", with(kGood, 5, 0x55) },
        { "top bit inside", with(kGood, 16, 0xAA) },
        { "F7 inside", with(kGood, 10, 0xF7) },
        { "value cut short", truncated },
        { "value with a stray byte", extraValueByte },
        { "keep-alive with a trailing byte", { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x7F, 0x00, 0xF7 } },
        { "parameter change without a value",
            { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x01, 0x00, 0x05, 0x00, 0x03, 0x00, 0x00, 0xF7 } },
        { "oversize", oversize },
    };
}

TEST_P(ConsoleSysExMalformed, NotRecognised)
{
    const Malformed& c = GetParam();
    TMessage m = recognise(c.bytes.data(), int(c.bytes.size()), false, 0);
    // Refusal may come at either of two stages. A frame can have the outline of a parameter change
    // and still carry a value of the wrong length, in which case readParameter must turn it down.
    if (m.kind == Kind::ParameterChange) {
        TParameterMessage p;
        EXPECT_FALSE(readParameter(m, &p)) << c.what;
    } else {
        EXPECT_EQ(m.kind, Kind::Invalid) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleSysExMalformed, ::testing::ValuesIn(malformedTable()), rowName<Malformed>);

TEST(ConsoleSysExRecognise, FirstByteSkippedWhateverItIs)
{
    Bytes b = kGood;
    // The first byte is skipped without being compared with F0, so a caller must not count on
    // recognise to verify it.
    b[0] = 0x00;
    EXPECT_EQ(recogniseBytes(b).kind, Kind::ParameterChange);
    // A null pointer gives Invalid even when the length claims five bytes.
    EXPECT_EQ(recognise(nullptr, 5, true, 0).kind, Kind::Invalid);
}
