// Engine containers and byte utilities: the node repository and its lists, the image checksum,
// the buffer swap, the fills and the clear.
#include "mem_utility.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using List = ZUtility::list<int>;
using Repository = ZUtility::CListNodeRepository<int>;

// Follows the next links up to end(), so it checks the order of the chain independently of the
// list's own size(). An empty list gives an empty vector, since begin() then equals end().
std::vector<int> Values(const List& list)
{
    std::vector<int> out;
    for (auto* n = list.begin(); n != list.end(); n = n->next)
        out.push_back(n->value);
    return out;
}

// The handler is a plain function with no context argument, so its count has to live outside it. A
// test sets it to zero just before the step it measures.
int g_assertions = 0;
void CountAssertion(const char* source, int, const char*)
{
    EXPECT_STREQ(source, "mem_utility");
    ++g_assertions;
}

TEST(EngineList, NodesComeFromTheRepositoryAndGoBack)
{
    // size() counts the nodes still free, not those lent out: 3 at first, 1 after two pushes.
    Repository repository(3);
    EXPECT_EQ(repository.size(), 3u);
    List list(&repository);
    list.PushBack(1);
    list.PushBack(2);
    EXPECT_EQ(repository.size(), 1u);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(Values(list), (std::vector<int> { 1, 2 }));

    // The repository is a stack: the node freed last is taken first.
    auto* first = list.begin();
    // Erase returns the node after the erased one, here the new head. The free count goes from 1
    // to 2.
    auto* next = list.Erase(first);
    EXPECT_EQ(next, list.begin());
    EXPECT_EQ(repository.size(), 2u);
    // GetNode takes a node and sets its value but does not link it. It joins the list only through
    // InsertBefore.
    auto* reused = list.GetNode(7);
    EXPECT_EQ(reused, first);
    EXPECT_EQ(list.InsertBefore(list.begin(), reused), reused);
    EXPECT_EQ(Values(list), (std::vector<int> { 7, 2 }));

    // A null node changes nothing.
    EXPECT_EQ(list.InsertBefore(list.begin(), nullptr), list.end());
    EXPECT_EQ(list.size(), 2u);
    list.Clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.begin(), list.end());
    EXPECT_EQ(repository.size(), 3u);
}

TEST(EngineList, AnEmptyRepositoryAssertsAndLendsAHeapNode)
{
    TMemAssertHandler old = SetMemAssertHandler(CountAssertion);
    {
        Repository repository(1);
        List list(&repository);
        list.PushBack(1);
        g_assertions = 0;
        // The first push used up the only node, so this one finds the repository empty. It must
        // raise exactly one assertion and still append its value.
        list.PushBack(2);
        EXPECT_EQ(g_assertions, 1);
        EXPECT_EQ(Values(list), (std::vector<int> { 1, 2 }));
        // The list holds two nodes, but just one came from the repository. A free count of 2 here
        // would mean the heap node had been put there as well.
        list.Clear();
        EXPECT_EQ(repository.size(), 1u) << "the heap node went back to the heap";
    }
    SetMemAssertHandler(old);
    List plain;
    plain.PushBack(5);
    EXPECT_EQ(Values(plain), (std::vector<int> { 5 }));
}

TEST(EngineCallbackList, AddRemoveNotify)
{
    ZUtility::CListNodeRepository<MemAPICallbackRec> repository(4);
    CMemCallbackList callbacks(&repository);
    // Static variables can be used in a lambda that captures nothing.
    static int calls = 0;
    static uint32_t seenMask = 0;
    const MemAPICallback count = [](TMemEventRecord* record) {
        ++calls;
        seenMask = record->mask;
    };
    // A zero mask is refused before a node is taken, so all four stay free.
    EXPECT_FALSE(callbacks.Add(0, count));
    EXPECT_EQ(repository.size(), 4u);
    EXPECT_TRUE(callbacks.Add(0x10, count));
    TMemEventRecord record {};
    // A callback runs when its mask shares a bit with the event: 0x01 & 0x10 is 0, while 0x11 &
    // 0x10 is 0x10. It then sees the whole event mask, 0x11, not just the shared bit.
    callbacks.Notify(0x01, &record);
    EXPECT_EQ(calls, 0);
    callbacks.Notify(0x11, &record);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenMask, 0x11u);
    EXPECT_EQ(record.mask, 0x11u);
    // A mask of 0 takes out the callback registered with 0x10 and gives its node back. The second
    // call finds nothing to remove.
    EXPECT_TRUE(callbacks.Remove(0, count));
    EXPECT_FALSE(callbacks.Remove(0, count));
    EXPECT_EQ(repository.size(), 4u);
}

TEST(ByteUtilities, ChecksumIsTheComplementOfTheBigEndianSum)
{
    // The words sum to 1, and ~1 is 0xFFFFFFFE. The result is already in big-endian byte order, so
    // a plain memcpy puts FF FF FF FE into the image on any host.
    alignas(4) uint8_t image[8] = { 0, 0, 0, 1, 0, 0, 0, 0 };
    const uint32_t checksum = ComputeImageChecksum(image, 8);
    std::memcpy(image + 4, &checksum, 4);
    EXPECT_EQ(image[4], 0xFF);
    EXPECT_EQ(image[5], 0xFF);
    EXPECT_EQ(image[6], 0xFF);
    EXPECT_EQ(image[7], 0xFE);
    alignas(4) uint8_t empty[4] = {};
    EXPECT_EQ(ComputeImageChecksum(empty, 4), 0xFFFFFFFFu);
    // 0x80000000 + 0x80000001 is 0x100000001, which wraps to 1 and gives the complement 0xFFFFFFFE
    // again.
    alignas(4) const uint8_t words[12] = { 0x80, 0, 0, 0, 0x80, 0, 0, 1, 0, 0, 0, 0 };
    uint32_t wrapped = ComputeImageChecksum(words, 12);
    uint8_t bytes[4];
    std::memcpy(bytes, &wrapped, 4);
    EXPECT_EQ(bytes[3], 0xFE) << "the sum wraps modulo 2^32";
    EXPECT_EQ(bytes[0], 0xFF);
}

TEST(ByteUtilities, SwapAndFills)
{
    alignas(4) uint8_t a[11], b[11];
    for (uint8_t i = 0; i < 11; ++i) {
        a[i] = i;
        b[i] = uint8_t(100 + i);
    }
    // Eleven bytes are two words of four and three left over, so index 10 checks the tail.
    SwapBytes(a, b, 11);
    EXPECT_EQ(a[10], 110);
    EXPECT_EQ(b[0], 0);
    // Now a holds 100 to 110 and b holds 0 to 10. Swapping indices 1 to 3 brings 1 to 3 back into
    // a, while a[4], just past the range, stays 104.
    SwapBytes(a + 1, b + 1, 3); // unaligned
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(b[3], 103);
    EXPECT_EQ(a[4], 104);

    uint8_t buffer[6] = { 0, 0, 0, 0, 0, 0x77 };
    Fill16(buffer, 5, 0xABCD);
    uint16_t unit;
    std::memcpy(&unit, buffer + 2, 2);
    EXPECT_EQ(unit, 0xABCD);
    EXPECT_EQ(buffer[4], 0) << "the fifth byte is not a whole unit";
    EXPECT_EQ(buffer[5], 0x77);
    uint8_t words[9] = {};
    // The size is in bytes: nine hold two whole words, and the last byte is left as it was.
    Fill32(words, 9, 0x01020304);
    uint32_t word;
    std::memcpy(&word, words + 4, 4);
    EXPECT_EQ(word, 0x01020304u);
    EXPECT_EQ(words[8], 0);
}

// A page that is zero already is only read: here it is read-only, and a write would fault.
TEST(ByteUtilities, ClearWritesOnlyThePagesThatHoldASetByte)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    auto* pages = static_cast<uint8_t*>(
        mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    // Fresh anonymous memory is zero, so only the middle page holds set bytes: its second and its
    // last.
    pages[page + 1] = 0x55;
    pages[2 * page - 1] = 0x66;
    ASSERT_EQ(mprotect(pages, page, PROT_READ), 0);
    ASSERT_EQ(mprotect(pages + 2 * page, page, PROT_READ), 0);
    // The range runs from the middle of the first page to the middle of the third. Coming back
    // without a fault is itself the check for the two read-only pages.
    ClearBytes(pages + page / 2, uint32_t(2 * page));
    EXPECT_EQ(pages[page + 1], 0);
    EXPECT_EQ(pages[2 * page - 1], 0);
    // Bytes outside the range keep their values.
    ASSERT_EQ(mprotect(pages, 3 * page, PROT_READ | PROT_WRITE), 0);
    pages[page] = 0x11;
    pages[page + 9] = 0x22;
    // Clears offsets 1 to 8 of the page. Offsets 0 and 9 are the nearest neighbours on either
    // side.
    ClearBytes(pages + page + 1, 8);
    EXPECT_EQ(pages[page], 0x11);
    EXPECT_EQ(pages[page + 9], 0x22);
    munmap(pages, 3 * page);
}

} // namespace
