// The record container: hand-worked images, the writer's and reader's rules, and a reader
// that refuses every truncated or hostile image without reading outside it.
#include "QktContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes are copied out at once, so the result stands on its own when the encoder is started
// again or goes away. A null pointer with size 0 gives an empty image.
Bytes image(CQktDataEncoder& encoder)
{
    unsigned size = 0;
    const auto* data = static_cast<const uint8_t*>(encoder.End(&size));
    return Bytes(data, data + size);
}

Bytes named(const std::string& name, unsigned char type)
{
    CQktDataEncoder encoder;
    // Start takes the name through a pointer that may write, so it gets a copy of the const
    // argument.
    std::string n = name;
    EXPECT_TRUE(encoder.Start(n.data(), unsigned(n.size()), type));
    return image(encoder);
}

struct Record {
    unsigned short type;
    short id;
    Bytes payload;
    // Compares type, id and payload bytes, which lets the tests hold whole record lists against
    // each other with EXPECT_EQ.
    bool operator==(const Record&) const = default;
};

// Every record, or nothing when the reader does not start; complete tells whether the
// reader reached the end.
std::vector<Record> readAll(Bytes bytes, bool* started = nullptr, bool* complete = nullptr)
{
    // The image is copied to a buffer of its exact size, so that ASan sees any read past it.
    auto* buffer = new uint8_t[bytes.size() ? bytes.size() : 1];
    // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    CQktDataDecoder decoder;
    char name[32];
    const bool ok = decoder.Start(name, buffer, unsigned(bytes.size()), 0);
    std::vector<Record> out;
    unsigned short type = 0;
    short id = 0;
    unsigned size = 0;
    // The loop runs even when Start failed and relies on GetData then giving null. An empty record
    // must come back as a non-null pointer with size 0, or the records after it would be lost.
    while (const void* data = decoder.GetData(&type, &id, &size)) {
        const auto* p = static_cast<const uint8_t*>(data);
        out.push_back({ type, id, Bytes(p, p + size) });
    }
    if (started)
        *started = ok;
    if (complete)
        *complete = decoder.IsComplete();
    // The payloads have been copied and IsComplete has been asked by now; the decoder reads from
    // this buffer, so it must outlive both steps.
    delete[] buffer;
    return out;
}

TEST(QktContainer, NamedLeafIsByteEqualToTheHandWorkedImage)
{
    CQktDataEncoder encoder;
    char name[] = "AB";
    ASSERT_TRUE(encoder.Start(name, 2, 49));
    uint8_t payload[] = { 0x11, 0x22, 0x33 };
    EXPECT_EQ(encoder.SetData(49, 1, payload, 3), 3u);
    // The body size 0x28 is 40: 8 fixed bytes and 32 name bytes. Then come version 0x0100, type
    // 0x31 (49), flags 0x40, one entry and user word 0.
    Bytes expected = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x01, 0x00, 0x31, 0x40, 0x00,
        0x01, 0x00, 0x00, 'A', 'B' };
    // Two letters and 30 zeros fill the 32 name bytes, so the index starts at 48.
    expected.resize(expected.size() + 30, 0);
    // The index takes 16 bytes and points id 1 at 0x40, which is 48 + 16. The three payload bytes
    // are padded to four and the pad flag is 1, so the image ends at 64 + 8 + 4 = 76.
    const Bytes tail
        = { 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
              0x00, 0x40, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x11, 0x22, 0x33, 0x00 };
    expected.insert(expected.end(), tail.begin(), tail.end());
    const Bytes written = image(encoder);
    ASSERT_EQ(written.size(), 76u);
    EXPECT_EQ(Qkt::namedLeafImageSize(1, 3), 76u) << "the size a reader bounds such a file by";
    EXPECT_EQ(written, expected);
    EXPECT_EQ(readAll(expected), (std::vector<Record> { { 49, 1, { 0x11, 0x22, 0x33 } } }));
}

TEST(QktContainer, UnnamedContainerIsByteEqualToTheHandWorkedImage)
{
    CQktDataEncoder encoder;
    ASSERT_TRUE(encoder.Start(7, 4));
    uint8_t payload[] = { 0xAA };
    // The container was started with type 4, so a record of type 64 goes into a sub-file that the
    // encoder opens by itself, with the root's user word 7.
    EXPECT_EQ(encoder.SetData(64, 1, payload, 1), 1u);
    // Offsets count from the start of the image, also inside a sub-file: 16 bytes of root and 16
    // of index put the sub-file at 0x20, and its own 32 bytes put the record at 0x40.
    const Bytes expected
        = { // root: file header, body (0x0100, type 4, flags 0x80, 1 entry, user word 7)
              0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x04, 0x80, 0x00, 0x01,
              0x00, 0x07,
              // its index: one sub-file of type 64 at 0x20
              0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00,
              0x00, 0x20,
              // the sub-file: flags 0x00, user word 7, its record at 0x40
              0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x40, 0x00, 0x00, 0x01,
              0x00, 0x07, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00,
              0x00, 0x00, 0x00, 0x40,
              // the data record, padded
              0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xAA, 0x00
          };
    EXPECT_EQ(image(encoder), expected);
    EXPECT_EQ(readAll(expected), (std::vector<Record> { { 64, 1, { 0xAA } } }));
}

TEST(QktContainer, NamesAreZeroFilledOrCut)
{
    const Bytes console = named("ZT4R [WIN, 3.0.2.44]", 5);
    EXPECT_EQ(std::string(console.begin() + 16, console.begin() + 36), "ZT4R [WIN, 3.0.2.44]");
    // The name field runs from 16 to 48. Twenty characters end at 36, which leaves 12 zeros.
    EXPECT_EQ(Bytes(console.begin() + 36, console.begin() + 48), Bytes(12, 0));
    const Bytes longName = named(std::string(40, 'x'), 49);
    // A name of 32 characters or more fills the field, so the image then holds no terminating
    // zero.
    EXPECT_EQ(Bytes(longName.begin() + 16, longName.begin() + 48), Bytes(32, 'x'));
    EXPECT_EQ(longName[48], 0x02); // the index header follows the 32 name bytes
}

struct HeaderCase {
    bool isNamed;
    unsigned char type;
    uint16_t version;
    uint8_t flags;
};

class QktHeader : public ::testing::TestWithParam<HeaderCase> { };

TEST_P(QktHeader, VersionAndClassFlagsFollowTheType)
{
    const HeaderCase c = GetParam();
    CQktDataEncoder encoder;
    char name[] = "n";
    // The two Start overloads make the two kinds of header: one with a name, the other with a user
    // word, here 0.
    ASSERT_TRUE(c.isNamed ? encoder.Start(name, 1, c.type) : encoder.Start(0, c.type));
    const Bytes b = image(encoder);
    // The body follows the 8-byte file header: a big-endian version at 8, the type at 10 and the
    // class flags at 11.
    EXPECT_EQ((b[8] << 8) | b[9], c.version);
    EXPECT_EQ(b[10], c.type);
    EXPECT_EQ(b[11], c.flags);
}

// In these rows 0x40 goes with a name and 0x80 with the container types 4 and 5, so a named
// container has 0xC0. Version 0x0110 belongs to type 5; the named type 4 shows that the name does
// not bring it.
INSTANTIATE_TEST_SUITE_P(Types, QktHeader,
    ::testing::Values(HeaderCase { true, 5, 0x0110, 0xC0 }, HeaderCase { false, 4, 0x0100, 0x80 },
        HeaderCase { true, 49, 0x0100, 0x40 }, HeaderCase { false, 81, 0x0100, 0x00 },
        HeaderCase { true, 4, 0x0100, 0xC0 }));

TEST(QktContainer, WriterRules)
{
    CQktDataEncoder encoder;
    EXPECT_FALSE(encoder.Start(0, 1));
    EXPECT_FALSE(encoder.Start(0, 255));
    // Starts at 1, so that the 0 seen below must have been written by End.
    unsigned size = 1;
    EXPECT_EQ(encoder.End(&size), nullptr); // no root after a failed Start
    EXPECT_EQ(size, 0u);

    char name[] = "lib";
    ASSERT_TRUE(encoder.Start(name, 3, 49));
    uint8_t byte = 1;
    // SetData returns the number of payload bytes taken, so 0 for a one-byte payload means
    // refused.
    EXPECT_EQ(encoder.SetData(5, 1, &byte, 1), 0u); // a container type is never a record
    EXPECT_EQ(encoder.SetData(60, 1, &byte, 1), 0u); // another type into a leaf
    // A refused record must leave nothing behind in the image.
    EXPECT_EQ(readAll(image(encoder)).size(), 0u);

    // The same encoder is started again after End; what it held before must not count.
    ASSERT_TRUE(encoder.Start(name, 3, 5));
    EXPECT_EQ(encoder.SetData(4, 1, &byte, 1), 0u);
}

TEST(QktContainer, RecordsComeBackInOrderWithTheirTypesPaddingAndIds)
{
    CQktDataEncoder encoder;
    char name[] = "ZT4R";
    ASSERT_TRUE(encoder.Start(name, 4, 5));
    const std::vector<Record> records = {
        { 81, 0, { 1, 2, 3, 4, 5 } }, { 82, 0, {} }, { 16, 1, { 9 } }, { 16, -2, { 7, 7 } },
        { 18, 0, { 3 } }, { 200, 300, { 1 } }, // a leaf type the table does not know
    };
    // Each record is taken by value, so that its payload gives a pointer that may write.
    for (Record r : records)
        encoder.SetData(uint8_t(r.type), r.id, r.payload.data(), unsigned(r.payload.size()));
    // The entry count at 12 counts sub-files, not records: both records of type 16 share one, so
    // six records make five entries.
    const Bytes b = image(encoder);
    // Four sub-files: 81, 82, 16 (two records), 18, then 200.
    EXPECT_EQ((b[12] << 8) | b[13], 5);
    bool complete = false;
    EXPECT_EQ(readAll(b, nullptr, &complete), records);
    EXPECT_TRUE(complete);
    // The 5-byte payload: a 6-byte body with pad flag 1.
    const Bytes pattern = { 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 1, 2, 3, 4, 5, 0 };
    // The pattern is searched for, so the check does not depend on where the record lies.
    EXPECT_NE(std::search(b.begin(), b.end(), pattern.begin(), pattern.end()), b.end());
    // -2 is stored as 0xFFFE.
    const Bytes minusTwo = { 0xFF, 0xFE, 0x00, 0x00 };
    EXPECT_NE(std::search(b.begin(), b.end(), minusTwo.begin(), minusTwo.end()), b.end());
}

TEST(QktContainer, EveryTruncationIsRefusedOrIncomplete)
{
    CQktDataEncoder encoder;
    char name[] = "ZT4R";
    ASSERT_TRUE(encoder.Start(name, 4, 5));
    uint8_t payload[7] = { 1, 2, 3, 4, 5, 6, 7 };
    encoder.SetData(81, 0, payload, 7);
    encoder.SetData(16, 1, payload, 3);
    // The record written last is empty, so cuts inside a record header without a payload are tried
    // as well.
    encoder.SetData(16, 2, payload, 0);
    const Bytes whole = image(encoder);
    // Tries each shorter length from 0 up. Records ahead of the cut may still come back; what must
    // not happen is a reader that both starts and claims to have reached the end.
    for (size_t n = 0; n < whole.size(); ++n) {
        bool started = false;
        bool complete = false;
        readAll(Bytes(whole.begin(), whole.begin() + long(n)), &started, &complete);
        EXPECT_FALSE(started && complete) << "length " << n;
    }
}

TEST(QktContainer, TheEndOfDataIsTheImageEndWhateverFollowsIt)
{
    for (unsigned char type : { 5, 49 }) { // a container of sub-files, and a leaf
        CQktDataEncoder encoder;
        char name[] = "ZT4R";
        ASSERT_TRUE(encoder.Start(name, 4, type));
        uint8_t payload[5] = { 1, 2, 3, 4, 5 };
        // A leaf takes only records of its own type, so the types depend on the container. The
        // 5-byte payload needs a pad byte, which the end of data must count.
        encoder.SetData(type == 5 ? 81 : 49, 0, payload, 5);
        encoder.SetData(type == 5 ? 16 : 49, 1, payload, 2);
        Bytes b = image(encoder);
        const unsigned whole = unsigned(b.size());
        b.insert(b.end(), 300, 0xEE);
        CQktDataDecoder decoder;
        char out[32];
        ASSERT_TRUE(decoder.Start(out, b.data(), unsigned(b.size()), 0));
        // The end is known only after the last record has been passed. All three outputs may be
        // null when only the walk matters.
        while (decoder.GetData(nullptr, nullptr, nullptr)) { }
        ASSERT_TRUE(decoder.IsComplete());
        EXPECT_EQ(decoder.EndOfData(), whole) << int(type);
    }
}

// Patches a big-endian 16- or 32-bit field.
void put(Bytes& b, size_t at, uint32_t value, int bytes)
{
    // The highest byte goes first: 0x0111 in two bytes is stored as 0x01, 0x11.
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = uint8_t(value >> (8 * (bytes - 1 - i)));
}

TEST(QktContainer, HostileImagesAreRefusedWithoutReadingOutside)
{
    CQktDataEncoder encoder;
    ASSERT_TRUE(encoder.Start(0, 4));
    uint8_t payload[] = { 0xAA, 0xBB };
    encoder.SetData(64, 1, payload, 2);
    const Bytes good = image(encoder); // root at 0, sub-file at 0x20, record at 0x40
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int bytes;
        size_t at2 = 0; // a second patch, when not 0
        uint32_t value2 = 0;
    };
    // The first case needs both patches: with body size 0, taking off one pad byte in unsigned
    // arithmetic would give 4294967295. The sub-file offset at 0x1C set to 0 would make the root
    // its own sub-file, and type 65 in the index contradicts the 64 in the sub-file's header.
    const Case cases[] = {
        { "pad flag 1 with body size 0", 0x41, 1, 1, 0x44, 0 },
        { "body size past the end", 0x44, 0xFFFFFFFF, 4 },
        { "record offset past the end", 0x3C, 0x00FFFFFF, 4 },
        { "sub-file offset back at the root", 0x1C, 0, 4 },
        { "sub-file of another type", 0x18, 65, 2 },
        { "65535 entries", 0x0C, 0xFFFF, 2 },
        { "entry count beyond its index", 0x0C, 2, 2 },
        { "version 0x0111", 0x08, 0x0111, 2 },
        { "file header of kind 2", 0x00, 0x0200, 2 },
        { "class flags 0x40 with an unnamed body", 0x0B, 0x40, 1 },
        { "index header of kind 3", 0x10, 0x0300, 2 },
    };
    for (const Case& c : cases) {
        Bytes b = good;
        if (c.bytes == 1)
            b[c.at] = uint8_t(c.value);
        else
            put(b, c.at, c.value, c.bytes);
        // The second patch is always four bytes wide.
        if (c.at2)
            put(b, c.at2, c.value2, 4);
        bool started = false;
        bool complete = false;
        const auto records = readAll(b, &started, &complete);
        EXPECT_FALSE(started && complete) << c.what;
        // Stricter than for a cut image: not even one record may be handed out.
        EXPECT_TRUE(records.empty()) << c.what;
    }
    EXPECT_TRUE(readAll({}).empty());

    // A container of sub-files with no entries does not start.
    ASSERT_TRUE(encoder.Start(0, 4));
    // Starts at true, so that only the reader's answer can make it false.
    bool started = true;
    readAll(image(encoder), &started);
    EXPECT_FALSE(started);
}

TEST(QktContainer, GetDataAfterAFailedStartIsNull)
{
    CQktDataDecoder decoder;
    uint8_t junk[4] = { 1, 2, 3, 4 };
    // The cast picks the overload with a user word; a plain 0 would convert to a null name pointer
    // just as well, and the call would be ambiguous.
    EXPECT_FALSE(decoder.Start(static_cast<unsigned short>(0), junk, 4, 0));
    unsigned short type = 0;
    short id = 0;
    unsigned size = 0;
    // The reading loop in readAll stops by this rule when an image does not start.
    EXPECT_EQ(decoder.GetData(&type, &id, &size), nullptr);
    EXPECT_FALSE(decoder.IsComplete());
}

} // namespace
