// Engine assertions, the memory-event callback list and the byte utilities.
#include "mem_utility.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace {

// Gives the engine its low-level helpers: a replaceable assertion hook, a list of memory-event
// callbacks, and routines that checksum, swap, fill and clear raw buffers. A failed assertion goes
// through one file-wide function pointer, which starts at a handler that prints the failure and
// aborts. A callback list draws its nodes from the repository it is given, so that repository must
// outlive the list. The buffer routines keep no state between calls and access words through
// memcpy, so they accept unaligned addresses.
void DefaultAssertHandler(const char* sourceFile, int line, const char* condition)
{
    std::fprintf(stderr, "%s(%d): assertion failed: %s\n", sourceFile, line, condition);
    std::abort();
}

TMemAssertHandler g_assertHandler = DefaultAssertHandler;

// One word load rather than four byte loads: the checksum reads whole images word by word.
inline uint32_t ReadBigEndian32(const uint8_t* p)
{
    uint32_t word;
    std::memcpy(&word, p, 4);
    return std::endian::native == std::endian::little ? __builtin_bswap32(word) : word;
}

} // namespace

// A null handler puts the default back; the old handler is returned so that a caller can restore
// it.
TMemAssertHandler SetMemAssertHandler(TMemAssertHandler handler)
{
    TMemAssertHandler old = g_assertHandler;
    g_assertHandler = handler ? handler : DefaultAssertHandler;
    return old;
}

void MemAssertFailed(const char* sourceFile, int line, const char* condition)
{
    g_assertHandler(sourceFile, line, condition);
}

// A failed allocation leaves m_list null instead of throwing. The other methods test for that: Add
// and Remove then return false and Notify does nothing.
CMemCallbackList::CMemCallbackList(ZUtility::CListNodeRepository<MemAPICallbackRec>* repository)
    : m_list(new (std::nothrow) ZUtility::list<MemAPICallbackRec>(repository))
{
}

CMemCallbackList::~CMemCallbackList()
{
    delete m_list;
}

bool CMemCallbackList::Add(uint32_t classMask, MemAPICallback function)
{
    if (!m_list || classMask == 0)
        return false;
    m_list->PushBack(MemAPICallbackRec { classMask, function });
    return true;
}

bool CMemCallbackList::Remove(uint32_t, MemAPICallback function)
{
    if (!m_list)
        return false;
    for (auto* n = m_list->begin(); n != m_list->end(); n = n->next) {
        if (n->value.function == function) {
            m_list->Erase(n);
            return true;
        }
    }
    return false;
}

void CMemCallbackList::Notify(uint32_t notificationMask, TMemEventRecord* record) const
{
    if (!m_list || notificationMask == 0)
        return;
    record->mask = notificationMask;
    // The next link is read after the callback returns, so a callback must not remove its own
    // entry while it runs.
    for (auto* n = m_list->begin(); n != m_list->end(); n = n->next) {
        if ((n->value.classMask & notificationMask) && n->value.function)
            n->value.function(record);
    }
}

uint32_t ComputeImageChecksum(const void* words, uint32_t byteCount)
{
    const auto* bytes = static_cast<const uint8_t*>(words);
    uint32_t count = byteCount / 4;
    uint32_t sum = 0;
    // The last word is left out of the sum, and writing i + 1 < count keeps a count of 0 from
    // wrapping. For 12 bytes that start with the words 1 and 2, the sum is 3 and the complement
    // 0xFFFFFFFC.
    for (uint32_t i = 0; i + 1 < count; ++i)
        sum += ReadBigEndian32(bytes + 4 * i);
    const uint32_t complement = ~sum;
    // Stored as a native word, these bytes read as the complement in big-endian order.
    const uint8_t be[4] = { uint8_t(complement >> 24), uint8_t(complement >> 16),
        uint8_t(complement >> 8), uint8_t(complement) };
    uint32_t native;
    std::memcpy(&native, be, 4);
    return native;
}

void SwapBytes(void* a, void* b, uint32_t n)
{
    auto* pa = static_cast<uint8_t*>(a);
    auto* pb = static_cast<uint8_t*>(b);
    const auto misalignment
        = [](const void* p, uintptr_t m) { return reinterpret_cast<uintptr_t>(p) & m; };
    // Word steps need both pointers aligned. With aligned buffers and n = 7, the loops exchange 4,
    // then 2, then 1 byte.
    if (misalignment(pa, 3) == 0 && misalignment(pb, 3) == 0) {
        for (; n >= 4; n -= 4, pa += 4, pb += 4) {
            uint32_t t;
            std::memcpy(&t, pa, 4);
            std::memcpy(pa, pb, 4);
            std::memcpy(pb, &t, 4);
        }
    }
    if (misalignment(pa, 1) == 0 && misalignment(pb, 1) == 0) {
        for (; n >= 2; n -= 2, pa += 2, pb += 2) {
            uint16_t t;
            std::memcpy(&t, pa, 2);
            std::memcpy(pa, pb, 2);
            std::memcpy(pb, &t, 2);
        }
    }
    for (; n > 0; --n, ++pa, ++pb) {
        uint8_t t = *pa;
        *pa = *pb;
        *pb = t;
    }
}

void Fill16(void* destination, uint32_t byteCount, uint16_t value)
{
    auto* p = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i + 2 <= byteCount; i += 2)
        std::memcpy(p + i, &value, 2);
}

void Fill32(void* destination, uint32_t byteCount, uint32_t value)
{
    auto* p = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i + 4 <= byteCount; i += 4)
        std::memcpy(p + i, &value, 4);
}

void ClearBytes(void* destination, uint32_t byteCount)
{
    constexpr uintptr_t kPage = 4096;
    static const uint8_t kZero[kPage] = {};
    auto* p = static_cast<uint8_t*>(destination);
    // Chunks end at page boundaries. Starting 4000 bytes into a page, 5000 bytes are handled as
    // 96, 4096 and 808.
    while (byteCount > 0) {
        // Up to the end of the page p lies in.
        const uint32_t n = uint32_t(std::min<uintptr_t>(byteCount, kPage - uintptr_t(p) % kPage));
        if (std::memcmp(p, kZero, n) != 0)
            std::memset(p, 0, n);
        p += n;
        byteCount -= n;
    }
}
