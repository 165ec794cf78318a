// The port list record and the port map of the proxy contract.
#include "MPPortList.h"
#include "TSystemMIDIMap.h"
#include "TransportTestSupport.h"

#include "win/objbase.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using zt4r::test::entriesOf;

namespace {

// Copies the text with its terminating null, hence the extra 1. The block comes from the task
// allocator because MPPortListFree takes ownership of the names.
OLECHAR* taskString(const char16_t* text)
{
    size_t n = std::char_traits<char16_t>::length(text) + 1;
    auto* out = static_cast<OLECHAR*>(CoTaskMemAlloc(n * sizeof(OLECHAR)));
    std::memcpy(out, text, n * sizeof(OLECHAR));
    return out;
}

TEST(PortList, KeepsTheFieldOffsetsOfTheRecord)
{
    EXPECT_EQ(offsetof(MPPortList, count), 0u);
    // The pointer follows the four-byte count without padding, and the name starts at 4 + 16 = 20.
    // Natural alignment of eight-byte pointers would move them to 8 and 24, so the record's
    // packing must not be changed.
    EXPECT_EQ(offsetof(MPPortList, entries), 4u);
    EXPECT_EQ(offsetof(MPPortEntry, number), 0u);
    EXPECT_EQ(offsetof(MPPortEntry, id), 4u);
    EXPECT_EQ(offsetof(MPPortEntry, name), 20u);
}

TEST(PortList, FreeingReleasesNamesAndEntries)
{
    long before = CoTaskMemLiveBlocks();
    MPPortList list;
    list.count = 2;
    list.entries = static_cast<MPPortEntry*>(CoTaskMemAlloc(2 * sizeof(MPPortEntry)));
    list.entries[0] = { 1, GUID_NULL, taskString(u"ZT4R In") };
    // An entry may have no name. That leaves two blocks to release, the array and the first name,
    // and the count of live blocks must return to its old value.
    list.entries[1] = { 2, GUID_NULL, nullptr };
    MPPortListFree(&list);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(entriesOf(list), nullptr);
    EXPECT_EQ(CoTaskMemLiveBlocks(), before);
}

TEST(PortList, EmptyListFreesNothing)
{
    long before = CoTaskMemLiveBlocks();
    MPPortList list { 0, nullptr };
    MPPortListFree(&list);
    EXPECT_EQ(CoTaskMemLiveBlocks(), before);
}

TEST(SystemMIDIMap, IsOrderedByIdAndSharedOnCopy)
{
    TSystemMIDIMap map;
    QUuid a = QUuid::createUuidV5(QUuid(), QStringLiteral("a"));
    QUuid b = QUuid::createUuidV5(QUuid(), QStringLiteral("b"));
    map.insert(b, QStringLiteral("2;Port B"));
    map.insert(a, QStringLiteral("1;Port A"));
    TSystemMIDIMap copy(map);
    EXPECT_EQ(copy.size(), 2);
    // The larger or smaller id may have been inserted first; the map's order depends on the ids
    // alone.
    EXPECT_EQ(copy.firstKey(), qMin(a, b));
    copy.remove(a);
    EXPECT_EQ(map.size(), 2); // the copy detached
}

} // namespace
