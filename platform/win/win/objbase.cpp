/*
 * Hands out task memory from the C allocator while keeping one process-wide count of live blocks.
 * GUIDs are made and turned into text here too. StringFromCLSID allocates through CoTaskMemAlloc,
 * so its text counts as live until the receiver passes it to CoTaskMemFree.
 */
#include "win/objbase.h"

#include "win/olestr.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {
std::atomic<long> s_liveBlocks{0};
}

void* CoTaskMemAlloc(size_t bytes)
{
    void* block = std::malloc(bytes ? bytes : 1);
    if (block)
        s_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void CoTaskMemFree(void* block)
{
    if (!block)
        return;
    s_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

long CoTaskMemLiveBlocks()
{
    return s_liveBlocks.load(std::memory_order_relaxed);
}

HRESULT CoCreateGuid(GUID* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = guidFromQUuid(QUuid::createUuid());
    return S_OK;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text)
{
    if (!text)
        return E_INVALIDARG;
    const QString braced = guidToString(clsid);
    // The added unit is the terminator: a text of 38 characters needs 39 units.
    const size_t bytes = (braced.size() + 1) * sizeof(OLECHAR);
    *text = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*text)
        return E_OUTOFMEMORY;
    std::memcpy(*text, oleFromQString(braced), bytes);
    return S_OK;
}
