// The plug-in's pictures: the stored table, the lookup and its sharing, and the registration
// with the image registry as the plug-in file is loaded and unloaded.
#include "CEmbeddedImageCollection.h"
#include "ImageNames.h"
#include "ImageRegistry.h"
#include "WidgetUtilities.h"

#include <QHash>
#include <QLibrary>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

namespace NS_selectedChannel {
extern const TEmbeddedImage embeddedImageTable[];
}

namespace {

const TEmbeddedImage* table()
{
    return NS_selectedChannel::embeddedImageTable;
}

QString name(const char* part)
{
    return QStringLiteral("zt4r_slch_%1.png").arg(QLatin1String(part));
}

TEST(SelectedChannelImages, TableHoldsEveryPictureOnceInTheStoredForm)
{
    QSet<QString> names;
    int count = 0;
    for (const TEmbeddedImage* e = table(); e->data; ++e, ++count) {
        const QString n = QString::fromUtf8(e->name);
        EXPECT_TRUE(n.startsWith("zt4r_slch_") && n.endsWith(".png")) << e->name;
        EXPECT_FALSE(names.contains(n)) << e->name;
        names.insert(n);
        EXPECT_EQ(e->depth, 32);
        EXPECT_EQ(e->numColors, 0);
        EXPECT_EQ(e->colorTable, nullptr);
        EXPECT_FALSE(e->alpha);
        // qCompress: the big-endian length of the raw rows, then the zlib stream.
        ASSERT_GT(e->compressedLength, 4u);
        EXPECT_EQ(qFromBigEndian<quint32>(e->data), quint32(e->width * e->height * 4)) << e->name;
    }
    EXPECT_EQ(count, 2 * 141) << "each picture, and once more at twice the size";
    for (int n = 1; n <= 16; ++n)
        EXPECT_TRUE(names.contains(name(QStringLiteral("txt_ch%1").arg(n).toLatin1()))) << n;
}

struct SizeCase {
    const char* part;
    int width;
    int height;
};

class SelectedChannelImageSize : public ::testing::TestWithParam<SizeCase> { };

TEST_P(SelectedChannelImageSize, IsAsTheControlsNeed)
{
    const SizeCase& c = GetParam();
    const QImage image = NSEmbeddedImages::findEmbeddedImage(table(), name(c.part));
    ASSERT_FALSE(image.isNull()) << c.part;
    EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.part;
}

INSTANTIATE_TEST_SUITE_P(Stated, SelectedChannelImageSize,
    ::testing::Values(SizeCase { "bak_main", 825, 615 }, SizeCase { "grph_eq", 192, 178 },
        SizeCase { "grph_dynamics", 90, 90 }, SizeCase { "btn_library", 55, 22 },
        SizeCase { "icon", 7120, 49 }, SizeCase { "knob_ha_61", 25, 1525 },
        SizeCase { "knob_mix13_16_61", 25, 1525 }, SizeCase { "knob_dyna_filter_61", 21, 1281 },
        SizeCase { "knob_fader", 12, 19 }, SizeCase { "fdr_st_knob", 12, 19 },
        SizeCase { "fdr_mono_knob", 12, 19 }, SizeCase { "lmt_fader_level_on", 6, 103 },
        SizeCase { "lmt_fader_level_off", 6, 103 },
        // Send cells: the pictures of the on and pre buttons stay clear of the cell number.
        SizeCase { "btn_on", 24, 33 }, SizeCase { "btn_pre", 24, 33 },
        SizeCase { "txt_ch1", 11, 9 }));

TEST(SelectedChannelImages, InflatesToRawRows)
{
    const QImage main = NSEmbeddedImages::findEmbeddedImage(table(), name("bak_main"));
    ASSERT_EQ(main.format(), QImage::Format_RGB32);
    EXPECT_EQ(main.sizeInBytes(), 825 * 615 * 4);
}

// A strip's states, and a knob's positions, are pictures of their own.
TEST(SelectedChannelImages, StripFramesDiffer)
{
    const struct {
        const char* part;
        int frames;
    } strips[] = { { "knob_eq_61", 61 }, { "btn_on", 3 }, { "btn_library", 2 }, { "grph_eq", 2 },
        { "txt_decay", 3 } };
    for (const auto& s : strips) {
        const QImage strip = NSEmbeddedImages::findEmbeddedImage(table(), name(s.part));
        const int h = strip.height() / s.frames;
        for (int i = 1; i < s.frames; ++i)
            EXPECT_NE(strip.copy(0, (i - 1) * h, strip.width(), h),
                strip.copy(0, i * h, strip.width(), h))
                << s.part << " frame " << i;
    }
    const QImage icons = NSEmbeddedImages::findEmbeddedImage(table(), name("icon"));
    EXPECT_NE(icons.copy(0, 0, 89, 49), icons.copy(89, 0, 89, 49));
}

// Every picture is painted once more at twice the size for screens at 200 %: painted anew, not
// the small one's pixels doubled, and inflated only when a screen of that ratio asks for it.
TEST(SelectedChannelImages, EachPictureIsPaintedAtTwiceTheSizeToo)
{
    QHash<QString, QSize> sizes;
    for (const TEmbeddedImage* e = table(); e->data; ++e)
        sizes.insert(QString::fromUtf8(e->name), QSize(e->width, e->height));
    int pictures = 0;
    for (auto it = sizes.constBegin(); it != sizes.constEnd(); ++it) {
        if (it.key().contains(QLatin1String("@2x")))
            continue;
        ++pictures;
        const QString twice = NS_Utilities::twiceTheSizeName(it.key());
        ASSERT_TRUE(sizes.contains(twice)) << twice.toStdString();
        EXPECT_EQ(sizes.value(twice), it.value() * 2) << twice.toStdString();
    }
    EXPECT_EQ(sizes.size(), 2 * pictures);

    const QImage knob = NSEmbeddedImages::findEmbeddedImage(table(), name("knob_ha_61"));
    const QImage knobTwice = NSEmbeddedImages::findEmbeddedImage(table(), name("knob_ha_61@2x"));
    ASSERT_FALSE(knob.isNull());
    EXPECT_NE(knobTwice, knob.scaled(knob.size() * 2).convertToFormat(knobTwice.format()))
        << "painted anew";

    NSEmbeddedImages::CEmbeddedImageCollection collection(table());
    collection.image(name("knob_ha_61"));
    EXPECT_EQ(collection.inflatedCount(), 1) << "the 1x picture alone";
}

TEST(SelectedChannelImages, LookupIsExactAndShared)
{
    NSEmbeddedImages::CEmbeddedImageCollection collection(table());
    const QImage first = collection.image(name("btn_library"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(collection.inflatedCount(), 1);
    const QImage second = collection.image(name("btn_library"));
    EXPECT_EQ(second.constBits(), first.constBits()); // inflated once, shared after
    EXPECT_EQ(collection.inflatedCount(), 1);

    for (const QString& wrong : { QStringLiteral("zt4r_slch_btn_library.PNG"),
             QStringLiteral("ZT4R_SLCH_BTN_LIBRARY.png"), QStringLiteral("zt4r_slch_btn_library"),
             QStringLiteral("btn_library.png"), QString(), QStringLiteral("") }) {
        EXPECT_TRUE(collection.image(wrong).isNull()) << wrong.toStdString();
        EXPECT_TRUE(NSEmbeddedImages::findEmbeddedImage(table(), wrong).isNull());
    }
    EXPECT_EQ(collection.inflatedCount(), 1);
    EXPECT_TRUE(NSEmbeddedImages::findEmbeddedImage(nullptr, name("btn_library")).isNull());
}

// A corrupt stored image gives a null image, not a picture of the wrong size.
TEST(SelectedChannelImages, CorruptEntryGivesNull)
{
    const QByteArray good = qCompress(QByteArray(4 * 4 * 4, '\x40'));
    const QByteArray shortRows = qCompress(QByteArray(4 * 3 * 4, '\x40'));
    const QByteArray garbage("\x00\x00\x00\x40garbage", 11);
    const TEmbeddedImage entries[] = {
        { 4, 4, 32, reinterpret_cast<const unsigned char*>(good.constData()), ulong(good.size()), 0,
            nullptr, false, "good.png" },
        { 4, 4, 32, reinterpret_cast<const unsigned char*>(shortRows.constData()),
            ulong(shortRows.size()), 0, nullptr, false, "short.png" },
        { 4, 4, 32, reinterpret_cast<const unsigned char*>(garbage.constData()),
            ulong(garbage.size()), 0, nullptr, false, "garbage.png" },
        { 0, 0, 0, nullptr, 0, 0, nullptr, false, nullptr },
    };
    EXPECT_EQ(NSEmbeddedImages::findEmbeddedImage(entries, "good.png").size(), QSize(4, 4));
    EXPECT_TRUE(NSEmbeddedImages::findEmbeddedImage(entries, "short.png").isNull());
    EXPECT_TRUE(NSEmbeddedImages::findEmbeddedImage(entries, "garbage.png").isNull());
}

// The collection answers from an index of the table's names: a name stored twice gives the
// first entry, as a scan of the table does; an entry without a name is never found.
TEST(SelectedChannelImages, CollectionFindsWhatTheTableScanFinds)
{
    const QByteArray small = qCompress(QByteArray(2 * 2 * 4, '\x40'));
    const QByteArray large = qCompress(QByteArray(4 * 4 * 4, '\x40'));
    const auto* smallData = reinterpret_cast<const unsigned char*>(small.constData());
    const auto* largeData = reinterpret_cast<const unsigned char*>(large.constData());
    const TEmbeddedImage entries[] = {
        { 4, 4, 32, largeData, ulong(large.size()), 0, nullptr, false, nullptr },
        { 2, 2, 32, smallData, ulong(small.size()), 0, nullptr, false, "twice.png" },
        { 4, 4, 32, largeData, ulong(large.size()), 0, nullptr, false, "twice.png" },
        { 4, 4, 32, largeData, ulong(large.size()), 0, nullptr, false, "last.png" },
        { 0, 0, 0, nullptr, 0, 0, nullptr, false, nullptr },
    };
    NSEmbeddedImages::CEmbeddedImageCollection collection(entries);
    for (const char* name : { "twice.png", "last.png", "none.png", "" })
        EXPECT_EQ(collection.image(QString::fromUtf8(name)).size(),
            NSEmbeddedImages::findEmbeddedImage(entries, QString::fromUtf8(name)).size())
            << name;
    EXPECT_EQ(collection.image(QStringLiteral("twice.png")).size(), QSize(2, 2));
    EXPECT_EQ(collection.inflatedCount(), 2);

    const TEmbeddedImage empty[] = { { 0, 0, 0, nullptr, 0, 0, nullptr, false, nullptr } };
    NSEmbeddedImages::CEmbeddedImageCollection none(empty);
    EXPECT_TRUE(none.image(QStringLiteral("twice.png")).isNull());
    NSEmbeddedImages::CEmbeddedImageCollection noTable(nullptr);
    EXPECT_TRUE(noTable.image(QStringLiteral("twice.png")).isNull());
}

// Rows stored packed come out whole where the image pads its rows (an 8-bit image three
// pixels wide); a stream cut short gives a null image.
TEST(SelectedChannelImages, PackedRowsFillPaddedRowsAndACutStreamGivesNull)
{
    const QByteArray pixels("\x00\x01\x02\x02\x01\x00", 6);
    const QByteArray packed = qCompress(pixels);
    const QByteArray cut = packed.left(packed.size() - 5);
    const QRgb colours[] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255) };
    const TEmbeddedImage entries[] = {
        { 3, 2, 8, reinterpret_cast<const unsigned char*>(packed.constData()),
            ulong(packed.size()), 3, colours, false, "padded.png" },
        { 3, 2, 8, reinterpret_cast<const unsigned char*>(cut.constData()), ulong(cut.size()), 3,
            colours, false, "cut.png" },
        { 0, 0, 0, nullptr, 0, 0, nullptr, false, nullptr },
    };
    const QImage padded = NSEmbeddedImages::findEmbeddedImage(entries, "padded.png");
    ASSERT_EQ(padded.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(padded.pixel(x, y), colours[uchar(pixels[y * 3 + x])]) << x << "," << y;
    EXPECT_TRUE(NSEmbeddedImages::findEmbeddedImage(entries, "cut.png").isNull());
}

// The plug-in file registers its collection while it is loaded; loading it again after an
// unload leaves one registration, and the registry then finds its pictures again.
TEST(SelectedChannelImages, PluginFileRegistersWhileLoaded)
{
    const int before = NS_Utilities::imageSourceCount();
    QLibrary file(QStringLiteral(ZT4R_PLUGIN_DIR "/zt4r_selectedChannel_addon.so"));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(file.load()) << file.errorString().toStdString();
        EXPECT_EQ(NS_Utilities::imageSourceCount(), before + 1);
        EXPECT_EQ(NS_Utilities::loadPixmap(name("btn_library")).size(), QSize(55, 22));
        ASSERT_TRUE(file.unload());
        EXPECT_EQ(NS_Utilities::imageSourceCount(), before);
    }
}

} // namespace
