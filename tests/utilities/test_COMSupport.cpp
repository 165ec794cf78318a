// GUID constants and task-allocated OLE strings.
#include "COMSupport.h"
#include "Z_GUID.h"

#include "win/objbase.h"
#include "win/olestr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr Z_GUID kComponent(0x06E607E7, 0x36A2, 0x4BD2, 0x9A, 0xD7, 0x91, 0xA1, 0x9E, 0x48, 0x5A,
                            0xC3);

TEST(Z_GUID, PartsRoundTripThroughTextAndQUuid)
{
    // The text form has braces and capital hex digits, while the QUuid below is read from small
    // letters. Both must still give the same sixteen bytes.
    EXPECT_EQ(guidToString(kComponent), QStringLiteral("{06E607E7-36A2-4BD2-9AD7-91A19E485AC3}"));
    const QUuid uuid(QStringLiteral("{06e607e7-36a2-4bd2-9ad7-91a19e485ac3}"));
    EXPECT_EQ(guidToQUuid(kComponent), uuid);
    EXPECT_TRUE(IsEqualGUID(guidFromQUuid(uuid), kComponent));
}

// Code that exchanges a GUID as raw memory depends on where each field lies, so the fields are
// checked by name and then by byte offset.
TEST(Z_GUID, KeepsTheWindowsFieldLayout)
{
    EXPECT_EQ(kComponent.Data1, 0x06E607E7u);
    EXPECT_EQ(kComponent.Data2, 0x36A2);
    EXPECT_EQ(kComponent.Data3, 0x4BD2);
    EXPECT_EQ(kComponent.Data4[0], 0x9A);
    EXPECT_EQ(kComponent.Data4[7], 0xC3);
    // Offsets of the Windows layout: 32-bit, two 16-bit numbers, then the eight bytes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&kComponent);
    // memcpy reads the field without an unaligned or aliased access. Both sides use the byte order
    // of the machine, so the comparison holds on either kind. Data4 starts at 4 + 2 + 2 = 8 and is
    // a plain byte array, so its bytes are compared directly.
    uint16_t data2;
    std::memcpy(&data2, bytes + 4, 2);
    EXPECT_EQ(data2, 0x36A2);
    EXPECT_EQ(bytes[8], 0x9A);
    EXPECT_EQ(bytes[15], 0xC3);
}

TEST(Z_GUID, AssignmentCopiesAllSixteenBytes)
{
    Z_GUID id;
    // A default-constructed id must equal GUID_NULL, which also shows that the assignment below
    // really changes it.
    EXPECT_TRUE(IsEqualGUID(id, GUID_NULL));
    id = kComponent;
    EXPECT_EQ(std::memcmp(&id, &kComponent, sizeof(GUID)), 0);
    // Binding without a cast shows that a Z_GUID can be passed wherever a const GUID& is expected.
    const GUID& asGuid = id;
    EXPECT_TRUE(IsEqualGUID(asGuid, kComponent));
}

struct OleCase {
    const char* name;
    QString text;
};

class CreateOLEStringTest : public ::testing::TestWithParam<OleCase> {};

TEST_P(CreateOLEStringTest, CopiesTheTextWithATerminatingZero)
{
    // Taken as a baseline, because blocks allocated elsewhere may be alive. Only the difference
    // counts: two more after both calls, none after both are freed.
    const long blocksBefore = CoTaskMemLiveBlocks();
    const QString& text = GetParam().text;
    unsigned short* fromQString = CreateOLEString(text);
    ASSERT_NE(fromQString, nullptr);
    // size() counts UTF-16 units, not characters. The "surrogates" text has nine characters but
    // ten units, so its zero is at index 10.
    EXPECT_EQ(fromQString[text.size()], 0);
    // A zero-terminated block cannot tell a null string from an empty one, so the null case is
    // expected to come back as empty text.
    EXPECT_EQ(qStringFromOle(fromQString), text.isNull() ? QString("") : text);

    // The overload for raw units must allocate a block of its own. Handing back its argument would
    // make the two frees below release one block twice.
    unsigned short* fromUnits = CreateOLEString(fromQString);
    ASSERT_NE(fromUnits, nullptr);
    EXPECT_NE(fromUnits, fromQString);
    // One unit more than the text has, so the terminating zero is compared as well.
    EXPECT_EQ(std::memcmp(fromUnits, fromQString, (text.size() + 1) * sizeof(unsigned short)), 0);

    EXPECT_EQ(CoTaskMemLiveBlocks(), blocksBefore + 2);
    CoTaskMemFree(fromQString);
    CoTaskMemFree(fromUnits);
    EXPECT_EQ(CoTaskMemLiveBlocks(), blocksBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CreateOLEStringTest,
    ::testing::Values(OleCase{"null", QString()}, OleCase{"empty", QString("")},
                      OleCase{"ascii", QStringLiteral("ZT4R")},
                      // a character outside the BMP takes two code units
                      OleCase{"surrogates", QString::fromUtf8("Ch\xc3\xa4nnel \xf0\x9d\x84\x9e")}),
    [](const ::testing::TestParamInfo<OleCase>& info) { return std::string(info.param.name); });

TEST(CreateOLEString, NullPointerGivesOneZeroUnit)
{
    // The cast picks the overload for raw units. Even a null source gives a block, which the
    // caller must free like any other.
    unsigned short* empty = CreateOLEString(static_cast<const unsigned short*>(nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    CoTaskMemFree(empty);
}

} // namespace
