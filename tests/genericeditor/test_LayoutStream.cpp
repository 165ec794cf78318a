// The window layout stream: the Qt 3.3 bytes of a record, round trips of private data in the
// Qt 3.3 form and in Qt's own, the end group, and streams cut short or foreign.
#include "LayoutStream.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Checks LayoutStream from both ends: the exact bytes it writes, and what it makes of bytes that
// are whole, cut short, overwritten or foreign. The tests take their input from written() or from
// hex and pass it through readBack(), which gathers the records, the stream status and the bytes
// consumed. Writer and reader must be given the same stream version, because the encoding of a
// variant depends on it.
QByteArray written(QDataStream::Version version, const QList<LayoutRecord>& records)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    for (const LayoutRecord& record : records)
        LayoutStream::writeRecord(stream, record);
    LayoutStream::writeEnd(stream);
    return bytes;
}

struct ReadBack {
    QList<LayoutRecord> records;
    QDataStream::Status status;
    qint64 consumed;
};

// Reads through a QBuffer so that the device position afterwards tells how far the reader went.
// The status is taken after the read, where a failure shows.
ReadBack readBack(const QByteArray& bytes, QDataStream::Version version = QDataStream::Qt_3_3)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(version);
    ReadBack out;
    out.records = LayoutStream::readRecords(stream);
    out.status = stream.status();
    out.consumed = buffer.pos();
    return out;
}

// In the Qt 3.3 form each record takes 124 bytes: the 40-character key 88, the geometry 20,
// private data and state 8 each. The second has no private data, which must not be taken for the
// end.
const QList<LayoutRecord> kTwoWindows = {
    { QStringLiteral("1;{6c3f5a1e-0f4b-4b8e-9d55-2f7a9c1b3e21}"), QRect(0, 0, 420, 310),
        QVariant(17), 0 },
    { QStringLiteral("3;{0d8e2b7c-5a19-4c36-8f0e-71b2c4d9a6f3}"), QRect(35, 48, 600, 1), QVariant(),
        uint(Qt::WindowMaximized) },
};

TEST(LayoutStream, OneRecordInTheQt33Form)
{
    // The rectangle goes out as its corners, and QRect counts the last pixel as inside: right is
    // 10 + 300 - 1 = 309 (0x135), bottom 20 + 200 - 1 = 219 (0xdb). The key's length is in bytes,
    // so five characters give 10.
    const QByteArray expected = QByteArray::fromHex(
        // key: String (3), 10 bytes, "3;{0}" in UTF-16 high byte first
        "00000003"
        "0000000a"
        "0033003b007b0030007d"
        // geometry: Rect (8), left 10, top 20, right 309, bottom 219
        "00000008"
        "0000000a"
        "00000014"
        "00000135"
        "000000db"
        // private data: Int (16), 5
        "00000010"
        "00000005"
        // state: UInt (17), maximized
        "00000011"
        "00000002"
        // end group: four invalid variants, each followed by a null string
        "00000000ffffffff"
        "00000000ffffffff"
        "00000000ffffffff"
        "00000000ffffffff");
    const LayoutRecord record { QStringLiteral("3;{0}"), QRect(10, 20, 300, 200), QVariant(5),
        uint(Qt::WindowMaximized) };
    EXPECT_EQ(written(QDataStream::Qt_3_3, { record }).toHex(), expected.toHex());
}

TEST(LayoutStream, TwoWindowsComeBackInOrderFollowedByTheEndGroup)
{
    for (QDataStream::Version version : { QDataStream::Qt_3_3, QDataStream::Qt_6_4 }) {
        SCOPED_TRACE(int(version));
        QByteArray bytes = written(version, kTwoWindows);
        bytes.append("trailing document bytes");
        const ReadBack back = readBack(bytes, version);
        ASSERT_EQ(back.status, QDataStream::Ok);
        ASSERT_EQ(back.records.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(back.records[i].key, kTwoWindows[i].key);
            EXPECT_EQ(back.records[i].geometry, kTwoWindows[i].geometry);
            EXPECT_EQ(back.records[i].privateData, kTwoWindows[i].privateData);
            EXPECT_EQ(back.records[i].state, kTwoWindows[i].state);
        }
        // Nothing after the end group is read.
        EXPECT_EQ(back.consumed, bytes.size() - qsizetype(sizeof "trailing document bytes") + 1);
    }
}

TEST(LayoutStream, PrivateDataOfEveryCarriedTypeRoundTrips)
{
    // The entry with a null key and an invalid value resembles parts of an end group, which inside
    // private data must end nothing.
    QVariantMap nested;
    nested.insert(QStringLiteral("channel"), 12);
    nested.insert(QStringLiteral("sections"), QVariantList { true, 2.5, QStringLiteral("EQ") });
    nested.insert(QString(), QVariant());
    // Holds edge values: -1 << 40 needs 64 bits, 1 << 63 is the top bit alone, and the byte array
    // starts with a zero, so it needs its explicit length.
    const QVariant values[] = {
        QVariant(),
        QVariant(-7),
        QVariant(uint(0xFFFFFFFFu)),
        QVariant(true),
        QVariant(-0.125),
        QVariant(QStringLiteral("Gr\u00fc\u00dfe \u20ac")),
        QVariant(QString(QLatin1String(""))),
        QVariant(QStringList { QStringLiteral("a"), QString(), QStringLiteral("c") }),
        QVariant(QByteArray("\0\1\2", 3)),
        QVariant(QRect(-5, -6, 7, 8)),
        QVariant(QSize(640, 480)),
        QVariant(QPoint(-1, 2)),
        QVariant(qlonglong(-1) << 40),
        QVariant(qulonglong(1) << 63),
        QVariant(nested),
    };
    // Qt's own form is read by the codec too: each version's bytes as Qt writes them.
    for (QDataStream::Version version : { QDataStream::Qt_3_3, QDataStream::Qt_4_0,
             QDataStream::Qt_4_2, QDataStream::Qt_5_0, QDataStream::Qt_6_0, QDataStream::Qt_6_4 }) {
        for (const QVariant& value : values) {
            SCOPED_TRACE(value.metaType().name() ? value.metaType().name() : "invalid");
            SCOPED_TRACE(int(version));
            const ReadBack back = readBack(
                written(version, { { QStringLiteral("2;{x}"), QRect(1, 2, 3, 4), value, 0 } }),
                version);
            ASSERT_EQ(back.status, QDataStream::Ok);
            ASSERT_EQ(back.records.size(), 1);
            // QVariant equality compares numbers across types, so true read back as the int 1
            // would still count as equal; the type is checked by itself.
            EXPECT_EQ(back.records[0].privateData.metaType(), value.metaType());
            EXPECT_EQ(back.records[0].privateData, value);
        }
    }
}

TEST(LayoutStream, PrivateDataTheFormCannotCarryIsSavedAsNone)
{
    // One unsupported value inside a list costs the whole list, not just that element: both cases
    // come back invalid.
    const QVariant foreign[] = { QVariant(QUuid::createUuid()),
        QVariant(QVariantList { 1, QVariant(QUuid::createUuid()) }) };
    for (QDataStream::Version version : { QDataStream::Qt_3_3, QDataStream::Qt_6_4 })
        for (const QVariant& value : foreign) {
            // The second record shows that the reader is still in step; a missing or partial
            // substitute for the value would shift all later reads.
            const ReadBack back
                = readBack(written(version,
                               { { QStringLiteral("2;{x}"), QRect(), value, 1 }, kTwoWindows[0] }),
                    version);
            ASSERT_EQ(back.status, QDataStream::Ok);
            ASSERT_EQ(back.records.size(), 2);
            EXPECT_FALSE(back.records[0].privateData.isValid());
            EXPECT_EQ(back.records[1].key, kTwoWindows[0].key);
        }
}

TEST(LayoutStream, TheEndIsAnInvalidKeyOrANullStringKey)
{
    // A null string key ends the layout as an invalid one does (a Qt 6 variant holding a null
    // string is not null itself); an empty key does not.
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_3_3);
        LayoutStream::writeRecord(stream, { QString(QLatin1String("")), QRect(), QVariant(), 0 });
        // An end group made by hand: four variants as writeEnd() writes them, but with a null
        // string in the key's place instead of an invalid variant.
        for (const QVariant& v : { QVariant(QString()), QVariant(), QVariant(), QVariant() })
            LayoutStream::writeVariant(stream, v);
        // Lies beyond the end, so it must not show up in the count of one below.
        LayoutStream::writeRecord(stream, kTwoWindows[0]);
        LayoutStream::writeEnd(stream);
    }
    const ReadBack back = readBack(bytes);
    EXPECT_EQ(back.status, QDataStream::Ok);
    ASSERT_EQ(back.records.size(), 1);
    EXPECT_TRUE(back.records[0].key.isEmpty());
}

TEST(LayoutStream, EveryTruncationEndsTheReadWithTheCompleteRecords)
{
    const QByteArray whole = written(QDataStream::Qt_3_3, kTwoWindows);
    // The end group is four invalid variants of 8 bytes each, 32 in all. Taking it off leaves the
    // offsets where the records end: 124 and 248 in a whole of 280 bytes.
    const qsizetype firstRecordEnd = written(QDataStream::Qt_3_3, { kTwoWindows[0] }).size() - 32;
    const qsizetype secondRecordEnd = whole.size() - 32;
    for (qsizetype length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const ReadBack back = readBack(whole.left(length));
        EXPECT_NE(back.status, QDataStream::Ok);
        // A record counts only once its last byte is there: 123 bytes give none, 124 to 247 give
        // one. From 248 to 279 both are returned, yet the status is not Ok because the end group
        // is incomplete.
        const int complete = length >= secondRecordEnd ? 2 : length >= firstRecordEnd ? 1 : 0;
        EXPECT_EQ(back.records.size(), complete);
    }
}

struct ForeignCase {
    const char* name;
    QByteArray bytes;
    QDataStream::Version version = QDataStream::Qt_3_3;
};

class ForeignLayout : public ::testing::TestWithParam<ForeignCase> { };

TEST_P(ForeignLayout, EndsTheReadSafely)
{
    const ReadBack back = readBack(GetParam().bytes, GetParam().version);
    EXPECT_NE(back.status, QDataStream::Ok);
    EXPECT_TRUE(back.records.isEmpty());
}

// Each level is a list (type 2) of one element, the innermost being the Int 1. The bytes are well
// formed, so only the reader's depth limit can reject them.
QByteArray nestedLists(int depth)
{
    QByteArray bytes;
    for (int i = 0; i < depth; ++i)
        bytes += QByteArray::fromHex("0000000200000001");
    return bytes + QByteArray::fromHex("0000001000000001");
}

// In the Qt 3.3 form the type number comes first, then the claimed length or count. The long
// string announces 0xfffffffe bytes and brings two; 0xffffffff would mean a null string instead.
// The last case is a complete record, with Int 1, a rectangle, no private data and state 0, that
// is wrong only in the type of its key.
INSTANTIATE_TEST_SUITE_P(Cases, ForeignLayout,
    ::testing::Values(ForeignCase { "empty", QByteArray() },
        ForeignCase { "picture file", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") },
        ForeignCase { "list of four billion", QByteArray::fromHex("00000002ffffffff00000010") },
        ForeignCase { "string map of four billion", QByteArray::fromHex("00000001fffffffe") },
        ForeignCase {
            "string longer than the stream", QByteArray::fromHex("00000003fffffffe0041") },
        ForeignCase { "odd string length", QByteArray::fromHex("00000003000000030041") },
        ForeignCase {
            "byte array longer than the stream", QByteArray::fromHex("0000001dfffffff0") },
        ForeignCase { "lists nested too deep", nestedLists(LayoutStream::kMaxDepth + 1) },
        ForeignCase { "picture variant", QByteArray::fromHex("00000006000000000000") },
        ForeignCase { "type beyond the form", QByteArray::fromHex("0000007f00000000") },
        // Qt's own form: type, null flag, then the claim.
        ForeignCase { "Qt 6 list of four billion", QByteArray::fromHex("0000000900ffffffff"),
            QDataStream::Qt_6_4 },
        ForeignCase { "Qt 6 string list of four billion", QByteArray::fromHex("0000000b00ffffffff"),
            QDataStream::Qt_6_4 },
        ForeignCase { "Qt 6 map of four billion", QByteArray::fromHex("0000000800fffffffe"),
            QDataStream::Qt_6_4 },
        ForeignCase { "Qt 6 string longer than the stream",
            QByteArray::fromHex("0000000a00fffffffe0041"), QDataStream::Qt_6_4 },
        ForeignCase { "Qt 5 byte array longer than the stream",
            QByteArray::fromHex("0000000c00fffffff0"), QDataStream::Qt_5_0 },
        ForeignCase { "Qt 6 user type", QByteArray::fromHex("000400000000000004414243"),
            QDataStream::Qt_6_4 },
        ForeignCase { "key that is a number",
            QByteArray::fromHex("00000010000000010000000800000000000000000000000000000000"
                                "00000000ffffffff0000001100000000") }),
    [](const ::testing::TestParamInfo<ForeignCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(LayoutStream, DamagedStreamsNeverCrash)
{
    const QByteArray whole = written(QDataStream::Qt_3_3, kTwoWindows);
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
    QRandomGenerator random(2026);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = whole;
        const int flips = 1 + int(random.bounded(4));
        for (int i = 0; i < flips; ++i)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        // The status is left unchecked: a byte may be replaced by its own value, or the change may
        // land in a coordinate and still read well.
        const ReadBack back = readBack(bytes);
        EXPECT_LE(back.records.size(), 2);
    }
}

} // namespace
