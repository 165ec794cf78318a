// The regular-file reader reads no further than a file of its kind holds.
#include "win/regularfile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file no larger than its kind holds when opened, which grows before it is read, is still
// read no further than that: what it holds beyond is refused, not taken.
TEST(RegularFile, AFileThatGrowsAfterTheOpenIsReadNoFurtherThanItsKindHolds)
{
    const QString path = QDir(zt4r::test::tempRoot()).filePath(QStringLiteral("growing.bin"));
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(writer.write("12345"), 5);
    ASSERT_TRUE(writer.flush());
    QFile reader(path);
    QString why;
    ASSERT_TRUE(openRegularFile(reader, 10, &why)) << why.toStdString();
    ASSERT_EQ(writer.write("6789abcdef"), 10);
    ASSERT_TRUE(writer.flush());
    QByteArray bytes = "left over";
    EXPECT_FALSE(readAtMost(reader, 10, &bytes, &why));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(why, QStringLiteral("more than the 10 bytes a file of its kind holds"));

    // The start of a larger file, told that there is more.
    const TFileStart start = readFileStart(path, 4);
    EXPECT_TRUE(start.read);
    EXPECT_EQ(start.bytes, QByteArray("1234"));
    EXPECT_TRUE(start.more);
    EXPECT_FALSE(readFileStart(path, 15).more);
    QFile::remove(path);
}

} // namespace
